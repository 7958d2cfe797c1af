/*
 * Joins the game side to a native extension. A context made through the registry is attached to
 * the native side, whose statuses come in through deliverStatus(); call() goes the other way,
 * opening an entry in the SdkRecord before the native code runs and closing it with the result or
 * the error. dispose() drops native_, and a null native_ is what marks a context as disposed in
 * both directions.
 */
#include "platform/ext/ExtensionContext.h"

#include "platform/display/EventType.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/NativeExtension.h"
#include "platform/ext/SdkRecord.h"

namespace platform::ext {

std::shared_ptr<ExtensionContext> ExtensionContext::createExtensionContext(ExtensionRegistry& registry,
                                                                           const std::string& extensionId,
                                                                           const std::string& contextType) {
    auto native = registry.find(extensionId);
    if (!native) return nullptr;
    auto context = std::make_shared<ExtensionContext>(native, contextType);
    // Done here and not in the constructor, where no shared_ptr to the context exists yet.
    native->attach(context);
    return context;
}

ExtensionContext::ExtensionContext(std::shared_ptr<NativeExtension> native, std::string contextType)
    : native_(std::move(native)), type_(std::move(contextType)) {
    if (native_) {
        // Copied so that calls after dispose() can still be recorded under the id.
        id_ = native_->id();
        if (auto record = native_->record()) record_ = record;
    }
}

ExtensionContext::~ExtensionContext() = default;

Value ExtensionContext::call(const std::string& name, const std::vector<Value>& args) {
    // Without a record (a native side never registered, or its runtime gone) a scratch one.
    auto recordPtr = record_.lock();
    if (!recordPtr) recordPtr = std::make_shared<SdkRecord>();
    auto& record = *recordPtr;
    if (!native_) {
        record.addCall(id_, name, args, Value(), "context disposed");
        throw ExtensionError("The extension context has been disposed");
    }
    // Hold the native side for the length of the call: a script may unregister it meanwhile.
    auto native = native_;
    std::uint64_t seq = record.beginCall(id_, name, args);
    Value ret;
    try {
        ret = native->call(name, args);
    } catch (const ExtensionError& e) {
        // This handler must stand before the one for std::exception, a base of ExtensionError, or
        // it would never run. The record gets the message before the exception travels on.
        record.endCall(seq, Value(), e.what());
        throw;
    } catch (const std::exception& e) {
        // Any other failure of the native side is a failed call as well.
        record.endCall(seq, Value(), e.what());
        throw ExtensionError(e.what());
    }
    record.endCall(seq, ret);
    return ret;
}

Value ExtensionContext::callOn(const std::shared_ptr<ExtensionContext>& context, const std::string& name,
                               const std::vector<Value>& args) {
    if (!context) throw ExtensionError("No extension context");
    return context->call(name, args);
}

void ExtensionContext::dispose() {
    // Drops only this context's share: a call in progress holds its own, so disposing from inside
    // it does not destroy the native side while it runs.
    native_.reset();
}

void ExtensionContext::deliverStatus(const std::string& code, const std::string& level) {
    if (!native_) return;
    Event e(events::STATUS);
    e.code = code;
    e.level = level;
    dispatchEvent(e);
}

}  // namespace platform::ext
