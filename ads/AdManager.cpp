/*
 * Runs the app's advertising from one object: banner, interstitial, rewarded video and native ads
 * through the VorlinAdvert bridge, in-house slots and pages, ad counters with their attribution
 * events, and online settings. For the network ads, init methods set listeners and start a load,
 * the ready queries ask for a new load when they say no, and failed loads are retried from a count
 * kept per format. Showing an interstitial or a video also feeds one saved total that triggers a
 * single event. construct() must run before use, which create() sees to.
 */
#include "ads/AdManager.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <regex>
#include <utility>

#include "ads/AD_NG.h"
#include "ads/Ad.h"
#include "ads/AdAppJisha.h"
#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "ads/AttributionService.h"
#include "ads/InterAdMC.h"
#include "ads/Zengamen.h"
#include "app/Main.h"
#include "app/MainShori.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "bridges/TweetANEiOS.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/storage/SharedObject.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform/storage/Value.h"
#include "save/MyFileObject.h"

namespace {

// The interactive ad network's app and unit ids of the unused web snippets (placeholders).
constexpr const char* kInteractiveAppId = "100000";
constexpr int kInteractiveUnitId = 10000;
constexpr int kInteractiveView = 286;

// Integer conversion of an online value: the number with its fraction cut off, 0 for text that is
// not a number.
int asInteger(const std::string& text) {
    return platform::Value(text).toInt();
}

// The runtime's major version from the device's version text ("AND 33,1,1,0" gives 33); 0 when
// there is none.
int runtimeMajorVersion() {
    auto* rt = platform::Runtime::current();
    if (!rt) return 0;
    static const std::regex form(R"(^\s*[A-Za-z]*\s*([0-9]+)\b.*)");
    std::smatch m;
    const std::string& text = rt->device().runtimeVersion;
    if (!std::regex_match(text, m, form)) return 0;
    // The pattern lets any number of digits through, so a run too long for an int makes stoi
    // throw, and the answer is 0 as for a missing version.
    try {
        return std::stoi(m[1].str());
    } catch (const std::exception&) {
        return 0;
    }
}

std::shared_ptr<platform::SharedObject> sharedObject(const std::string& name) {
    auto store = MyFileObject::sharedObjects();
    return store ? store->getLocal(name) : nullptr;
}

// A page placing one interactive ad of the unit, with the iOS advertising id (empty elsewhere).
std::string interactiveSnippet(int unit) {
    const std::string idfa = TweetANEiOS().get_adid();
    return "<html><head><meta name=\"viewport\" content=\"width=device-width\"></head><body>"
           "<div id=\"ad\" data-app=\"" +
           std::string(kInteractiveAppId) + "\" data-unit=\"" + std::to_string(unit) + "\" data-view=\"" +
           std::to_string(kInteractiveView) + "\" data-idfa=\"" + idfa + "\"></div></body></html>";
}

// A whole number without a decimal point, else the shortest decimal text.
std::string decimalText(double n) {
    return platform::Value(n).toString();
}

}  // namespace

std::shared_ptr<AdManager> AdManager::create(Main& main, std::string domain, int appID, std::string appCode,
                                             std::string version) {
    auto manager = std::make_shared<AdManager>(Token{}, main, std::move(domain), appID, std::move(appCode),
                                               std::move(version));
    // Separate from the constructor because construct() calls shared_from_this(), which works only
    // once a shared_ptr owns the object.
    manager->construct();
    return manager;
}

AdManager::AdManager(Token, Main& main_, std::string domain_, int appID_, std::string appCode,
                     std::string version)
    : main(main_),
      domain(std::move(domain_)),
      appID(appID_),
      appPrefix(std::move(appCode)),
      vNo(std::move(version)) {}

AdManager::~AdManager() = default;

void AdManager::resetForTests() {
    getUmengParam = false;
    bannerUnitId.clear();
    intersUnitId.clear();
    intersUnitIdL2.clear();
    videoUnitId.clear();
    videoUnitIdL2.clear();
    nativeUnitId.clear();
    mtgActiveUnitId.clear();
    show_inter_count_step1 = show_inter_count_step1_server;
    show_inter_count_step2 = show_inter_count_step2_server;
}

