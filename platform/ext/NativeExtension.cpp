/*
 * Carries statuses from an extension to its contexts. sendStatus posts the work to the runtime;
 * deliver later records the status and passes it to each context still alive at that time.
 * Contexts and record are held weakly, so the extension keeps neither alive. Until bindRuntime has
 * run, statuses are dropped with a log line.
 */
#include "platform/ext/NativeExtension.h"

#include <algorithm>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/SdkRecord.h"

namespace platform::ext {

void NativeExtension::attach(const std::shared_ptr<ExtensionContext>& context) {
    std::erase_if(contexts_, [](const std::weak_ptr<ExtensionContext>& w) { return w.expired(); });
    contexts_.push_back(context);
}

void NativeExtension::sendStatus(const std::string& code, const std::string& level) {
    Runtime* rt = runtime();
    if (!rt) {
        log("sdk " + id_ + ": no runtime; status dropped");
        return;
    }
    auto self = weak_from_this().lock();
    if (!self) return;
    rt->post(bindWeak(self, [code, level](NativeExtension& native) { native.deliver(code, level); }));
}

void NativeExtension::bindRuntime(Runtime& runtime) {
    runtime_ = &runtime;
    record_ = runtime.sdkRecord().weak_from_this();
    recordBound(runtime.sdkRecord());
}

void NativeExtension::deliver(const std::string& code, const std::string& level) {
    if (auto record = record_.lock()) record->addStatus(id_, code, level);
    // Strong references are gathered first, so a context attached or released by a handler cannot
    // disturb the loop.
    std::vector<std::shared_ptr<ExtensionContext>> live;
    for (auto& w : contexts_)
        if (auto c = w.lock()) live.push_back(std::move(c));
    // Saved so that a delivery nested in another gives the outer one its level back.
    bool outer = delivering_;
    std::string outerLevel = deliveringLevel_;
    delivering_ = true;
    deliveringLevel_ = level;
    for (auto& c : live) c->deliverStatus(code, level);
    delivering_ = outer;
    deliveringLevel_ = outerLevel;
}

}  // namespace platform::ext
