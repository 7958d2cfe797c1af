#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"
#include "platform/ext/ExtensionError.h"
#include "platform/storage/Value.h"

namespace platform::ext {

class ExtensionRegistry;
class NativeExtension;
class SdkRecord;

// A game-side handle on a native extension. call() is synchronous and answers a Value (undefined,
// Boolean, text, ...); every call is recorded (SdkRecord). Status events of the native side arrive
// as STATUS events with `code` and `level` texts, between frames in tick step 1, never inside call().
// A listener that throws is logged by the dispatcher and the next one runs.
class ExtensionContext : public EventDispatcher, public std::enable_shared_from_this<ExtensionContext> {
  public:
    // The context for an extension id from the runtime's registry, or null when the extension is
    // unavailable (not registered: --no-ads, the desktop profiles, a device without it).
    static std::shared_ptr<ExtensionContext> createExtensionContext(ExtensionRegistry& registry,
                                                                    const std::string& extensionId,
                                                                    const std::string& contextType = "");

    ExtensionContext(std::shared_ptr<NativeExtension> native, std::string contextType);
    ~ExtensionContext() override;

    const std::string& extensionId() const { return id_; }
    const std::string& contextType() const { return type_; }

    // Calls a native function. Throws ExtensionError with the native side's message when it fails,
    // and after dispose().
    Value call(const std::string& name, const std::vector<Value>& args = {});
    // The same through a context that may be null: no context fails like a failing call.
    static Value callOn(const std::shared_ptr<ExtensionContext>& context, const std::string& name,
                        const std::vector<Value>& args = {});

    // Ends the context: no more statuses; calls fail.
    void dispose();
    bool disposed() const { return !native_; }

    // Native side: dispatches one STATUS event now.
    void deliverStatus(const std::string& code, const std::string& level);

  private:
    std::shared_ptr<NativeExtension> native_;
    std::weak_ptr<SdkRecord> record_;  // the native side's, kept for calls after dispose()
    std::string id_;
    std::string type_;
};

}  // namespace platform::ext
