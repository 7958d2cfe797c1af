/*
 * Builds the document object, runs the game's start-up and then serves as the meeting point of the
 * running game. create() puts the object on the stage before startUp() fills its service fields in
 * numbered order; later steps use what earlier ones made, and the last gathers the fields into the
 * references that services() and hub() hand out. After that, control comes in through callbacks:
 * lifecycle events go on to MainShori, a back press goes to a showing in-house ad or else to the
 * started scene, and the ad manager calls the movie interstitial checks.
 */
#include "app/Main.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "ads/AttributionConfig.h"
#include "ads/AttributionRecord.h"
#include "ads/AttributionService.h"
#include "ads/InterAdMC.h"
#include "ads/MyDB.h"
#include "ads/MyMovie.h"
#include "ads/Nex8Tracking.h"
#include "ads/VideoRewardsPlus.h"
#include "app/BitmapDataMaster.h"
#include "app/FrameScripts.h"
#include "app/LanguageManager.h"
#include "app/Loading.h"
#include "app/MainShori.h"
#include "app/MyClickManager.h"
#include "app/Pro.h"
#include "app/SceneController.h"
#include "app/SoundMaster.h"
#include "app/StageBuilder.h"
#include "app/StartScene.h"
#include "app/StaticStringKey.h"
#include "app/Tables.h"
#include "app/TextManager.h"
#include "app/zw_splash.h"
#include "bridges/MyTweet.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "menus/SelectScene.h"
#include "menus/TitleScene.h"
#include "menus/ViewScene.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/EventType.h"
#include "platform/input/Keyboard.h"
#include "platform/library/Library.h"
#include "platform/storage/Json.h"
#include "platform/storage/SharedObject.h"
#include "platform/storage/SharedObjectStore.h"
#include "play/GameScene.h"
#include "save/MyFileObject.h"
#include "save/SaveRecord.h"

