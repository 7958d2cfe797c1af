// Minimal version: completed by its own issue.
#pragma once
// The game's one controller of advertising: starts the publisher SDK and game analytics, reads the
// online parameters, and keeps the registry of the maker's in-house ads with their trigger counters
// and pause switches.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Main;
class Ad;
class AD_NG;
class InterAdMC;
class VorlinAdvert;
namespace platform {
class BitmapData;
}

class AdManager {
  public:
    AdManager(Main* main, std::string domain, int appID, std::string appCode, std::string version);
    ~AdManager();

    void GAInit();
    void initAdsId();
    void initReward();
    // Shows the current video unit at the placement; pauses the music when sound is on.
    void showReward(const std::string& position);
    // Back to the first video unit, then a new load.
    void reInitFirstReward();
    // Banner: the load-status listeners, the load and the bottom alignment (again at every start
    // of the selection, play and house-view scenes); a loaded banner is shown at once; a failed load
    // is requested again up to AdRetryCountMax times in a row.
    void initBanner();
    void reloadBanner();
    void showBanner();
    void hideBanner();
    // The alignment's y offset: -14 on screens more than twice as tall as wide, else 0.
    static double bannerOffsetY(int pixelWidth, int pixelHeight);
    // The publisher SDK's online parameters (status 40): kept as Main's onlineData.
    void receiveOnlineData(const std::string& text);

    // In-house ad set-up.
    void useJishaZengamen(double alpha = 0.6);
    void useJishaWall(std::shared_ptr<platform::BitmapData> background,
                      std::shared_ptr<platform::BitmapData> closeButton,
                      std::shared_ptr<platform::BitmapData> title);
    std::shared_ptr<InterAdMC> useInterAdMC();
    void useInterMovie(std::function<void()> check, std::function<void(bool)> start,
                       std::function<void()> end);
    std::shared_ptr<Ad> addFotter();
    // The second-launch-day attribution check.
    void check2UploadLoginTwoDays() {}

    // Switches.
    bool sinsaCheck() const { return false; }
    bool _is_disp_jishaZengamen() const { return false; }
    void _start_jishaZengamen() {}
    void _stop_jishaZengamen() {}
    bool _is_disp_jishaWall() const { return false; }
    void _start_jishaWall() {}
    void _stop_jishaWall() {}
    bool _is_disp_interAdMC() const;
    bool _start_interAdMC() { return false; }
    void _stop_interAdMC();
    void _adChudanAll();
    void _adActiveAll();
    void _adStopAll();

    Main* main;
    std::string domain;
    int appID;
    std::string appPrefix;
    std::string vNo;

    static constexpr int AdRetryCountMax = 3;
    static constexpr int kBannerAlign = 34;  // bottom, horizontally centred
    int bannerRetryCount = AdRetryCountMax;

    static inline std::string bannerUnitId, intersUnitId, intersUnitIdL2, videoUnitId, videoUnitIdL2,
        nativeUnitId;
    std::string currentRewardId;
    std::shared_ptr<AD_NG> adNG;
    int airVer = 0;
    std::string ad_id;
    std::string getmoregames, Advrecovery, playableCount, freekey;

    std::vector<std::shared_ptr<Ad>> adArr;
    int reload_sec = 60;
    std::shared_ptr<InterAdMC> interAdMC;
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

  private:
    void BannerLoadedCallback();
    void BannerLoadFailCallback();
    void BannerClickCallback() {}

    std::weak_ptr<VorlinAdvert> bridge_;
    std::string pageAddress(const std::string& kind, const std::string& ownKeys) const;
};
