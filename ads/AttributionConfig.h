#pragma once
// The start settings of the install-attribution service: the app token and environment, a start
// delay, the app secret, the SDK's log level, three switches and the attribution callback.
#include <cstdint>
#include <functional>
#include <string>

#include "ads/AttributionRecord.h"

class AttributionConfig {
  public:
    static inline const std::string EnvironmentProduction = "production";
    static inline const std::string EnvironmentSandbox = "sandbox";
    // The SDK's most detailed log level.
    static inline const std::string LogLevelVerbose = "verbose";

    AttributionConfig(std::string appToken, std::string environment)
        : appToken(std::move(appToken)), environment(std::move(environment)) {}

    void setDelayStart(double seconds) { delayStart = seconds; }
    void setAppSecret(int id, std::int64_t info1, std::int64_t info2, std::int64_t info3,
                      std::int64_t info4) {
        secretId = id;
        secretInfo[0] = info1;
        secretInfo[1] = info2;
        secretInfo[2] = info3;
        secretInfo[3] = info4;
    }
    void setLogLevel(std::string level) { logLevel = std::move(level); }
    void setSendInBackground(bool on) { sendInBackground = on; }
    void setDeviceKnown(bool on) { deviceKnown = on; }
    void setReadMobileEquipmentIdentity(bool on) { readMobileEquipmentIdentity = on; }
    void setAttributionCallbackDelegate(std::function<void(const AttributionRecord&)> callback) {
        attributionCallback = std::move(callback);
    }

    std::string appToken;
    std::string environment;
    double delayStart = 0;
    int secretId = 0;  // 0: no app secret
    std::int64_t secretInfo[4] = {0, 0, 0, 0};
    std::string logLevel;
    bool sendInBackground = false;
    bool deviceKnown = false;
    bool readMobileEquipmentIdentity = false;
    std::function<void(const AttributionRecord&)> attributionCallback;
};