namespace {

// Not an owner: whoever holds the shared pointer from create() keeps the object alive. The
// constructor sets this pointer and the destructor clears it, so it doesn't outlive the object.
Main* g_instance = nullptr;
constexpr std::uint32_t kBackground = 0xFFF4E0;  // the palette's cream

bool hasText(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Binds a class to a library symbol unless something is bound there already.
template <class T>
void bindOnce(platform::Library& library, const std::string& symbol) {
    if (!library.isBound(symbol)) library.bindClass(symbol, [] { return std::make_shared<T>(); });
}

// The back-key call of a scene class.
template <class T>
std::function<void(platform::MovieClip&)> backKeyOf() {
    // The route table stores one function type for all scene classes, so the concrete class is
    // recovered here; a scene of another class makes the cast null and the key is dropped.
    return [](platform::MovieClip& scene) {
        if (auto* s = dynamic_cast<T*>(&scene)) s->_keyDown();
    };
}

}  // namespace

bool Main::show_cross = false;
bool Main::initOnceFlg = false;

Main* Main::getInstance() {
    return g_instance;
}

void Main::resetInstanceForTests() {
    g_instance = nullptr;
    show_cross = false;
    initOnceFlg = false;
    MainShori::resetForTests();
    AttributionService::resetForTests();
    AdManager::resetForTests();
    VorlinAdvert::resetForTests();
    UMeng::resetForTests();
    VideoRewardsPlus::resetForTests();
    MyFileObject::resetForTests();
}

platform::Runtime& Main::runtime() {
    return *platform::Runtime::current();
}

std::shared_ptr<Main> Main::create() {
    Setup setup;
    setup.readDefaultConfig = true;
    return create(std::move(setup));
}

std::shared_ptr<Main> Main::create(Setup setup) {
    // A second document object builds nothing.
    if (g_instance || !platform::Runtime::current()) return nullptr;
    auto main = std::make_shared<Main>(Token{});
    runtime().stage().addChild(main);
    // startUp() stays out of the constructor because it needs shared pointers to this object for
    // its listeners and callbacks, and those exist only once make_shared has returned.
    main->startUp(std::move(setup));
    return main;
}

Main::Main(Token) {
    // The document's background colour, under everything (seen where no scene covers the screen,
    // as between the splash and the first scene).
    graphics.beginFill(kBackground);
    // Three designs wide and three high, with one design of margin on each side of the 640 by 1120
    // stage: x runs from -640 to 1280, y from -1120 to 2240.
    graphics.drawRect(-640, -1120, 1920, 3360);
    graphics.endFill();
    // Made with the object, before the start-up proper.
    myDB = std::make_shared<MyDB>();
    myMovie = std::make_shared<MyMovie>();
    interSpanTime = runtime().getTimer();
    // The first three-minute wait in call_check_movieInter() counts from here, until a movie
    // starts and resets it.
    interMovieTime = runtime().getTimer();
    // Step 1: this object is the instance from here on.
    g_instance = this;
}

Main::~Main() {
    unlisten();
    // After resetInstanceForTests() a newer object may already be registered, and the late end of
    // the old one must not clear that pointer.
    if (g_instance == this) g_instance = nullptr;
}

void Main::startUp(Setup setup) {
    library = setup.library ? setup.library : std::make_shared<platform::Library>();
    // The per-stage symbols come from the stage drawings.
    StageBuilder::of(*library);
    if (setup.readDefaultConfig) {
        std::string error;
        GameConfig fromFile;
        // A file that can't be read is only logged, and the start-up goes on. Keys in the caller's
        // config are then laid over the file's: with `domain` in both, the caller's value is used.
        if (!fromFile.readFile(GameConfig::defaultPath(), error)) platform::log("Main: " + error);
        for (const auto& key : setup.config.keys()) fromFile.set(key, setup.config.get(key));
        setup.config = std::move(fromFile);
    }
    domain = setup.config.get("domain");
    push_domain = setup.config.get("push_domain");
    google_project_id = setup.config.get("google_project_id");
    for (const auto& name : StaticStringKey::load(setup.config, &runtime().sdkRecord()))
        platform::log("Main: the setting " + name + " is missing or does not have its form");
    bindOnce<Loading>(*library, Loading::kClassName);
    bindOnce<zw_splash>(*library, zw_splash::kClassName);
    FrameScripts::registerAll(*library);
    MyFileObject::setDocumentObject(
        []() -> platform::DisplayObjectContainer* { return Main::getInstance(); });
    MyFileObject::setLibrary(library);

    // 2. The save store.
    so = MyFileObject::getLocal(appPrefix);
    // 3. Stage and display.
    MainShori::_constract(*this);
    // 4. Lifecycle and keys.
    listen();
    // 5. Language.
    languageManager = std::make_shared<LanguageManager>();
    // 6. The ad manager (requests the NG list, starts game analytics and the publisher SDK, loads a
    // rewarded video, listens for the online parameters).
    adManager = AdManager::create(*this, domain, appID, appPrefix, vNo);
    // 7. The in-house ad pieces.
    adManager->useJishaZengamen();
    adManager->useJishaWall(library->bitmap("JishaH"), library->bitmap("JishaC"), library->bitmap("JishaT"));
    adManager->useInterAdMC();
    // 8.
    interAdRecordTime();
    // 9. First-run mark for the movie interstitials.
    if (so->data["ini"].toInt() == 0) {
        so->data.set("useMovieInter", 1);
        so->flush();
    }
    // 10.
    auto inter = adManager->interAdMC;
    if (so->data["useMovieInter"].toInt() == 1) {
        auto self = sharedAs<Main>();
        // Weak bindings, because Main owns the ad manager through a shared pointer: a strong one
        // stored there would close a cycle and keep both alive.
        adManager->useInterMovie(platform::bindWeak(self, &Main::call_check_movieInter),
                                 platform::bindWeak(self, &Main::call_start_movieInter),
                                 platform::bindWeak(self, &Main::call_end_movieInter));
        inter->setSceneChangeDispCnt(99999999);
    } else {
        inter->setSceneChangeDispCnt(4);
    }
    inter->setSceneChangeDispSec(99999999);
    inter->setHouchiDispSec(60);
    // 11. Every in-house interstitial trigger off for the whole run.
    inter->setSceneChangeOn(false);
    inter->setHouchiOn(false);
    inter->setChudanFukkiOn(false);
    // 12. The footer slot.
    ad_fotter = adManager->addFotter();
    ad_fotter->addEventListener(Ad::DISPLAY_OK, platform::bindWeak(sharedAs<Main>(), &Main::_ad_disp_ok));
    ad_fotter->addEventListener(Ad::DISPLAY_NG, platform::bindWeak(sharedAs<Main>(), &Main::_ad_disp_ng));
    // 13 to 15.
    save_first_launch();
    UmengInit();
    AdjustInit();
    // 16. The scene controller and its registry.
    sceneController = std::make_shared<SceneController>(*this, adManager);
    sceneController->set_fps_ok_per(70);
    sceneController->set_fps_ok_sec(1);
    sceneController->registScence(SceneClass::of<StartScene>());
    sceneController->registScence(SceneClass::of<SelectScene>());
    sceneController->registScence(SceneClass::of<GameScene>());
    sceneController->registScence(SceneClass::of<ViewScene>());
    sceneController->registScence(SceneClass::of<TitleScene>());
    // StartScene is registered above but has no entry here, so a back press while it is the
    // started scene does nothing.
    backKeyRoutes = {
        {SceneClass::of<TitleScene>(), backKeyOf<TitleScene>()},
        {SceneClass::of<SelectScene>(), backKeyOf<SelectScene>()},
        {SceneClass::of<GameScene>(), backKeyOf<GameScene>()},
        {SceneClass::of<ViewScene>(), backKeyOf<ViewScene>()},
    };
    // 17 to 22.
    myTW = std::make_shared<MyTweet>(domain, appName, appPrefix);
    myClickManager = std::make_shared<MyClickManager>(0);
    pro = std::make_shared<Pro>(this);
    soundMaster = std::make_shared<SoundMaster>(this);
    bitmapDataMaster = std::make_shared<BitmapDataMaster>(this);
    _tables = std::make_shared<Tables>();
    // 23. Fourteen asynchronous loads.
    textManager = std::make_shared<TextManager>(this);
    textManager->addFile("stage.txt");
    for (int w = 1; w <= 12; ++w) textManager->addFile("rinsetu_" + std::to_string(w) + ".txt");
    textManager->addFile("stage_en.txt");
    // 24. The rewarded-video front (requests the video-network settings).
    videoRewards = VideoRewardsPlus::getInstance();
    videoRewards->create();
    // 25. Frame counts derived from the frame rate, fraction cut.
    fps_2 = fps * 2;
    fps_3 = fps * 3;
    fps_4 = fps * 4;
    fps_h = static_cast<int>(fps * 0.5);
    fps_h_h = static_cast<int>(fps * 0.25);
    fps_h_h_h = static_cast<int>(fps * 0.125);
    // 26. First-run record.
    if (SaveRecord::needsFirstRun(so->data)) {
        SaveRecord::writeFirstRunValues(so->data);
        so->flush();
    }
    // 27. Install notice, at every launch until one succeeds.
    if (so->data["install"].toInt() == 0)
        myDB->_install(domain, appPrefix, so, hasText(runtime().device().manufacturer, "iOS") ? 1 : 2);
    // 28. The first scene change uses a gate of its own.
    sceneController->onetime_set_fps_ok_per(60);
    sceneController->onetime_set_fps_ok_sec(0.5);
    // 29. The splash, on top of everything so far.
    auto splash = library->createAs<zw_splash>(zw_splash::kClassName);
    if (!splash) {
        splash = std::make_shared<zw_splash>();
        splash->finishInstantiation();
    }
    addChild(splash);
    splash->_start();
    // 30, 31.
    adManager->check2UploadLoginTwoDays();
    VorlinEvent("Basic", "pre_start", "pre_start");
    // Kept last: code run by an earlier step that asks services() or hub() gets an exception, not
    // a half-filled set.
    services_ = std::make_unique<Services>(checkServices());
}

// Turns the shared fields into plain references after one null check each. The references point at
// the objects and not at the fields, so replacing a field later would leave Services on the old
// object, perhaps already destroyed.
Main::Services Main::checkServices() {
    auto need = [](auto& service, const char* name) -> decltype(*service) {
        if (!service) throw std::logic_error(std::string("Main: the start-up left ") + name + " unset");
        return *service;
    };
    // Aggregate initialisation goes by position, so this list must keep the order of the members
    // in Services. A braced list is also evaluated left to right, so the error names the first
    // unset field in this order.
    return Services{need(library, "library"),
                    need(so, "so"),
                    need(languageManager, "languageManager"),
                    need(adManager, "adManager"),
                    need(ad_fotter, "ad_fotter"),
                    need(sceneController, "sceneController"),
                    need(myTW, "myTW"),
                    need(myClickManager, "myClickManager"),
                    need(pro, "pro"),
                    need(soundMaster, "soundMaster"),
                    need(bitmapDataMaster, "bitmapDataMaster"),
                    need(_tables, "_tables"),
                    need(textManager, "textManager"),
                    need(videoRewards, "videoRewards"),
                    need(myDB, "myDB"),
                    need(myMovie, "myMovie")};
}

Main::Services& Main::services() {
    if (!services_)
        throw std::logic_error("Main: the services are asked for before the start-up has finished");
    return *services_;
}

Main::Services& Main::hub() {
    if (!g_instance) throw std::logic_error("Main: the services are asked for without a document object");
    return g_instance->services();
}

void Main::listen() {
    if (!lifecycle_.empty()) return;
    auto self = sharedAs<Main>();
    auto& app = runtime().application();
    lifecycle_.push_back(
        app.subscribe(platform::events::ACTIVATE, platform::bindWeak(self, &Main::_onActivate)));
    lifecycle_.push_back(
        app.subscribe(platform::events::DEACTIVATE, platform::bindWeak(self, &Main::_onDeactivateHandler)));
    lifecycle_.push_back(
        app.subscribe(platform::events::EXITING, platform::bindWeak(self, &Main::_exitHandler)));
    lifecycle_.push_back(
        runtime().stage().subscribe(platform::events::KEY_DOWN, platform::bindWeak(self, &Main::_keyDown)));
}

void Main::unlisten() {
    lifecycle_.clear();
}

// Out-of-range values are pulled in, so 5 becomes 1 and -2 becomes 0. The save data is changed
// without a flush, unlike in setPushNg(), so the value waits for the next flush. Before step 2 of
// the start-up `so` is null and only the field changes.
void Main::setSoundNg(int v) {
    _soundNg = std::clamp(v, 0, 1);
    if (so) so->data.set("soundNg", _soundNg);
}

void Main::setPushNg(int v) {
    _pushNg = std::clamp(v, 0, 1);
    if (so) {
        so->data.set("pushNg", _pushNg);
        so->flush();
    }
}

void Main::VorlinEvent(const std::string& sort, const std::string& position, const std::string& type,
                       const std::string& extra) {
    // The log takes the type second and the position third.
    VorlinAdvert::vorlinEventLog(sort, type, position, extra);
}

void Main::UmengEvent(const std::string& name, const std::string& label) {
    UMeng::eventWithLabel(name, label);
}

void Main::StageTime(int stageNo) {
    if (enterTime <= 0) {
        platform::log("Main: StageTime without a stage start; nothing sent");
        return;
    }
    // Stage 3 entered at 20000 and left at 65000 calls VorlinEvent("Stage", "3_time", "45000"),
    // and the log then gets Stage, 45000, 3_time.
    VorlinEvent("Stage", std::to_string(stageNo) + "_time", std::to_string(runtime().getTimer() - enterTime));
}

std::string Main::GetOnlineParam(const std::string& key, const std::string& def) const {
    // Parsed anew on every call: the text may have been replaced since.
    platform::Value record = platform::Value::object();
    if (!onlineData.empty()) {
        if (auto parsed = platform::parseJson(onlineData)) record = std::move(*parsed);
    }
    if (!record.isObject() || !record.has(key)) return def;
    const platform::Value& member = record[key];
    // This key is handed out as JSON text, with its structure kept for the caller to parse. As the
    // test stands before the null check, a null member comes back as the text null and not as
    // `def`.
    if (key == "cross_param") return platform::toJson(member);
    if (member.isNullish()) return def;
    return member.toString();
}

void Main::interAdRecordTime() {
    interSpanTime = runtime().getTimer();
}

void Main::_keyDown(platform::Event& keyEvent) {
    // No key falls through to the system (the back key never closes the game by itself).
    keyEvent.preventDefault();
    if (keyEvent.keyCode != platform::Keyboard::BACK) return;
    Services& hub = services();
    // The in-house ads are asked in a fixed order and the first one showing takes the press. One
    // press thus closes one of them and isn't passed on to the scene underneath.
    if (hub.adManager._is_disp_jishaZengamen()) {
        hub.adManager._stop_jishaZengamen();
        return;
    }
    if (hub.adManager._is_disp_interAdMC()) {
        hub.adManager._stop_interAdMC();
        return;
    }
    if (hub.adManager._is_disp_jishaWall()) {
        hub.adManager._stop_jishaWall();
        return;
    }
    // No started scene (the splash, or a change under way): nothing.
    SceneClass started = hub.sceneController.getStartClass();
    auto scene = hub.sceneController.getStartScene();
    if (!started || !scene) return;
    for (const auto& route : backKeyRoutes)
        if (route.sceneClass == started && route.keyDown) {
            route.keyDown(*scene);
            return;
        }
}

// The mark has a store of its own, apart from `so`. The first launch finds none, writes it and
// leaves show_cross false; a later launch reads 1 and sets show_cross to true.
void Main::save_first_launch() {
    auto mark = MyFileObject::sharedObjects()->getLocal("vorlin_first_launch_cross");
    const platform::Value& v = mark->data()["first_launch"];
    if (v.isNullish() || v.toNumber() != 1) {
        mark->data().set("first_launch", 1);
        mark->flush();
    } else {
        show_cross = true;
    }
}

// Has to run after StaticStringKey::load() in startUp(), since the token and the app secret come
// from the strings filled there. The config is completed before start() takes it.
void Main::AdjustInit() {
    AttributionConfig config(StaticStringKey::ADJUST_APP_TOKEN, AttributionConfig::EnvironmentProduction);
    config.setDelayStart(3);
    config.setAppSecret(StaticStringKey::ADJUST_APP_SECRET, StaticStringKey::ADJUST_APP_INFO1,
                        StaticStringKey::ADJUST_APP_INFO2, StaticStringKey::ADJUST_APP_INFO3,
                        StaticStringKey::ADJUST_APP_INFO4);
    config.setLogLevel(AttributionConfig::LogLevelVerbose);
    config.setSendInBackground(true);
    config.setDeviceKnown(true);
    config.setReadMobileEquipmentIdentity(true);
    config.setAttributionCallbackDelegate([](const AttributionRecord& r) { attributionCallbackDelegate(r); });
    AttributionService::start(config);
    AttributionService::sendFirstPackages();
}

std::string Main::attributionCallbackDelegate(const AttributionRecord& attribution) {
    // The tracker token and the advertising id identify the device: they stay out of the log.
    platform::Value line = platform::Value::object({
        {"trackerName", attribution.trackerName},
        {"campaign", attribution.campaign},
        {"network", attribution.network},
        {"creative", attribution.creative},
        {"adgroup", attribution.adgroup},
        {"clickLabel", attribution.clickLabel},
    });
    std::string text = platform::toJson(line);
    platform::log("attribution: " + text);
    return text;
}

void Main::_start() {
    platform::log("Main: _start");
}

std::string Main::isOS() const {
    const std::string& m = runtime().device().manufacturer;
    if (hasText(m, "iOS")) return "iOS";
    if (hasText(m, "Android")) return "Android";
    return "Unknown";
}

// The stage's own value is read back, cut to a whole number, in case it differs from the one asked
// for. fps_2 and the other derived counts keep their start-up values.
void Main::setFrameRate(int n) {
    runtime().stage().setFrameRate(n);
    fps = static_cast<int>(runtime().stage().frameRate());
}

// Asks for an interstitial only after enough progress and time. The cells in rows 1 to 12 and
// columns 1 to 5 of clear_data are counted where they hold 3, and at least three of these 60 are
// needed. The wait is 180000 ms since the last movie began, so at exactly 180000 nothing is asked
// for and at 180001 showInterAD() is called.
void Main::call_check_movieInter() {
    int cleared = 0;
    for (int w = 1; w <= 12; ++w)
        for (int s = 1; s <= 5; ++s)
            if (services()
                    .so.data["clear_data"][static_cast<std::size_t>(w)][static_cast<std::size_t>(s)]
                    .toInt() == 3)
                ++cleared;
    if (cleared < 3) return;
    ++interMovieCheckCnt;
    if (runtime().getTimer() - interMovieTime > 60 * 3 * 1000) services().sceneController.showInterAD();
}

void Main::call_start_movieInter(bool) {
    // Taking the time at the start, not the end, makes the length of the movie part of the next
    // wait.
    interMovieTime = runtime().getTimer();
    interMovieCheckCnt = 0;
    if (auto& inter = services().adManager.interAdMC) inter->clear();
}

void Main::call_end_movieInter() {
    platform::log("Main: call_end_movieInter");
}

// This callback and the next three all end in _adActiveAll(), the same call that
// MainShori::_active() makes on a return to the application. The numbers passed in aren't used.
void Main::call_zengamen_stop(int) {
    services().adManager._adActiveAll();
}
void Main::call_zengamen_ng() {
    services().adManager._adActiveAll();
}
void Main::call_appJisha_stop(int) {
    services().adManager._adActiveAll();
}
void Main::call_clickreword_stop() {
    services().adManager._adActiveAll();
}
void Main::call_clickreword_click() {
    platform::log("Main: call_clickreword_click");
}

void Main::_onActivate(platform::Event&) {
    if (chudanFlg == 0) return;
    MainShori::_active(*this);
}

void Main::_onDeactivateHandler(platform::Event&) {
    MainShori::_chudan(*this);
}

void Main::_exitHandler(platform::Event&) {
    MainShori::_exit(*this);
}
