// Minimal version: completed by its own issue.
#include "ads/AdManager.h"

#include <ctime>

#include "ads/AD_NG.h"
#include "ads/Ad.h"
#include "ads/InterAdMC.h"
#include "app/Main.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"

AdManager::AdManager(Main* main_, std::string domain_, int appID_, std::string appCode, std::string version)
    : main(main_),
      domain(std::move(domain_)),
      appID(appID_),
      appPrefix(std::move(appCode)),
      vNo(std::move(version)) {
    lastCMTime = static_cast<double>(std::time(nullptr));
    adNG = std::make_shared<AD_NG>(domain, main);
    if (main) {
        getmoregames = main->GetOnlineParam("getmoregames", "1");
        Advrecovery = main->GetOnlineParam("Advrecovery", "7");
        playableCount = main->GetOnlineParam("playableCount", "2");
        freekey = main->GetOnlineParam("freekey", "off");
    }
    GAInit();
    initAdsId();
    initReward();
    auto bridge = VorlinAdvert::getInstance();
    bridge->setReceiveAppExtraListerner([this](const std::string& text) { receiveOnlineData(text); });
    bridge_ = bridge;
}

AdManager::~AdManager() {
    // The bridge lives for the process: it must not call into a manager that is gone.
    if (auto bridge = bridge_.lock()) bridge->setReceiveAppExtraListerner(nullptr);
}

void AdManager::GAInit() {
    auto* rt = platform::Runtime::current();
    if (!rt || rt->device().manufacturer.find("Android") == std::string::npos) return;
    namespace a = platform::ext::analytics;
    try {
        auto context = platform::ext::ExtensionContext::createExtensionContext(platform::ext::GAME_ANALYTICS);
        if (!context) return;
        context->call(a::CONFIGURE_BUILD, {"android", "1.0.0"});
        context->call(a::CONFIGURE_BUILD, {"mac", "0"});
        context->call(a::CONFIGURE_BUILD, {"windows", "0"});
        context->call(a::CONFIGURE_KEYS, {StaticStringKey::GA_gameKey, StaticStringKey::GA_secretKey});
        context->call(a::SET_INFO_LOG, {true});
        context->call(a::INITIALIZE);
    } catch (const std::exception& e) {
        platform::log(std::string("AdManager: game analytics did not start: ") + e.what());
    }
}

void AdManager::initAdsId() {
    VorlinAdvert::sdkInitWithAppId(StaticStringKey::VORLIN_SDK_APPID, "0", "default");
    if (main) main->UmengEvent("UparpuInit", "");
    bannerUnitId = StaticStringKey::VORLIN_SDK_BANNERID;
    intersUnitId = intersUnitIdL2 = StaticStringKey::VORLIN_SDK_INTERID;
    videoUnitId = videoUnitIdL2 = StaticStringKey::VORLIN_SDK_REWARDID;
    nativeUnitId = StaticStringKey::VORLIN_SDK_NATIVEID;
    currentRewardId = videoUnitId;
}

void AdManager::initReward() {
    VorlinAdvert::startVideoWithUnitId(currentRewardId);
}

void AdManager::showReward(const std::string& position) {
    if (main) main->UmengEvent("reward_btn_click", "success");
    VorlinAdvert::showVideoWithUnitId(currentRewardId, position);
    if (main && main->soundNg() == 0 && main->soundMaster) main->soundMaster->chudanBGM();
}

void AdManager::reInitFirstReward() {
    currentRewardId = videoUnitId;
    initReward();
}

namespace {

// Status listeners reach the ad manager through the document object, so a late status after the
// manager is gone finds nothing.
template <void (AdManager::*Method)()>
void toAdManager() {
    Main* m = Main::getInstance();
    if (m && m->adManager) (m->adManager.get()->*Method)();
}

}  // namespace

double AdManager::bannerOffsetY(int pixelWidth, int pixelHeight) {
    return pixelWidth > 0 && static_cast<double>(pixelHeight) / pixelWidth > 2 ? -14 : 0;
}

