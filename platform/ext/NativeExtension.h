#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/Value.h"

namespace platform {
class Runtime;
}

namespace platform::ext {

class ExtensionContext;
class SdkRecord;

// The native side of an extension: what its contexts call into and where their status events come
// from. The simulated SDKs derive from it; tests may register their own.
class NativeExtension : public std::enable_shared_from_this<NativeExtension> {
  public:
    explicit NativeExtension(std::string id) : id_(std::move(id)) {}
    virtual ~NativeExtension() = default;
    NativeExtension(const NativeExtension&) = delete;
    NativeExtension& operator=(const NativeExtension&) = delete;

    const std::string& id() const { return id_; }

    // Answers one synchronous call. Throws ExtensionError to make the call fail with a message.
    virtual Value call(const std::string& name, const std::vector<Value>& args) = 0;
    // Forgets every state and script (tests between cases).
    virtual void reset() {}

    // Queues a status for every live context of this extension. It is delivered in tick step 1 of a
    // later tick through Runtime::post (never inside a call), in the order sent, and recorded then.
    void sendStatus(const std::string& code, const std::string& level);

    // The level of the status being delivered right now, or null outside a delivery.
    const std::string* deliveringLevel() const { return delivering_ ? &deliveringLevel_ : nullptr; }

    // Context side.
    void attach(const std::shared_ptr<ExtensionContext>& context);

    // The runtime of the registry it was added to, where its statuses and scheduled work go, and
    // that runtime's record, where its calls, statuses, faults and events go; null before that and
    // once that runtime has ended.
    Runtime* runtime() const { return record_.expired() ? nullptr : runtime_; }
    std::shared_ptr<SdkRecord> record() const { return record_.lock(); }
    // Registry side (ExtensionRegistry::add).
    void bindRuntime(Runtime& runtime);

  protected:
    // Called once the record is known (secrets the extension keeps out of the record).
    virtual void recordBound(SdkRecord&) {}

  private:
    void deliver(const std::string& code, const std::string& level);

    std::string id_;
    std::vector<std::weak_ptr<ExtensionContext>> contexts_;
    // The record ends with the runtime: while it is there, so is the runtime.
    Runtime* runtime_ = nullptr;
    std::weak_ptr<SdkRecord> record_;
    bool delivering_ = false;
    std::string deliveringLevel_;
};

}  // namespace platform::ext
