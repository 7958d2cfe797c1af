// Minimal version: completed by its own issue.
#include "bridges/VorlinAdvert.h"

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/storage/Json.h"

namespace {
std::shared_ptr<VorlinAdvert> g_bridge;

void call(const std::shared_ptr<platform::ext::ExtensionContext>& context, const std::string& name,
          const std::vector<platform::Value>& args) {
    if (!context) return;
    try {
        context->call(name, args);
    } catch (const std::exception& e) {
        platform::log(std::string("Vorlin ") + name + " failed: " + e.what());
    }
}
}  // namespace

std::shared_ptr<VorlinAdvert> VorlinAdvert::getInstance() {
    if (g_bridge) return g_bridge;
    g_bridge = std::make_shared<VorlinAdvert>();
    g_bridge->extContext = platform::ext::ExtensionContext::createExtensionContext(EXTENSION_ID);
    if (!g_bridge->extContext) {
        platform::log("Vorlin createExtensionContext error");
    } else {
        std::weak_ptr<VorlinAdvert> weak = g_bridge;
        g_bridge->extContext->addEventListener(platform::events::STATUS, [weak](platform::Event& e) {
            if (auto self = weak.lock()) self->dispatchStatus(e.level);
        });
    }
    return g_bridge;
}

void VorlinAdvert::resetForTests() {
    g_bridge = nullptr;
}

VorlinAdvert::Platform VorlinAdvert::platform() {
    auto* rt = platform::Runtime::current();
    if (!rt) return Platform::Neither;
    const auto& d = rt->device();
    auto has = [](const std::string& s, const char* part) { return s.find(part) != std::string::npos; };
    if (has(d.manufacturer, "iOS") && !has(d.os, "x86_64") && !has(d.os, "i386")) return Platform::Ios;
    if (has(d.manufacturer, "Android")) return Platform::Android;
    return Platform::Neither;
}

std::shared_ptr<platform::ext::ExtensionContext> VorlinAdvert::contextFor(const std::string& operation) {
    if (platform() == Platform::Neither) {
        platform::log("Vorlin-Function-" + operation + "-Not a Android/iOS module");
        return nullptr;
    }
    return getInstance()->extContext;
}

void VorlinAdvert::sdkInitWithAppId(const std::string& appId, const std::string& userType,
                                    const std::string& vorlinUnitName) {
    auto context = contextFor("sdkInitWithAppId");
    if (platform() == Platform::Ios)
        call(context, "initSDKWithGameName", {appId});
    else
        call(context, "initSDKWithGameName", {appId, userType, vorlinUnitName});
}

void VorlinAdvert::startVideoWithUnitId(const std::string& unitId) {
    call(contextFor("startVideoWithUnitId"), "loadVideoWithUnitId", {unitId});
}

void VorlinAdvert::vorlinEventLog(const std::string& eventSort, const std::string& eventType,
                                  const std::string& eventPosition, const std::string& eventExtra) {
    call(contextFor("vorlinEventLog"), "vorlinEventLog", {eventSort, eventType, eventPosition, eventExtra});
}

void VorlinAdvert::setReceiveAppExtraListerner(std::function<void(const std::string&)> listener) {
    receiveAppExtra_ = std::move(listener);
}

void VorlinAdvert::dispatchStatus(const std::string& level) {
    auto message = platform::parseJson(level);
    if (!message || message->isNull()) return;
    int what = (*message)["what"].toInt();
    if (what == VorlinOnlinePara_app && receiveAppExtra_) {
        const platform::Value& extra = (*message)["app_extra"];
        receiveAppExtra_(extra.isUndefined() ? std::string() : extra.toString());
    }
}