void AdManager::initBanner() {
    if (auto bridge = VorlinAdvert::getInstance()) {
        bridge->setBannerDidLoadListener([] { toAdManager<&AdManager::BannerLoadedCallback>(); });
        bridge->setBannerLoadFailListener([] { toAdManager<&AdManager::BannerLoadFailCallback>(); });
        bridge->setBannerClickListener([] { toAdManager<&AdManager::BannerClickCallback>(); });
    }
    VorlinAdvert::startBannerWithUnitId(bannerUnitId);
    auto* rt = platform::Runtime::current();
    const double y = rt ? bannerOffsetY(rt->device().screenResolutionX, rt->device().screenResolutionY) : 0;
    VorlinAdvert::setBannerAlignWithOffset(kBannerAlign, 0, y);
}

void AdManager::reloadBanner() {
    initBanner();
}

void AdManager::showBanner() {
    VorlinAdvert::showBannerWithUnitId(bannerUnitId);
    if (main) main->UmengEvent("banner_show", "");
}

void AdManager::hideBanner() {
    if (main) main->UmengEvent("banner_hide", "");
    VorlinAdvert::hideBanner(bannerUnitId);
}

void AdManager::BannerLoadedCallback() {
    showBanner();
}

void AdManager::BannerLoadFailCallback() {
    if (bannerRetryCount > 0) {
        --bannerRetryCount;
        reloadBanner();
    } else {
        bannerRetryCount = AdRetryCountMax;
    }
}

void AdManager::receiveOnlineData(const std::string& text) {
    if (main) main->onlineData = text;
}

void AdManager::useJishaZengamen(double alpha) {
    useJishaZengamenFlg = 1;
    jishaZengamenHaikei_alpha = alpha;
}

void AdManager::useJishaWall(std::shared_ptr<platform::BitmapData> background,
                             std::shared_ptr<platform::BitmapData> closeButton,
                             std::shared_ptr<platform::BitmapData> title) {
    useJishaWallFlg = 1;
    wallhaikei = std::move(background);
    wallcolse_btn = std::move(closeButton);
    walltitle = std::move(title);
}

std::string AdManager::pageAddress(const std::string& kind, const std::string& ownKeys) const {
    std::string address = "http://" + domain + "/ad/" + appPrefix + "/" + appPrefix + "_" + kind +
                          ".php?app_id=" + std::to_string(appID) +
                          "&s_h=" + std::to_string(Main::stageHeight) +
                          "&s_w=" + std::to_string(Main::stageWidth);
    if (main)
        address +=
            "&d_h=" + std::to_string(main->displaynHeight) + "&d_w=" + std::to_string(main->displayWidth);
    return address + ownKeys + "&v_no=" + vNo + "&airVer=" + std::to_string(airVer);
}

std::shared_ptr<InterAdMC> AdManager::useInterAdMC() {
    interAdMC = std::make_shared<InterAdMC>(main, this, pageAddress("600_500", "&width=600"));
    interAdMC->_ini();
    return interAdMC;
}

void AdManager::useInterMovie(std::function<void()> check, std::function<void(bool)> start,
                              std::function<void()> end) {
    useInterMovieFlg = 1;
    callMovieInterFunctionCheck = std::move(check);
    callMovieInterFunctionStart = std::move(start);
    callMovieInterFunctionEnd = std::move(end);
}

std::shared_ptr<Ad> AdManager::addFotter() {
    int width = main ? main->displayWidth : Main::stageWidth;
    auto slot = std::make_shared<Ad>(main, this, pageAddress("fotter", ""), reload_sec, width, 100);
    slot->_setOnlyDisplayFotter();
    adArr.push_back(slot);
    return slot;
}

bool AdManager::_is_disp_interAdMC() const {
    return interAdMC && interAdMC->dispFlg == 1;
}

void AdManager::_stop_interAdMC() {
    if (_is_disp_interAdMC()) interAdMC->_stop();
}

void AdManager::_adChudanAll() {
    for (auto& slot : adArr) slot->_chudan();
}

void AdManager::_adActiveAll() {
    for (auto& slot : adArr) slot->_onActive();
}

void AdManager::_adStopAll() {
    for (auto& slot : adArr) slot->_stop();
}
