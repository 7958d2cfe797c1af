#pragma once
#include <string>
#include <vector>

#include "platform/ext/SimulatedExtension.h"

namespace platform::ext {

// The Android extension (AD_ID_ANDROID), simulated, for unit tests: "adid_func" ("adid_init",
// "api_level", "adid_get"), "job" ("job_set"/"job_cancel", integer), "tweet" (text) or (text, bytes,
// width, height, "png"); every function answers a text. Statuses come only when a test injects one.
class AdIdAndroidSim : public SimulatedExtension {
  public:
    static constexpr const char* kAdId = "00000000-0000-4000-8000-000000000002";

    AdIdAndroidSim();
    Value call(const std::string& name, const std::vector<Value>& args) override;
    void injectStatus(const std::string& code, const std::string& level) { sendStatus(code, level); }
};

}  // namespace platform::ext
