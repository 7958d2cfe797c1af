#pragma once
// The bridge to the usage-statistics service behind the native extension "com.umeng.ane". The
// first group of operations is called on every platform; the second is iOS only (silent and empty
// on Android, a debug line and empty elsewhere). Without an extension context nothing is called and
// every answer is empty. Share-result statuses go to the four share listeners.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/display/EventDispatcher.h"

namespace platform::ext {
class ExtensionContext;
}

class UMeng : public platform::EventDispatcher {
  public:
    static inline const std::string EXTENSION_ID = "com.umeng.ane";

    // Share-result codes (the "what" of a status message).
    static constexpr int UMengShareResultFail = 0;
    static constexpr int UMengShareResultSuccess = 1;
    static constexpr int UMengShareResultCancel = 2;
    static constexpr int UMengShareResultShowMenuView = 3;

    using Listener = std::function<void()>;

    static std::shared_ptr<UMeng> getInstance();
    // Forgets the bridge (a new run in the same process: tests).
    static void resetForTests();

    // Every platform.
    static void startWithConfigure(const std::string& appKey, const std::string& weixinAppKey,
                                   const std::string& weixinAppSecret, const std::string& qqAppId,
                                   const std::string& facebookAppKey, const std::string& twitterAppKey,
                                   const std::string& twitterAppSecret);
    // An event with a name and a label (the label may be empty).
    static void eventWithLabel(const std::string& eventName, const std::string& label);
    static void eventWithAttributes(const std::string& eventName, const std::string& jsonAttributes);
    static void shareImangeText(const std::string& imageName, const std::string& shareText);
    static void shareWebUrl(const std::string& title, const std::string& desc, const std::string& url,
                            const std::string& thumImage);
    static std::string stringParams(const std::string& key);
    static bool boolParams(const std::string& key);
    static bool isIpad();

    // iOS only.
    static void initCross(const std::string& json_str);
    static void showCross();
    static void hideCross();
    static bool isShowCross();
    static void startLoadingAnimate();
    static void stopLoadingAnimate();
    static void startReYunWithAppKey(const std::string& AppKey, const std::string& channel);
    static void RYTrackingEvent(const std::string& eventName);
    static void SendTaskWithUrlString(const std::string& urlString);

    // Stores f as VorlinAdvert::functionToString does (a store of its own).
    static std::string functionToString(const std::string& name, std::function<void()> f,
                                        bool singleInstance);

    // Share-result listeners; each replaces the slot's previous one.
    void setShareResultFailListener(Listener f) { shareResultFailListener = std::move(f); }
    void setShareResultSuccessListener(Listener f) { shareResultSuccessListener = std::move(f); }
    void setShareResultCancelListener(Listener f) { shareResultCancelListener = std::move(f); }
    void setShareResultShowMenuView(Listener f) { shareResultShowMenuView = std::move(f); }

    // Dispatches one status message (the level text of a status event).
    void dispatchStatus(const std::string& level);

    std::shared_ptr<platform::ext::ExtensionContext> extContext;
    Listener shareResultFailListener, shareResultSuccessListener, shareResultCancelListener,
        shareResultShowMenuView;

  private:
    static inline std::map<std::string, std::function<void()>> sFunctionMap;
    static inline int sFunctionTicker = 0;
};
