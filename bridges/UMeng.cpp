// Minimal version: completed by its own issue.
#include "bridges/UMeng.h"

#include "platform/core/Log.h"
#include "platform/ext/ExtensionContext.h"

namespace {
std::shared_ptr<UMeng> g_bridge;
}

std::shared_ptr<UMeng> UMeng::getInstance() {
    if (g_bridge) return g_bridge;
    g_bridge = std::make_shared<UMeng>();
    g_bridge->extContext = platform::ext::ExtensionContext::createExtensionContext(EXTENSION_ID);
    if (!g_bridge->extContext) platform::log("UMeng createExtensionContext error");
    return g_bridge;
}

void UMeng::resetForTests() {
    g_bridge = nullptr;
}

void UMeng::eventWithLabel(const std::string& eventName, const std::string& label) {
    auto context = getInstance()->extContext;
    if (!context) return;
    try {
        context->call("eventWithLabel", {eventName, label});
    } catch (const std::exception& e) {
        platform::log(std::string("UMeng eventWithLabel failed: ") + e.what());
    }
}