double AdManager::epochSeconds() {
    auto* rt = platform::Runtime::current();
    return rt ? static_cast<double>(rt->clock().epochMillis() / 1000) : 0;
}

void AdManager::construct() {
    lastCMTime = epochSeconds();
    // The NG list request leaves at once.
    adNG = std::make_shared<AD_NG>(domain, &main);
    airVer = runtimeMajorVersion();
    // The date formatter in the device's locale.
    if (auto* rt = platform::Runtime::current())
        _dateFormatter = platform::ext::DateTimeFormatter("yyyyMMdd", rt->device().language);
    // The ad total so far.
    allAdsCountLocal = get_savedValueToInt(allAdsCountTimesKey);
    // Once this flag is saved, check2UploadAllAdsTimes stops counting in later runs as well.
    hasUploadAllAdsDataFlg = get_savedValueToInt(allAdsCountUploadFlgKey) > 0;
    // No online data can have arrived yet: the defaults apply.
    initOnlineParam();
    initPlayableAdsOnlineParams();
    GAInit();
    // Fills currentRewardId, which initReward loads on the next line, so the two cannot be
    // swapped.
    initAdsId();
    initReward();
    // The online parameters are listened for from here on.
    VorlinAdvert::getInstance()->setReceiveAppExtraListerner(
        platform::bindWeak(shared_from_this(), &AdManager::receiveOnlineData));
}

void AdManager::GAInit() {
    auto* rt = platform::Runtime::current();
    if (!rt || rt->device().manufacturer.find("Android") == std::string::npos) return;
    namespace a = platform::ext::analytics;
    try {
        auto context = platform::ext::ExtensionContext::createExtensionContext(Main::runtime().extensions(),
                                                                               platform::ext::GAME_ANALYTICS);
        if (!context) return;
        context->call(a::CONFIGURE_BUILD, {"android", "1.0.0"});
        context->call(a::CONFIGURE_BUILD, {"mac", "0"});
        context->call(a::CONFIGURE_BUILD, {"windows", "0"});
        context->call(a::CONFIGURE_KEYS, {StaticStringKey::GA_gameKey, StaticStringKey::GA_secretKey});
        context->call(a::SET_INFO_LOG, {true});
        context->call(a::INITIALIZE);
    } catch (const std::exception&) {
        // The failure's message may echo the keys: only the fact goes to the log.
        platform::log("AdManager: game analytics did not start");
    }
}

void AdManager::initAdsId() {
    VorlinAdvert::sdkInitWithAppId(StaticStringKey::VORLIN_SDK_APPID, "0", "default");
    main.UmengEvent("UparpuInit", "");
    bannerUnitId = StaticStringKey::VORLIN_SDK_BANNERID;
    // Both tiers get one id. For videos this means the switch in VideoLoadFail asks for the same
    // unit again.
    intersUnitId = intersUnitIdL2 = StaticStringKey::VORLIN_SDK_INTERID;
    videoUnitId = videoUnitIdL2 = StaticStringKey::VORLIN_SDK_REWARDID;
    mtgActiveUnitId = std::to_string(kInteractiveUnitId);
    nativeUnitId = StaticStringKey::VORLIN_SDK_NATIVEID;
    currentRewardId = videoUnitId;
}

void AdManager::pauseMusic() const {
    if (main.soundMaster) main.soundMaster->chudanBGM();
}

void AdManager::resumeMusicIfSoundOn() const {
    if (main.soundNg() == 0 && main.soundMaster) main.soundMaster->rePlayBGM();
}

// Banner.

