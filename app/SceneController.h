#pragma once
// The one way from one scene to the next. Keeps the registry of scene classes, changes the current
// scene behind the curtain (Loading), builds the new scene at the curtain's swap frame and starts it
// only once the frame rate has held up after the change (the frame-rate gate: at least
// int(fps x window) x share frames counted within the window, else the count starts again). Forwards
// the application's suspension and resumption to the started scene. Can park up to two scenes and
// return to them.
//
// Misuse throws SceneControllerError with the message the game has always shown; an unregistered
// class is refused at the request, before anything changes, so the current scene goes on running.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/IFScene.h"
#include "app/SceneClass.h"
#include "app/SceneControllerError.h"
#include "platform/display/Event.h"
#include "platform/display/MovieClip.h"

class Main;
class AdManager;
class Loading;
class MySqlLite;
namespace platform {
class TextField;
}

class SceneController : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "SceneController";
    // "★ERROR:" + class name + "はシーンコントローラーに登録されていません！！"
    static std::string notRegisteredMessage(const std::string& className);
    static const std::string kAddSceneTwiceMessage;  // "★ERROR:addSceneは二回まで！！！"

    SceneController(Main& main, std::shared_ptr<AdManager> adManager);
    ~SceneController() override;
    std::string className() const override { return kClassName; }

    void set_scene_change_dispose(bool flag);
    void push_display() {}
    void set_debug_on(double x, double y);
    void set_fps_ok_per(int percent = 80);
    void set_fps_ok_sec(double seconds = 0.5);
    void onetime_set_fps_ok_per(int percent = 80);
    void onetime_set_fps_ok_sec(double seconds = 0.5);
    bool showInterAD_NOW();
    void _interMovieEndFunction(bool ok);
    void registScence(const SceneClass& sceneClass);
    bool isRegistered(const SceneClass& sceneClass) const;

    // The current class and scene once started; none while a change is under way.
    SceneClass getStartClass() const;
    std::shared_ptr<platform::MovieClip> getStartScene() const;
    SceneClass getBeforeClass() const;
    SceneClass getTaikiClass() const { return taikiClass; }
    std::shared_ptr<platform::MovieClip> getTaikiScene() const { return taikiScene; }
    SceneClass getTaikiAndTaikiClass() const { return taikiClass2; }
    std::shared_ptr<platform::MovieClip> getTaikiAndTaikiScene() const { return taikiScene2; }

    void toTaikiAndTaikiFukki(bool showAd = true);
    void toTaikiFukki(bool showAd = true);
    void addScene(const SceneClass& sceneClass, bool showAd = true);
    void showInterAD() { showInterMovie_FLG = true; }
    void checkInterMovie();
    void toScene(const SceneClass& sceneClass, bool showAd = true);
    std::shared_ptr<platform::DisplayObject> getParentScene(
        const std::shared_ptr<platform::DisplayObject>& object) const;
    void _chudan();
    void _active();
    void blackObiDisplay();

    // State (public, as the rest of the game reads it).
    // The document object, whose start-up makes the controller.
    Main& main;
    std::shared_ptr<AdManager> adManager;
    std::vector<SceneClass> sceneArr;
    SceneClass targetClass;
    std::shared_ptr<platform::MovieClip> targetScene;
    SceneClass beforeClass;
    std::shared_ptr<platform::MovieClip> beforeScene;
    SceneClass taikiClass;
    std::shared_ptr<platform::MovieClip> taikiScene;
    SceneClass taikiClass2;
    std::shared_ptr<platform::MovieClip> taikiScene2;
    std::shared_ptr<platform::MovieClip> chudanScene;
    bool is_start = false;
    int changeDiv = 0;  // 0 plain change, 1 park and add, 2 return to a parked scene
    std::shared_ptr<Loading> loading;
    int fpsCnt = 0;
    int fpsCheckTime = 0;
    double def_fps_ok_per = 0.8;
    double def_fps_ok_sec = 0.5;
    double onetime_fps_ok_per = 0;
    double onetime_fps_ok_sec = 0;
    double use_fps_ok_per = 0;
    double use_fps_ok_sec = 0;
    int firstLoadFlg = 0;
    bool interAD_display = true;
    int pushCnt = 0;
    bool showInterMovie_FLG = false;
    bool autoDelFlg = false;
    bool disposeFlg = false;
    bool debug = false;
    std::shared_ptr<MySqlLite> so_sql;  // the SQL save store; never one in this game
    std::shared_ptr<platform::MovieClip> blackMC1, blackMC2;
    int blackMCAddFlg = 0;
    int blackTest = 0;

  private:
    void sceneChange();
    void fpsCheck(platform::Event& event);
    void deleteBeforeScene();
    // Lets go of what the scenes gone left behind that the next one does not show (the pictures of
    // stages other than the one to play, made again when next needed).
    void releaseLeftBehind();
    void buildTargetScene();
    void deleteIFScene(const std::shared_ptr<platform::MovieClip>& scene);
    void deleteDisplayObject(const std::shared_ptr<platform::DisplayObject>& object, int depth);
    void cm_disp_check_jizen();
    bool cm_disp_check() const { return false; }
    void countSceneChange(bool showAd);
    // The current scene (if any) becomes the one left, and gets _remove.
    void leaveCurrentScene();
    // The ad manager's scene-change count, last-ad time and idle count start again.
    void resetAdCounts();
    void requireRegistered(const SceneClass& sceneClass) const;
    void raiseDebugMonitor();

    // The frame-rate gate's per-frame check while a change is under way.
    platform::Subscription gate_;
    std::shared_ptr<platform::TextField> debugMonitor_;
    bool debugAdded_ = false;
};

// The scene interface of a scene instance (null when it has none).
IFScene* asIFScene(const std::shared_ptr<platform::MovieClip>& scene);
