#pragma once
// The document object: the root clip of the display list and the hub. Main::create builds the one
// instance, puts it on the stage and runs the whole start-up in its fixed order, creating every
// service once and keeping it in a public field for the whole run; every other class reaches the
// services through getInstance(). Main also takes the application's lifecycle events and every key
// press, routes the back key, wraps the analytics calls, looks up online parameters and holds the
// callbacks that the ad manager calls back into.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/SceneClass.h"
#include "platform/core/Subscription.h"
#include "platform/display/Event.h"
#include "platform/display/MovieClip.h"

namespace platform {
class Library;
class Runtime;
}  // namespace platform
class MyFileObject;
class LanguageManager;
class AdManager;
class Ad;
class SceneController;
class MyTweet;
class MyClickManager;
class Pro;
class SoundMaster;
class BitmapDataMaster;
class Tables;
class TextManager;
class VideoRewardsPlus;
class MyDB;
class MyMovie;
class Nex8Tracking;
class AttributionRecord;

class Main : public platform::MovieClip {
    struct Token {};

  public:
    static constexpr const char* kClassName = "Main";
    // The artwork document's frame rate, which the runtime sets on the stage before it makes Main.
    static constexpr int kDocumentFrameRate = 30;

    // What the runtime hands the document object.
    struct Setup {
        // The artwork library; made on the default assets folder when null.
        std::shared_ptr<platform::Library> library;
        // The build's settings (domain, keys, tokens); read from GameConfig::defaultPath() when
        // `readDefaultConfig` is set.
        GameConfig config;
        bool readDefaultConfig = false;
    };

    // Builds the one instance on the current runtime's stage and runs the whole start-up; a second
    // call returns null and builds nothing. The instance is reachable through getInstance() from
    // the first step on. The save store must have its storage configured (MyFileObject::setStorage)
    // when the default folder is not wanted.
    static std::shared_ptr<Main> create(Setup setup);
    static std::shared_ptr<Main> create();
    // Null before create() has begun and after the instance is gone.
    static Main* getInstance();
    // The runtime the game runs on (the current one), with its services; game code reaches them
    // here. There must be one.
    static platform::Runtime& runtime();
    // Forgets the instance and the game's process-wide state (start-up flags, the ad, bridge and
    // video singletons, the save store), for tests that build a fresh hub in the same process; call
    // after dropping the previous one.
    static void resetInstanceForTests();

    explicit Main(Token);
    ~Main() override;
    std::string className() const override { return kClassName; }

    // The services by reference, for code that runs once the start-up has finished (scenes,
    // pop-ups, the lifecycle handlers): the start-up checks once, at its end, that every one exists,
    // so nothing after it tests them one by one.
    struct Services {
        platform::Library& library;
        MyFileObject& so;
        LanguageManager& languageManager;
        AdManager& adManager;
        Ad& ad_fotter;
        SceneController& sceneController;
        MyTweet& myTW;
        MyClickManager& myClickManager;
        Pro& pro;
        SoundMaster& soundMaster;
        BitmapDataMaster& bitmapDataMaster;
        Tables& tables;
        TextManager& textManager;
        VideoRewardsPlus& videoRewards;
        MyDB& myDB;
        MyMovie& myMovie;
    };
    // Throws std::logic_error while the start-up has not finished.
    Services& services();
    // The services of the one instance; throws std::logic_error when there is none or its start-up
    // has not finished.
    static Services& hub();

    // Configuration, constant for the run.
    std::string domain;
    int appID = 121;
    std::string appName = "Tinkerhaus";
    std::string appPrefix = "kavel";
    std::string vNo = "1.0.0";
    static constexpr int stageWidth = 640;
    static constexpr int stageHeight = 1120;
    std::string push_domain;
    std::string google_project_id;
    std::string push_client_id = "1";
    std::string push_app_id = "zw-kavel";

    // The artwork library every service makes its clips, bitmaps and sounds from.
    std::shared_ptr<platform::Library> library;