void AdManager::initBanner() {
    auto bridge = VorlinAdvert::getInstance();
    auto self = shared_from_this();
    // The listeners are set before the load starts, so an answer that comes at once is not missed.
    // A loaded banner is shown straight away by BannerLoadedCallback.
    bridge->setBannerDidLoadListener(platform::bindWeak(self, &AdManager::BannerLoadedCallback));
    bridge->setBannerLoadFailListener(platform::bindWeak(self, &AdManager::BannerLoadFailCallback));
    bridge->setBannerClickListener(platform::bindWeak(self, &AdManager::BannerClickCallback));
    VorlinAdvert::startBannerWithUnitId(bannerUnitId);
    // Lifted off the bottom edge on screens more than twice as tall as wide.
    double y = 0;
    if (auto* rt = platform::Runtime::current()) {
        const auto& d = rt->device();
        // A 1125 x 2436 screen has a ratio of about 2.17 and gets -14; 1080 x 2160 is exactly 2
        // and keeps 0. The casts keep the fraction, which whole-number division would lose, and
        // the test for a width above 0 rules out dividing by zero.
        if (d.screenResolutionX > 0 &&
            static_cast<double>(d.screenResolutionY) / static_cast<double>(d.screenResolutionX) > 2)
            y = -14;
    }
    VorlinAdvert::setBannerAlignWithOffset(34, 0, y);
}

void AdManager::reloadBanner() {
    initBanner();
}

void AdManager::showBanner() {
    VorlinAdvert::showBannerWithUnitId(bannerUnitId);
    main.UmengEvent("banner_show", "");
}

void AdManager::hideBanner() {
    main.UmengEvent("banner_hide", "");
    VorlinAdvert::hideBanner(bannerUnitId);
}

void AdManager::BannerLoadedCallback() {
    showBanner();
}

void AdManager::BannerLoadFailCallback() {
    // Retries follow at once, with no wait. From a count of 3, three failures in a row reload; the
    // fourth reloads nothing and refills the count, which ends the chain until something else
    // starts a load.
    if (bannerRetryCount > 0) {
        --bannerRetryCount;
        reloadBanner();
    } else {
        bannerRetryCount = AdRetryCountMax;
    }
}

// Interstitial.

void AdManager::initIntersitial() {
    auto bridge = VorlinAdvert::getInstance();
    auto self = shared_from_this();
    // construct() does not call this method. Until it has run, no close listener is set, so
    // showIntersitial could not get its music resumed or its onClose run.
    bridge->setInterstitialCloseListener(platform::bindWeak(self, &AdManager::intersitialCloseCallback));
    bridge->setInterstitialLoadFailListener(
        platform::bindWeak(self, &AdManager::intersitialLoadFailedCallback));
    bridge->setInterstitialDidLoadListener(platform::bindWeak(self, &AdManager::intersitialLoadSuccCallback));
    bridge->setInterstitialShowListener(platform::bindWeak(self, &AdManager::intersitialShowCallback));
    bridge->setInterstitialClickListener(platform::bindWeak(self, &AdManager::intersitialClickCallback));
    loadIntersitial();
}

void AdManager::loadIntersitial() {
    initIntersitialL1();
}

void AdManager::initIntersitialL1() {
    VorlinAdvert::startInterstitialWithUnitId(intersUnitId);
}

bool AdManager::isIntersitialReadyL1() {
    if (VorlinAdvert::isReadyInterstitial(intersUnitId)) return true;
    // Not a plain query: a no also starts a load, so a later call may succeed.
    loadIntersitial();
    return false;
}

bool AdManager::showIntersitial(std::function<void()> onClose) {
    // On false, onClose is dropped unrun and the music is untouched, so the caller has to take its
    // next step itself. On true, that step belongs in onClose, which intersitialCloseCallback
    // runs.
    if (!isIntersitialReadyL1()) {
        // The readiness query has asked for a load; the caller goes on without the ad.
        main.UmengEvent("inter_show", "fail");
        return false;
    }
    // Kept only for the interstitial now shown, and run once when it closes.
    onInterAdsCloseCallback = std::move(onClose);
    main.UmengEvent("inter_show", "success");
    // The music is paused whatever the sound setting; resumeMusicIfSoundOn checks the setting on
    // close.
    pauseMusic();
    adjustReyunTrace(StaticStringKey::INTERSITIAL_SHOW_COUNT_TOKEN, "event_4");
    check2UploadAllAdsTimes();
    if (interAdMC) {
        interAdMC->setChudanFukkiOn(false);
        interAdMC->setHouchiOn(false);
    }
    VorlinAdvert::showInterstitialWithUnitId(intersUnitId);
    currentIntersitialId = intersUnitId;
    return true;
}

