#pragma once
// The bridge to the publisher's ad SDK behind the native extension "com.vorlin.ane": static
// operations that call the native functions with the arguments the platform's native side expects,
// and one listener slot per status code, filled by the setters and called by the status dispatcher.
//
// Off iOS and Android every operation logs "Vorlin-Function-<name>-Not a Android/iOS module" and
// answers its empty result. Without an extension context every operation does nothing.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridges/VorlinPrivateConst.h"
#include "platform/display/EventDispatcher.h"
#include "platform/storage/Value.h"

namespace platform::ext {
class ExtensionContext;
}

class VorlinAdvert : public platform::EventDispatcher {
  public:
    static inline const std::string EXTENSION_ID = "com.vorlin.ane";
    static constexpr int VorlinOnlinePara_app = VorlinPrivateConst::VorlinOnlinePara_app;

    using Listener = std::function<void()>;
    using TextListener = std::function<void(const std::string&)>;

    // The clip that codes 23 and 24 stop and reactivate.
    class MainClip {
      public:
        virtual ~MainClip() = default;
        virtual void StopGame() = 0;
        virtual void ActiveGame() = 0;
    };

    // The platform test: iOS when the manufacturer text contains "iOS" and the OS text neither
    // "x86_64" nor "i386" (the simulator counts as neither); Android when the manufacturer text
    // contains "Android". Read from the current runtime's device on every call.
    enum class Platform { Ios, Android, Neither };
    static Platform currentPlatform();

    static std::shared_ptr<VorlinAdvert> getInstance();
    // Forgets the bridge (a new run in the same process: tests).
    static void resetForTests();

    // SDK start and version.
    static void sdkInitWithAppId(const std::string& AppId, const std::string& userType,
                                 const std::string& vorlinUnitName);
    static std::string sdkVersion();
    // Rewarded video.
    static void startVideoWithUnitId(const std::string& unitId);
    static bool isReadyVideo(const std::string& unitId);
    static void showVideoWithUnitId(const std::string& unitId, const std::string& eventPosition);
    // Interstitial.
    static void startInterstitialWithUnitId(const std::string& unitId);
    static bool isReadyInterstitial(const std::string& unitId);
    static void showInterstitialWithUnitId(const std::string& unitId);
    // Banner.
    static void startBannerWithUnitId(const std::string& unitId);
    static void setBannerAlignWithOffset(int align, double x, double y);
    static void showBannerWithUnitId(const std::string& unitId);
    static void hideBanner(const std::string& unitId);
    static void removeBanner(const std::string& unitId);
    static bool isReadyBanner(const std::string& unitId);
    // Native ad.
    static void startNativeWithUnitId(double w, double h, const std::string& unitId);
    static bool isReadyNative(const std::string& unitId);
    static void showNativeWithUnidId(const std::string& left, const std::string& right,
                                     const std::string& width, const std::string& height,
                                     const std::string& unitId);
    static void layoutNativeWithFrame(double x, double y, double w, double h);
    static void removeNative(const std::string& unitId);
    static void hideNative(const std::string& unitId);
    // Other native features.
    static void receiveGameGroupID(const std::string& gameGroupid);
    static void receiveAdjustData(const std::string& adjustCallBackData);
    static std::string getDeviceID();
    static void showSplash(const platform::Value& iap, const platform::Value& dispatchTime);
    static bool isPrepareInterstital();
    static void MTGInitWithAppId(const std::string& appId, const std::string& appKey);
    static void startMTGInterActiveWithUnitId(const std::string& unitId);
    static void showMTGInterActiveWithUnitId(const std::string& unitId);
    static bool isReadyMTGInterActiveAd();
    // Analytics event log.
    static void vorlinEventLog(const std::string& eventSort, const std::string& eventType,
                               const std::string& eventPosition, const std::string& eventExtra);

    // Stores f under name (singleInstance) or under the next ticker number, and answers the key;
    // empty when f is empty.
    static std::string functionToString(const std::string& name, std::function<void()> f,
                                        bool singleInstance);

    // The clip for codes 23 and 24, held weakly.
    void setMain(std::weak_ptr<MainClip> main);

    // Listener setters: each replaces the slot's previous listener (an empty function clears it).
    void setInterstitialCloseListener(Listener f);
    void setInterstitialShowListener(Listener f);
    void setInterstitialShowFailListener(Listener f);
    void setInterstitialDidLoadListener(Listener f);
    void setInterstitialLoadFailListener(Listener f);
    void setInterstitialClickListener(Listener f);
    void setVideoCloseListener(TextListener f);  // reward_status
    void setVideoClickListener(Listener f);
    void setVideoShowListener(Listener f);
    void setVideoShowFailListener(Listener f);
    void setVideoDidLoadListener(Listener f);
    void setVideoLoadFailListener(Listener f);
    void setBannerDidShowListener(Listener f);
    void setBannerCloseListener(Listener f);
    void setBannerDidLoadListener(Listener f);
    void setBannerLoadFailListener(Listener f);
    void setNativeDidShowListerner(Listener f);
    void setNativeLoadFailListerner(Listener f);
    void setNativeClickListerner(Listener f);
    void setNativeStartPlayListerner(Listener f);
    void setNativeEndPlayListerner(Listener f);
    void setXcodeDidSendZeroListerner(Listener f);
    void setxcodeDidSendSixtyListerner(Listener f);
    void setMTGInterActiveDidLoadListerner(Listener f);
    void setMTGInterActiveLoadFailListerner(Listener f);
    void setMTGInterActiveDidShowListerner(Listener f);
    void setMTGInterActiveShowFailListerner(Listener f);
    void setMTGInterActiveDidClickListerner(Listener f);
    void setMTGInterActiveDidMissListernerListerner(Listener f);
    void setMTGInterActiveDidCompletedListerner(Listener f);
    void setMTGInterActiveRewardSuccessListerner(Listener f);
    void setMTGInterActiveRewardFailListerner(Listener f);
    void setBannerClickListener(Listener f);
    void setReceiveAppExtraListerner(TextListener f);   // app_extra
    void setReceiveUnitExtraListerner(TextListener f);  // unit_extra
    void setVideoRewardedListener(TextListener f);      // reward_status

    // Dispatches one status message (the level text of a status event) to its listener slot.
    void dispatchStatus(const std::string& level);

    std::shared_ptr<platform::ext::ExtensionContext> extContext;

  private:
    struct Slot {
        Listener plain;
        TextListener text;
    };
    void setPlain(int code, Listener f) { slots_[static_cast<std::size_t>(code)].plain = std::move(f); }
    void setText(int code, TextListener f) { slots_[static_cast<std::size_t>(code)].text = std::move(f); }

    std::array<Slot, VorlinPrivateConst::kCodeCount> slots_;
    std::weak_ptr<MainClip> _main;

    static inline std::map<std::string, std::function<void()>> sFunctionMap;
    static inline int sFunctionTicker = 0;
};
