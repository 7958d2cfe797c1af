#pragma once
// The game's one controller of advertising. It starts the publisher SDK and game analytics and
// drives the four publisher ad kinds (a bottom banner, interstitials, rewarded videos and a native
// ad): each loads ahead of use, answers readiness, shows on request and retries a failed load under
// one rule. Beside them it reads the online parameters, keeps the two once-in-a-lifetime counters
// (second launch day, ad total) with their attribution events, sends the usage events, and is the
// registry of the maker's in-house ads with their trigger counters and pause switches.
//
// Made once by Main through create(); every bridge listener holds it weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/ext/DateTimeFormatter.h"

class Main;
class Ad;
class AD_NG;
class Appjisha;
class InterAdMC;
class Zengamen;
namespace platform {
class BitmapData;
}

class AdManager : public std::enable_shared_from_this<AdManager> {
    struct Token {};

  public:
    // Makes the ad manager and runs its set-up: the NG list request, the runtime version, the ad
    // total, the online parameters, game analytics, the SDK start, the first video load and the
    // online-data listener, in that order.
    static std::shared_ptr<AdManager> create(Main& main, std::string domain, int appID, std::string appCode,
                                             std::string version);
    AdManager(Token, Main& main, std::string domain, int appID, std::string appCode, std::string version);
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    // Forgets the process-wide state (a new run in the same process: tests).
    static void resetForTests();

    // Start-up.
    void GAInit();
    void initAdsId();
    void initDataReporting() {}

    // Banner.
    void initBanner();
    void reloadBanner();
    void showBanner();
    void hideBanner();

    // Interstitial.
    void initIntersitial();
    void loadIntersitial();
    void initIntersitialL1();
    bool isIntersitialReadyL1();
    // Shows an interstitial when one is ready and answers true; onClose then runs once when it
    // closes. Answers false (and onClose never runs) when none is ready.
    bool showIntersitial(std::function<void()> onClose);

    // Rewarded video.
    void initReward();
    void reInitFirstReward();
    bool isVideoReady();
    // Shows the current video unit at the placement ("hint_video", "key_video").
    void showReward(const std::string& position);

    // Native ad (screen pixel bounds).
    void initNative();
    void reloadNative();
    void showNative(double x, double y, double w, double h);
    void hideNative();
    bool isNativeReady();
    bool isPalyableAllReady() const { return false; }

    // Interactive-ad web snippets (kept in url_html and url_html_inter; nothing shows them).
    void initHtml();
    void initHtmlInter();

    // Online parameters.
    void receiveOnlineData(const std::string& text);
    void initOnlineParam();
    void initPlayableAdsOnlineParams();
    void initUmengParam();
    void saveTips();

    // Counters and attribution events.
    void check2UploadLoginTwoDays();
    void check2UploadAllAdsTimes();
    void adjustReyunTrace(const std::string& token, const std::string& label);
    void vorlinAdjustEvent(const std::string& token);
    // The number under `value` of a shared object (0 when there is none), and its write with a flush.
    static int get_savedValueToInt(const std::string& name);
    static void save_intValueByKey(const std::string& name, int number);

    // In-house ad set-up.
    void useJishaZengamen(double alpha = 0.6);
    void useJishaWall(std::shared_ptr<platform::BitmapData> background,
                      std::shared_ptr<platform::BitmapData> closeButton,
                      std::shared_ptr<platform::BitmapData> title);
    std::shared_ptr<InterAdMC> useInterAdMC();
    void useInterMovie(std::function<void()> check, std::function<void(bool)> start,
                       std::function<void()> end);
    std::shared_ptr<Ad> addFotter();
    std::shared_ptr<Ad> addHeader();
    std::shared_ptr<Ad> addRectangle(int width = 600);
    std::shared_ptr<Ad> addInFeed(int allWidth = 420, int iconWidth = 100,
                                  const std::string& bgcolor = "FFFFFF",
                                  const std::string& textcolor = "000000");
    std::shared_ptr<Ad> addNativeWide(int width = 150, const std::string& bgcolor = "000000",
                                      const std::string& textcolor = "FFFFFF");
    std::shared_ptr<Ad> addIcon(int width = 100, const std::string& bgcolor = "000000");

    // In-house switches.
    bool sinsaCheck() const { return false; }
    bool _is_disp_jishaZengamen() const;
    void _start_jishaZengamen() {}
    void _stop_jishaZengamen();
    bool _is_disp_jishaWall() const;
    void _start_jishaWall() {}
    void _stop_jishaWall();
    bool _is_disp_interAdMC() const;
    bool _start_interAdMC() { return false; }
    void _stop_interAdMC();
    void _adChudanAll();
    void _adActiveAll();
    void _adStopAll();
    // A video ad takes the screen: the application suspends; and gives it back.
    void _videoStart();
    void _videoEnd();