void AdManager::intersitialCloseCallback() {
    // The stored callback is taken out before it runs. If it shows another interstitial, that call
    // can store its own onClose without it being cleared afterwards, and no callback runs twice.
    std::function<void()> onClose = std::exchange(onInterAdsCloseCallback, nullptr);
    // The show paused the music; it comes back before the caller's step.
    resumeMusicIfSoundOn();
    if (onClose) platform::guarded("AdManager: the interstitial close callback", onClose);
    loadIntersitial();
}

void AdManager::intersitialLoadFailedCallback() {
    if (intersitialRetryCount > 0) {
        --intersitialRetryCount;
        loadIntersitial();
    } else {
        intersitialRetryCount = AdRetryCountMax;
    }
}

void AdManager::intersitialLoadSuccCallback() {
    // A success restores the full allowance, so only an unbroken run of failures uses it up.
    intersitialRetryCount = AdRetryCountMax;
}

// Rewarded video.

void AdManager::initReward() {
    auto bridge = VorlinAdvert::getInstance();
    auto self = shared_from_this();
    bridge->setVideoDidLoadListener(platform::bindWeak(self, &AdManager::VideoLoadSucc));
    bridge->setVideoLoadFailListener(platform::bindWeak(self, &AdManager::VideoLoadFail));
    VorlinAdvert::startVideoWithUnitId(currentRewardId);
}

void AdManager::reInitFirstReward() {
    // Undoes any switch made by VideoLoadFail.
    currentRewardId = videoUnitId;
    initReward();
}

bool AdManager::isVideoReady() {
    if (VorlinAdvert::isReadyVideo(currentRewardId)) return true;
    // Meant for the button press: a no is recorded as a failed click and starts a new load, so
    // calling this as a mere poll would inflate the event.
    main.UmengEvent("reward_btn_click", "fail");
    initReward();
    return false;
}

void AdManager::showReward(const std::string& position) {
    // Readiness is not tested here; the caller has to ask isVideoReady first. A press then yields
    // one reward_btn_click event: fail from there or success from here.
    main.UmengEvent("reward_btn_click", "success");
    adjustReyunTrace(StaticStringKey::VIDEO_SHOW_COUNT_TOKEN, "event_5");
    check2UploadAllAdsTimes();
    VorlinAdvert::showVideoWithUnitId(currentRewardId, position);
    if (main.soundNg() == 0) pauseMusic();
}

void AdManager::VideoLoadFail() {
    if (rewardRetryCount > 0) {
        --rewardRetryCount;
        // Each retry goes to the other unit: from videoUnitId to videoUnitIdL2 and back. When the
        // count is 0 the unit stays as it is and only the count is refilled.
        currentRewardId = currentRewardId == videoUnitId ? videoUnitIdL2 : videoUnitId;
        initReward();
    } else {
        rewardRetryCount = AdRetryCountMax;
    }
}

// Native ad.

void AdManager::initNative() {
    VorlinAdvert::getInstance()->setNativeLoadFailListerner(
        platform::bindWeak(shared_from_this(), &AdManager::NativeAdsLoadFailedCallback));
    reloadNative();
}

void AdManager::reloadNative() {
    VorlinAdvert::startNativeWithUnitId(100, 100, nativeUnitId);
}

bool AdManager::isNativeReady() {
    bool ready = VorlinAdvert::isReadyNative(nativeUnitId);
    if (!ready) reloadNative();
    return ready;
}

void AdManager::showNative(double x, double y, double w, double h) {
    main.UmengEvent("native_show", "");
    // If the ad is not ready, this call only requests it; nothing appears until showNative is
    // called again.
    if (VorlinAdvert::isReadyNative(nativeUnitId))
        VorlinAdvert::showNativeWithUnidId(decimalText(x), decimalText(y), decimalText(w), decimalText(h),
                                           nativeUnitId);
    else
        reloadNative();
}

