#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/ext/SimulatedExtension.h"

namespace platform::ext {

// The iOS advertising-id and share extension (AD_ID_IOS), simulated: "isSupported" and
// "isSupportedIDFA" answer scripted Booleans (true by default), "getUUID" a fixed identifier, the
// three posts "sim-posted". Any function can be scripted to fail with a message.
class AdIdIosSim : public SimulatedExtension {
  public:
    static constexpr const char* kUuid = "00000000-0000-4000-8000-000000000001";

    AdIdIosSim();
    Value call(const std::string& name, const std::vector<Value>& args) override;
    void reset() override;

    void setSupported(bool on) { supported_ = on; }
    void setIdfaAllowed(bool on) { idfa_ = on; }
    // The function fails with message from now on; an empty message clears it.
    void setFailure(const std::string& function, const std::string& message);

  protected:
    void recordBound(SdkRecord& record) override;

  private:
    bool supported_ = true;
    bool idfa_ = true;
    std::map<std::string, std::string> failures_;
};

}  // namespace platform::ext