    // The document object that made the manager during its start-up and owns it. Its services may
    // still be unset while the start-up runs, so the manager tests those it calls.
    Main& main;
    std::string domain;
    int appID;
    std::string appPrefix;
    std::string vNo;

    // Placement names, set by the SDK start.
    static inline std::string bannerUnitId, intersUnitId, intersUnitIdL2, videoUnitId, videoUnitIdL2,
        nativeUnitId, mtgActiveUnitId;
    static constexpr int AdRetryCountMax = 3;
    int bannerRetryCount = AdRetryCountMax;
    int intersitialRetryCount = AdRetryCountMax;
    int rewardRetryCount = AdRetryCountMax;
    int nativeRetryCount = AdRetryCountMax;
    std::string currentRewardId;
    std::string currentIntersitialId;
    std::shared_ptr<AD_NG> adNG;
    int airVer = 0;
    std::string ad_id;
    int getkeyRewardFlag = 0;
    static constexpr int show_inter_count_step1_server = 2;
    static constexpr int show_inter_count_step2_server = 1;
    static inline int show_inter_count_step1 = show_inter_count_step1_server;
    static inline int show_inter_count_step2 = show_inter_count_step2_server;
    std::string url_html, url_html_inter;

    // Online parameters and counters.
    static inline bool getUmengParam = false;
    int tips_count = 0;
    bool showTips = false;
    int playableCount = 2;
    bool playableAdOpenFlag = false;
    int allAdsCountLocal = 0;
    int allAdsCountServer = 7;
    bool hasUploadAllAdsDataFlg = false;
    static constexpr std::int64_t dayTime = 86400000;
    static inline const std::string loginTwodaysKey = "login_two_days_count";
    static inline const std::string allAdsCountTimesKey = "all_ads_count_times";
    static inline const std::string allAdsCountUploadFlgKey = "all_ads_count_upload_flg";
    platform::ext::DateTimeFormatter _dateFormatter{"yyyyMMdd"};

    // In-house registry.
    std::vector<std::shared_ptr<Ad>> adArr;
    int reload_sec = 60;
    std::shared_ptr<InterAdMC> interAdMC;
    std::shared_ptr<Zengamen> jishaZengamen;
    std::shared_ptr<Appjisha> jishaWall;
    int useJishaZengamenFlg = 0;
    double jishaZengamenHaikei_alpha = 0;
    int useJishaWallFlg = 0;
    std::shared_ptr<platform::BitmapData> wallhaikei, wallcolse_btn, walltitle;
    int zengamenCnt = 0;
    int useInterMovieFlg = 0;
    std::function<void()> callMovieInterFunctionCheck;
    std::function<void(bool)> callMovieInterFunctionStart;
    std::function<void()> callMovieInterFunctionEnd;
    double lastCMTime = 0;
    // Wall-clock seconds since the epoch on the runtime's clock, as the ad counters keep them.
    static double epochSeconds();
    int dispSec = 30;
    int kirikaeCntNow = 0;
    int kirikaeCntMax = 5;
    bool sceneChangeOn = true;
    bool chudanFukkiOn = true;
    bool houchiOn = true;
    int houchiFPSCntMax = 0;
    int houchiFPSCntNow = 0;
    int fukki_no_ad = 0;
    int auto_active_ng = 0;

    // The calendar day before a local date.
    static platform::LocalDate dayBefore(const platform::LocalDate& date);

  private:
    void construct();
    std::string pageAddress(const std::string& kind, const std::string& ownKeys) const;
    std::shared_ptr<Ad> addParked(const std::string& kind, const std::string& ownKeys, int width, int height);
    void applyTipsAndRecovery(const std::string& tips, const std::string& recovery);
    void pauseMusic() const;
    void resumeMusicIfSoundOn() const;

    // Bridge listeners.
    void BannerLoadedCallback();
    void BannerLoadFailCallback();
    void BannerClickCallback() {}
    void intersitialCloseCallback();
    void intersitialLoadFailedCallback();
    void intersitialLoadSuccCallback();
    void intersitialShowCallback() {}
    void intersitialClickCallback() {}
    void VideoLoadSucc() {}
    void VideoLoadFail();
    void NativeAdsLoadFailedCallback();

    // The close callback of the interstitial on show; taken out when it closes.
    std::function<void()> onInterAdsCloseCallback;
};