void AdManager::hideNative() {
    main.UmengEvent("native_hide", "");
    VorlinAdvert::hideNative(nativeUnitId);
}

void AdManager::NativeAdsLoadFailedCallback() {
    if (nativeRetryCount > 0) {
        --nativeRetryCount;
        reloadNative();
    } else {
        nativeRetryCount = AdRetryCountMax;
    }
}

// Interactive-ad snippets. They carry no sign key: nothing shows them.

void AdManager::initHtml() {
    url_html = interactiveSnippet(kInteractiveUnitId);
}

void AdManager::initHtmlInter() {
    url_html_inter = interactiveSnippet(kInteractiveUnitId + 1);
}

// Online parameters.

void AdManager::receiveOnlineData(const std::string& text) {
    // Keeps the text and nothing more: settings already read by initOnlineParam keep their values.
    main.onlineData = text;
}

void AdManager::initOnlineParam() {
    // The flag is shared with initUmengParam: whichever runs first settles the values. construct()
    // calls this one, so the other returns at once unless the flag is cleared.
    if (getUmengParam) return;
    getUmengParam = true;
    applyTipsAndRecovery(main.GetOnlineParam("getmoregames", "1"), main.GetOnlineParam("Advrecovery", "7"));
}

void AdManager::applyTipsAndRecovery(const std::string& tips, const std::string& recovery) {
    // An empty value leaves its field as it was.
    if (!tips.empty()) {
        tips_count = asInteger(tips);
        auto so = sharedObject("vorlin_tips");
        // Tips are due when the online number is above the last one saved by saveTips: online 3
        // with 2 saved shows them, with 3 saved does not. Nothing saved, or no store at all,
        // counts as due.
        if (!so || so->data()["tip"].isUndefined() || so->data()["tip"].toInt() < tips_count) showTips = true;
    }
    // A negative value leaves allAdsCountServer as it was; the default "7" sets it to 7.
    if (!recovery.empty() && asInteger(recovery) >= 0) allAdsCountServer = asInteger(recovery);
}

void AdManager::initPlayableAdsOnlineParams() {
    std::string count = main.GetOnlineParam("playableCount", "2");
    if (!count.empty()) playableCount = asInteger(count);
    std::string freekey = main.GetOnlineParam("freekey", "off");
    // Only the exact text "on" opens the ads; "On" or "1" closes them, and an empty value changes
    // nothing.
    if (!freekey.empty()) playableAdOpenFlag = freekey == "on";
}

void AdManager::initUmengParam() {
    if (getUmengParam) return;
    getUmengParam = true;
    applyTipsAndRecovery(UMeng::stringParams("getmoregames"), UMeng::stringParams("Advrecovery"));
}

void AdManager::saveTips() {
    showTips = false;
    if (auto so = sharedObject("vorlin_tips")) {
        // Saving the number itself, not a yes or no, brings the tips back once the online number
        // rises.
        so->data().set("tip", tips_count);
        so->flush();
    }
}

// Counters and attribution events.

int AdManager::get_savedValueToInt(const std::string& name) {
    // Each name has a shared object of its own with the number under "value". Callers take 0 to
    // mean that nothing has been saved.
    auto so = sharedObject(name);
    return so ? so->data()["value"].toInt() : 0;
}

void AdManager::save_intValueByKey(const std::string& name, int number) {
    auto so = sharedObject(name);
    if (!so) return;
    so->data().set("value", number);
    so->flush();
}

platform::LocalDate AdManager::dayBefore(const platform::LocalDate& date) {
    using namespace std::chrono;
    const year_month_day today{year{date.year}, month{static_cast<unsigned>(date.month)},
                               day{static_cast<unsigned>(date.day)}};
    // Going through sys_days, a plain day count, carries over months and years: 1 January gives 31
    // December of the year before, and 1 March of a leap year gives 29 February.
    const year_month_day before{sys_days{today} - days{1}};
    platform::LocalDate out;
    out.year = static_cast<int>(before.year());
    out.month = static_cast<int>(static_cast<unsigned>(before.month()));
    out.day = static_cast<int>(static_cast<unsigned>(before.day()));
    return out;
}