    // Services, each set once by the start-up, never replaced.
    std::shared_ptr<MyFileObject> so;
    std::shared_ptr<LanguageManager> languageManager;
    std::shared_ptr<AdManager> adManager;
    std::shared_ptr<Ad> ad_fotter;
    std::shared_ptr<SceneController> sceneController;
    std::shared_ptr<MyTweet> myTW;
    std::shared_ptr<MyClickManager> myClickManager;
    std::shared_ptr<Pro> pro;
    std::shared_ptr<SoundMaster> soundMaster;
    std::shared_ptr<BitmapDataMaster> bitmapDataMaster;
    std::shared_ptr<Tables> _tables;
    std::shared_ptr<TextManager> textManager;
    std::shared_ptr<VideoRewardsPlus> videoRewards;
    std::shared_ptr<MyDB> myDB;
    std::shared_ptr<MyMovie> myMovie;
    std::shared_ptr<Nex8Tracking> tracking;  // never set
    std::shared_ptr<Ad> ad_rectan_540;       // never set
    bool canUseVideo = false;                // never read

    // State.
    int fps = 24;
    int fps_2 = 0, fps_3 = 0, fps_4 = 0;
    int fps_h = 0, fps_h_h = 0, fps_h_h_h = 0;
    int displayWidth = 640;
    int displaynHeight = 1120;
    int chudanFlg = 0;
    int NEXT_WORLD = 0;
    int NEXT_STAGE = 0;
    int enterTime = 0;
    int firstFlg = 1;
    std::string onlineData;
    static bool show_cross;
    static bool initOnceFlg;
    double interSpanTime = 0;
    int interMovieTime = 0;
    int interMovieCheckCnt = 0;

    int soundNg() const { return _soundNg; }
    void setSoundNg(int v);
    int pushNg() const { return _pushNg; }
    void setPushNg(int v);

    // Analytics wrappers and lookups.
    void VorlinEvent(const std::string& sort, const std::string& position, const std::string& type,
                     const std::string& extra = "");
    void UmengEvent(const std::string& name, const std::string& label);
    void StageTime(int stageNo);
    std::string GetOnlineParam(const std::string& key, const std::string& def) const;
    void interAdRecordTime();

    void _keyDown(platform::Event& keyEvent);
    void save_first_launch();
    void AdjustInit();
    void UmengInit() {}
    void _start();
    std::string isOS() const;
    void setFrameRate(int n);

    // Callbacks handed to the ad manager and the in-house ad clips.
    void call_check_movieInter();
    void call_start_movieInter(bool isMovie);
    void call_end_movieInter();
    void call_zengamen_ok() {}
    void call_zengamen_stop(int n);
    void call_zengamen_ng();
    void call_appJisha_stop(int n);
    void call_clickreword_stop();
    void call_clickreword_click();
    void _ad_disp_ok(platform::Event&) {}
    void _ad_disp_ng(platform::Event&) {}

    // Lifecycle listeners.
    void _onActivate(platform::Event& e);
    void _onDeactivateHandler(platform::Event& e);
    void _exitHandler(platform::Event& e);

    // The scenes that take the back key, by class, and the call that hands it to a started scene of
    // that class (the title, selection, play and house-view scenes; filled by the start-up).
    struct BackKeyRoute {
        SceneClass sceneClass;
        std::function<void(platform::MovieClip& scene)> keyDown;
    };
    std::vector<BackKeyRoute> backKeyRoutes;

    // The attribution service's callback: writes the non-identifying fields of the record to the
    // debug log (never the tracker token or the advertising id). Returns the line's JSON text.
    static std::string attributionCallbackDelegate(const AttributionRecord& attribution);

  private:
    void startUp(Setup setup);
    // The start-up's check that every service exists.
    Services checkServices();
    void listen();
    void unlisten();

    // Set by the start-up's last step, once every service exists.
    std::unique_ptr<Services> services_;
    int _soundNg = 0;
    int _pushNg = 0;
    // The lifecycle and key listeners, detached with this object.
    std::vector<platform::Subscription> lifecycle_;
};
