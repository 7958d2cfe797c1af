#pragma once
// Opening a bridge's extension context: a missing extension is logged once and leaves every call
// without effect; the context's status messages reach the bridge for as long as it lives.
#include <memory>
#include <string>

#include "app/Main.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/EventType.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionRegistry.h"

template <class Bridge>
void openBridgeContext(const std::shared_ptr<Bridge>& bridge, const std::string& extensionId,
                       const std::string& logName) {
    bridge->extContext =
        platform::ext::ExtensionContext::createExtensionContext(Main::runtime().extensions(), extensionId);
    if (!bridge->extContext) {
        platform::log(logName + " createExtensionContext error");
        return;
    }
    bridge->extContext->addEventListener(
        platform::events::STATUS,
        platform::bindWeak(bridge, [](Bridge& self, platform::Event& e) { self.dispatchStatus(e.level); }));
}