void AdManager::check2UploadLoginTwoDays() {
    // The count is the number of different days seen, up to 2. Day one saves its date and 1. On
    // the next day of use the count moves to 2, and event_6 goes out only if the calendar day
    // before was day one; after a gap it is not sent and the chance does not return.
    const int count = get_savedValueToInt(loginTwodaysKey);
    if (count == 2) return;
    auto* rt = platform::Runtime::current();
    const platform::LocalDate now = rt ? rt->clock().localDate() : platform::LocalDate{};
    const std::string today = _dateFormatter.format(now);
    // Further launches on the same day stop here, so a day counts once.
    if (get_savedValueToInt(today) != 0) return;
    save_intValueByKey(today, 1);
    if (count == 1) {
        // The calendar day before today (24 hours back can name today or two days back around a
        // daylight-saving change).
        const std::string yesterday = _dateFormatter.format(dayBefore(now));
        if (get_savedValueToInt(yesterday) == 1)
            adjustReyunTrace(StaticStringKey::SECOND_LAUNCH_DAY_TOKEN, "event_6");
    }
    save_intValueByKey(loginTwodaysKey, count + 1);
}

void AdManager::check2UploadAllAdsTimes() {
    if (hasUploadAllAdsDataFlg) return;
    ++allAdsCountLocal;
    // With allAdsCountServer at 7, the calls that bring the total from 0 to 6 only save it; the
    // seventh sends event_7 and sets the saved flag, after which the first line returns and the
    // total stands still. The test is >= because the online limit may be below a total already
    // saved.
    if (allAdsCountLocal >= allAdsCountServer) {
        adjustReyunTrace(StaticStringKey::VIDEO_AND_INTERITIAL_COUNT_TOKEN, "event_7");
        save_intValueByKey(allAdsCountUploadFlgKey, 1);
        hasUploadAllAdsDataFlg = true;
    }
    save_intValueByKey(allAdsCountTimesKey, allAdsCountLocal);
}

void AdManager::adjustReyunTrace(const std::string& token, const std::string& label) {
    // The label names the event; the token itself never reaches the log.
    platform::log("AdManager: attribution event " + label);
    AttributionService::trackEvent(token);
}

void AdManager::vorlinAdjustEvent(const std::string& token) {
    AttributionService::trackEvent(token);
}

// In-house ad set-up.

void AdManager::useJishaZengamen(double alpha) {
    useJishaZengamenFlg = 1;
    jishaZengamenHaikei_alpha = alpha;
    jishaZengamen = std::make_shared<Zengamen>(&main, main.stage(), domain, appID, vNo, 1);
    jishaZengamen->set_alpha(alpha);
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
    const int displayHeight = main.displaynHeight;
    const int displayWidth = main.displayWidth;
    // ownKeys is spliced into the query, so it is either empty or starts with "&". Nothing is
    // escaped, so values have to be fit for an address already. With appPrefix "ab" and kind
    // "icon" the path is /ad/ab/ab_icon.php.
    return "http://" + domain + "/ad/" + appPrefix + "/" + appPrefix + "_" + kind +
           ".php?app_id=" + std::to_string(appID) + "&s_h=" + std::to_string(Main::stageHeight) +
           "&s_w=" + std::to_string(Main::stageWidth) + "&d_h=" + std::to_string(displayHeight) +
           "&d_w=" + std::to_string(displayWidth) + ownKeys + "&v_no=" + vNo +
           "&airVer=" + std::to_string(airVer);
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
    const int width = main.displayWidth;
    // Ad throws when reload_sec is below 30, and then nothing is added to adArr. The width and
    // height match those of _setOnlyDisplayFotter, so no size warning is logged.
    auto slot = std::make_shared<Ad>(&main, this, pageAddress("fotter", ""), reload_sec, width, 100);
    slot->_setOnlyDisplayFotter();
    // adArr keeps the slot alive and lets _adChudanAll, _adActiveAll and _adStopAll reach it.
    adArr.push_back(slot);
    return slot;
}

