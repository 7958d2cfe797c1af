// Minimal version: completed by its own issue.
#include "bridges/MyTweet.h"

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"

MyTweet::MyTweet(std::string domain_, std::string appName_, std::string appPrefix_)
    : domain(std::move(domain_)), appName(std::move(appName_)), appPrefix(std::move(appPrefix_)) {
    iosContext_ = platform::ext::ExtensionContext::createExtensionContext(platform::ext::AD_ID_IOS);
}

std::string MyTweet::get_ad_id() {
    auto* rt = platform::Runtime::current();
    if (!rt) return {};
    const auto& device = rt->device();
    if (device.os.find("Windows") != std::string::npos) return "windows dummy ad_id";
    if (device.manufacturer.find("iOS") == std::string::npos) return {};
    try {
        auto allowed = platform::ext::ExtensionContext::callOn(iosContext_, "isSupportedIDFA");
        if (!(allowed.isBoolean() && allowed.asBoolean())) return {};
        auto id = platform::ext::ExtensionContext::callOn(iosContext_, "getUUID");
        return id.isText() ? id.asText() : std::string();
    } catch (const std::exception& e) {
        platform::log(std::string("MyTweet: advertising id not available: ") + e.what());
        return {};
    }
}
