// Minimal version: completed by its own issue.
#pragma once
// The bridge to the publisher's ad SDK behind the native extension "com.vorlin.ane": static
// operations that call the native functions with the arguments of the platform, and one listener
// slot per status code.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/display/EventDispatcher.h"

namespace platform::ext {
class ExtensionContext;
}

class VorlinAdvert : public platform::EventDispatcher {
  public:
    static inline const std::string EXTENSION_ID = "com.vorlin.ane";
    static constexpr int VorlinOnlinePara_app = 40;

    static std::shared_ptr<VorlinAdvert> getInstance();
    // Forgets the bridge (a new run in the same process: tests).
    static void resetForTests();

    static void sdkInitWithAppId(const std::string& appId, const std::string& userType,
                                 const std::string& vorlinUnitName);
    static void startVideoWithUnitId(const std::string& unitId);
    static void vorlinEventLog(const std::string& eventSort, const std::string& eventType,
                               const std::string& eventPosition, const std::string& eventExtra);

    // Code 40: the online-parameter text.
    void setReceiveAppExtraListerner(std::function<void(const std::string&)> listener);

    std::shared_ptr<platform::ext::ExtensionContext> extContext;

  private:
    enum class Platform { Ios, Android, Neither };
    static Platform platform();
    // The context when the device is iOS or Android; else logs the operation's line and gives null.
    static std::shared_ptr<platform::ext::ExtensionContext> contextFor(const std::string& operation);
    void dispatchStatus(const std::string& level);

    std::function<void(const std::string&)> receiveAppExtra_;
};