std::shared_ptr<Ad> AdManager::addHeader() {
    const int width = main.displayWidth;
    auto slot = std::make_shared<Ad>(&main, this, pageAddress("header", ""), reload_sec, width, 100);
    slot->_setOnlyDisplayHeader();
    adArr.push_back(slot);
    return slot;
}

std::shared_ptr<Ad> AdManager::addParked(const std::string& kind, const std::string& ownKeys, int width,
                                         int height) {
    auto slot = std::make_shared<Ad>(&main, this, pageAddress(kind, ownKeys), reload_sec, width, height);
    slot->_set_position_old(-1000, -1000, width, height);
    adArr.push_back(slot);
    return slot;
}

std::shared_ptr<Ad> AdManager::addRectangle(int width) {
    // Multiplying first keeps the whole-number result: width 320 gives 160000 / 600 = 266, while
    // 500 / 600 on its own would be 0.
    return addParked("600_500", "&width=" + std::to_string(width), width, 500 * width / 600);
}

std::shared_ptr<Ad> AdManager::addInFeed(int allWidth, int iconWidth, const std::string& bgcolor,
                                         const std::string& textcolor) {
    return addParked("feed",
                     "&icon_width=" + std::to_string(iconWidth) + "&all_width=" + std::to_string(allWidth) +
                         "&bgcolor=" + bgcolor + "&textcolor=" + textcolor,
                     allWidth, iconWidth);
}

std::shared_ptr<Ad> AdManager::addNativeWide(int width, const std::string& bgcolor,
                                             const std::string& textcolor) {
    // 90 to 150 is the same shape as 180 to 300: width 300 gives height 180.
    return addParked("300_180",
                     "&width=" + std::to_string(width) + "&bgcolor=" + bgcolor + "&textcolor=" + textcolor,
                     width, 90 * width / 150);
}

std::shared_ptr<Ad> AdManager::addIcon(int width, const std::string& bgcolor) {
    return addParked("icon", "&width=" + std::to_string(width) + "&bgcolor=" + bgcolor + "&icon_no=1", width,
                     width);
}

// In-house switches.

bool AdManager::_is_disp_jishaZengamen() const {
    return jishaZengamen && jishaZengamen->adZengamen && jishaZengamen->adZengamen->StartFlg == 1;
}

void AdManager::_stop_jishaZengamen() {
    if (!jishaZengamen) return;
    if (_is_disp_jishaZengamen()) jishaZengamen->call_zengamen_stop(0);
    // The field is emptied before _remove(), so a call that comes back here during the removal
    // finds nothing to stop; the local pointer keeps the clip alive until it returns.
    auto clip = std::move(jishaZengamen);
    jishaZengamen.reset();
    clip->_remove();
}

bool AdManager::_is_disp_jishaWall() const {
    return jishaWall && jishaWall->adZengamen && jishaWall->adZengamen->StartFlg == 1;
}

void AdManager::_stop_jishaWall() {
    if (_is_disp_jishaWall()) jishaWall->call_stop(0);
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

void AdManager::_videoStart() {
    // Both flags are set before MainShori::_chudan, so code reached from it already sees them.
    fukki_no_ad = 1;
    auto_active_ng = 1;
    MainShori::_chudan(main);
    if (interAdMC && interAdMC->ad) interAdMC->ad->_chudan();
    if (_is_disp_jishaZengamen()) _stop_jishaZengamen();
    if (_is_disp_jishaWall()) _stop_jishaWall();
    // _stop_jishaWall leaves the object in place, so here the wall is taken down for good, shown
    // or not: first out of the field, then off its parent, and lastly its web view.
    if (jishaWall) {
        auto wall = std::move(jishaWall);
        jishaWall.reset();
        wall->removeFromParent();
        if (wall->adZengamen) wall->adZengamen->_deleteWebView();
    }
    // A clip that was on show is gone by now; this catches one that was set up but not shown.
    if (jishaZengamen) _stop_jishaZengamen();
}

void AdManager::_videoEnd() {
    // Cleared before MainShori::_active, so that the resumption sees it at 0. fukki_no_ad is left
    // at 1 here.
    auto_active_ng = 0;
    MainShori::_active(main);
}
