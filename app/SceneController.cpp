/*
 * Runs a scene change as a sequence spread over frames. A request (toScene, addScene or a return)
 * sets changeDiv and the target, then sceneChange starts the curtain and subscribes fpsCheck. That
 * check swaps the scenes at the curtain's swap frame, then holds the new one until the frame rate
 * is good and no ad is showing, and only then starts it. The scenes on their way out wait in
 * beforeScene and the taiki slots, which deleteBeforeScene empties, so a request must take the
 * scene it returns to out of those slots first.
 */
#include "app/SceneController.h"

#include <cmath>

#include "ads/AdManager.h"
#include "ads/InterAdMC.h"
#include "ads/VideoRewardsPlus.h"
#include "app/Loading.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "app/StageBuilder.h"
#include "bridges/MyTweet.h"
#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/EventType.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"

namespace {

// Without a runtime the time stays 0, so no time ever seems to pass for the gate.
int clockMs() {
    auto* rt = platform::Runtime::current();
    return rt ? rt->getTimer() : 0;
}

}  // namespace

const std::string SceneController::kAddSceneTwiceMessage = "★ERROR:addSceneは二回まで！！！";

std::string SceneController::notRegisteredMessage(const std::string& className) {
    return "★ERROR:" + className + "はシーンコントローラーに登録されていません！！";
}

// A null scene gives null too, so callers need only the one check on the result.
IFScene* asIFScene(const std::shared_ptr<platform::MovieClip>& scene) {
    return dynamic_cast<IFScene*>(scene.get());
}

SceneController::SceneController(Main& main_, std::shared_ptr<AdManager> adManager_)
    : main(main_), adManager(std::move(adManager_)) {
    if (main.library) loading = main.library->createAs<Loading>("Loading");
    // From here on loading is never null, which the rest of the class relies on.
    if (!loading) {
        platform::log("SceneController: the curtain Loading is missing from the library");
        loading = std::make_shared<Loading>();
        loading->finishInstantiation();
    }
    if (auto in = loading->_in()) in->gotoAndStop(1);
    // The SQL save store would be taken here when the document's store were one; it never is.
    if (debug) set_debug_on(0, 0);
    blackObiDisplay();
}

SceneController::~SceneController() = default;

void SceneController::set_scene_change_dispose(bool flag) {
    disposeFlg = flag;
}

void SceneController::set_debug_on(double x, double y) {
    debug = true;
    // The monitor is made once; a later call turns debug on again but does not move it.
    if (debugAdded_) return;
    debugAdded_ = true;
    debugMonitor_ = std::make_shared<platform::TextField>();
    debugMonitor_->name = "debugMonitor";
    debugMonitor_->x = x;
    debugMonitor_->y = y;
    debugMonitor_->boxWidth = 240;
    debugMonitor_->boxHeight = 30;
    debugMonitor_->defaultTextFormat.size = 18;
    debugMonitor_->defaultTextFormat.color = 0xFF00FF;
    debugMonitor_->mouseEnabled = false;
    auto last = std::make_shared<std::pair<int, int>>(clockMs(), 0);  // second start, frames in it
    // Bound weakly, because a listener holding its own text field strongly would keep it alive for
    // good.
    debugMonitor_->addEventListener(
        platform::events::ENTER_FRAME,
        platform::bindWeak(debugMonitor_, [last](platform::TextField& monitor, platform::Event&) {
            ++last->second;
            int now = clockMs();
            if (now - last->first >= 1000) {
                // Dividing by the real elapsed time corrects for a late frame: 45 frames in 1500
                // ms show as 30.
                monitor.setText("FPS " + std::to_string(last->second * 1000 / (now - last->first)));
                last->first = now;
                last->second = 0;
            }
        }));
    main.addChild(debugMonitor_);
}

void SceneController::set_fps_ok_per(int percent) {
    def_fps_ok_per = percent / 100.0;
}
void SceneController::set_fps_ok_sec(double seconds) {
    def_fps_ok_sec = seconds;
}
// Applies to the next sceneChange in place of the default, and is cleared once a scene has
// started. Zero means not set.
void SceneController::onetime_set_fps_ok_per(int percent) {
    onetime_fps_ok_per = percent / 100.0;
}
void SceneController::onetime_set_fps_ok_sec(double seconds) {
    onetime_fps_ok_sec = seconds;
}

// Tries the video first when useInterMovieFlg is 1, and falls back to interAdMC when the video
// does not start. Returns whether either started; the start callback is told true for a video and
// false otherwise.
bool SceneController::showInterAD_NOW() {
    if (!adManager) return false;
    auto startCallback = [this](bool isMovie) {
        if (adManager->callMovieInterFunctionStart) adManager->callMovieInterFunctionStart(isMovie);
    };
    if (adManager->useInterMovieFlg == 1) {
        bool started = main.services().videoRewards.playAd_Inter(
            "ad_inter",
            platform::bindWeak(sharedAs<SceneController>(), &SceneController::_interMovieEndFunction));
        if (started) {
            // Reset at the start and again when the video ends, so the time spent watching does
            // not count towards the next ad.
            resetAdCounts();
            startCallback(true);
            return true;
        }
    }
    if (adManager->interAdMC && adManager->interAdMC->_start()) {
        startCallback(false);
        return true;
    }
    return false;
}

// Needs a non-null adManager, which both callers check first.
void SceneController::resetAdCounts() {
    adManager->kirikaeCntNow = 0;
    adManager->lastCMTime = AdManager::epochSeconds();
    adManager->houchiFPSCntNow = 0;
}

void SceneController::_interMovieEndFunction(bool) {
    if (!adManager) return;
    resetAdCounts();
    if (adManager->callMovieInterFunctionEnd) adManager->callMovieInterFunctionEnd();
}

void SceneController::registScence(const SceneClass& sceneClass) {
    sceneArr.push_back(sceneClass);
}

bool SceneController::isRegistered(const SceneClass& sceneClass) const {
    // Classes compare by name alone, so without this test an empty class would match an empty
    // entry.
    if (sceneClass.empty()) return false;
    for (const auto& c : sceneArr)
        if (c == sceneClass) return true;
    return false;
}

void SceneController::requireRegistered(const SceneClass& sceneClass) const {
    if (!isRegistered(sceneClass)) throw SceneControllerError(notRegisteredMessage(sceneClass.name()));
}

SceneClass SceneController::getStartClass() const {
    return is_start ? targetClass : SceneClass();
}

std::shared_ptr<platform::MovieClip> SceneController::getStartScene() const {
    return is_start ? targetScene : nullptr;
}

// A parked class takes precedence over the one last left.
SceneClass SceneController::getBeforeClass() const {
    return taikiClass ? taikiClass : beforeClass;
}

// Leaves targetScene set, for the caller to replace. When a toScene is followed by another request
// before its swap, targetScene is null and this does nothing, so beforeScene goes on holding the
// scene still to be deleted.
void SceneController::leaveCurrentScene() {
    if (!targetScene) return;
    beforeClass = targetClass;
    beforeScene = targetScene;
    if (auto* s = asIFScene(beforeScene)) s->_remove();
}

// Must run before the caller replaces targetScene: a change with no current scene, such as the
// first, is not counted.
void SceneController::countSceneChange(bool showAd) {
    if (targetScene && showAd && adManager && adManager->interAdMC &&
        adManager->interAdMC->getSceneChangeOn())
        adManager->interAdMC->interAdCntAdd();
}

// Returns to the scene parked first. With A and then B parked under C, taikiScene2 is A and
// taikiScene is B: A becomes the target, while C and B are deleted at the swap.
void SceneController::toTaikiAndTaikiFukki(bool showAd) {
    if (!taikiScene2) {
        platform::log("SceneController: a return past a parked scene needs two parked scenes; refused");
        return;
    }
    changeDiv = 2;
    interAD_display = showAd;
    countSceneChange(showAd);
    leaveCurrentScene();
    // The most recently parked scene is passed over: it stays parked until the swap drops it.
    if (auto* s = asIFScene(taikiScene)) s->_remove();
    targetClass = taikiClass2;
    targetScene = taikiScene2;
    // Emptied because the swap deletes whatever the slots hold, which would include the scene
    // being returned to.
    taikiClass2 = SceneClass();
    taikiScene2 = nullptr;
    sceneChange();
}

void SceneController::toTaikiFukki(bool showAd) {
    if (!taikiScene) {
        platform::log("SceneController: a return needs a parked scene; refused");
        return;
    }
    changeDiv = 2;
    interAD_display = showAd;
    countSceneChange(showAd);
    leaveCurrentScene();
    targetClass = taikiClass;
    targetScene = taikiScene;
    // Moves the older parked scene down over the one being returned to, which takes the latter out
    // of reach of the deletion at the swap.
    taikiClass = taikiClass2;
    taikiScene = taikiScene2;
    taikiClass2 = SceneClass();
    taikiScene2 = nullptr;
    sceneChange();
}

void SceneController::addScene(const SceneClass& sceneClass, bool showAd) {
    // Both refusals come before any state changes, so a caller that catches the error still has
    // its scene running.
    if (taikiScene && taikiScene2) throw SceneControllerError(kAddSceneTwiceMessage);
    requireRegistered(sceneClass);
    changeDiv = 1;
    interAD_display = showAd;
    countSceneChange(showAd);
    // The older scene moves up before taikiScene is overwritten. With A parked and B current,
    // adding C leaves A in taikiScene2 and B in taikiScene.
    if (taikiScene) {
        taikiClass2 = taikiClass;
        taikiScene2 = taikiScene;
    }
    if (targetScene) {
        taikiClass = targetClass;
        taikiScene = targetScene;
        // A parked scene gets _taiki instead of _remove, as it will be returned to.
        if (auto* s = asIFScene(taikiScene)) s->_taiki();
    }
    targetClass = sceneClass;
    targetScene = nullptr;
    sceneChange();
}

void SceneController::checkInterMovie() {
    if (adManager && adManager->callMovieInterFunctionCheck) adManager->callMovieInterFunctionCheck();
}

// Reloads the ad slot ahead of time when more than dispSec seconds have passed since the last ad
// or the change count has reached its maximum. Not needed when videos are used instead.
void SceneController::cm_disp_check_jizen() {
    if (!adManager || !adManager->interAdMC || !adManager->interAdMC->getSceneChangeOn()) return;
    if (adManager->useInterMovieFlg == 1) return;
    if (AdManager::epochSeconds() - adManager->lastCMTime > adManager->dispSec ||
        adManager->kirikaeCntNow >= adManager->kirikaeCntMax)
        adManager->interAdMC->reloadSlot();
}

void SceneController::toScene(const SceneClass& sceneClass, bool showAd) {
    requireRegistered(sceneClass);
    changeDiv = 0;
    interAD_display = showAd;
    countSceneChange(showAd);
    if (showAd) cm_disp_check_jizen();
    leaveCurrentScene();
    // Parked scenes are told now that they are going, but get _delete only at the swap, behind the
    // curtain.
    if (auto* s = asIFScene(taikiScene)) s->_remove();
    if (auto* s = asIFScene(taikiScene2)) s->_remove();
    targetClass = sceneClass;
    targetScene = nullptr;
    sceneChange();
}

void SceneController::sceneChange() {
    // From here until the start, getStartScene gives null and suspensions are not forwarded.
    is_start = false;
    if (adManager) {
        adManager->_stop_jishaZengamen();
        adManager->_stop_jishaWall();
        adManager->_stop_interAdMC();
    }
    fpsCheckTime = clockMs();
    fpsCnt = 0;
    use_fps_ok_per = onetime_fps_ok_per > 0 ? onetime_fps_ok_per : def_fps_ok_per;
    use_fps_ok_sec = onetime_fps_ok_sec > 0 ? onetime_fps_ok_sec : def_fps_ok_sec;
    // A request made during a change keeps the running subscription; a second one would count
    // every frame twice and let the gate pass at half the rate.
    if (!gate_.active())
        gate_ = subscribe(platform::events::ENTER_FRAME,
                          platform::bindWeak(sharedAs<SceneController>(), &SceneController::fpsCheck));
    main.addChild(loading);
    loading->gotoAndPlay(2);
    if (auto& sm = main.services().soundMaster.sm) sm->no_play_del_all();
}

// Runs once a frame from the request to the start: waits for the curtain, swaps the scenes, then
// measures the frame rate and starts the scene when it holds.
void SceneController::fpsCheck(platform::Event&) {
    // Frames while suspended are not counted but the clock runs on, so a long suspension overruns
    // the window and the measurement starts afresh.
    if (main.chudanFlg == 1) return;
    ++fpsCnt;
    if (loading->currentFrame() < Loading::kSwapFrame) {
        // The curtain closes: the class to build may load its artwork ahead.
        if (changeDiv != 2) targetClass.prepareAhead();
        return;
    }
    // Only the exact swap frame triggers the swap, so the curtain must not skip over it.
    const bool built = loading->currentFrame() == Loading::kSwapFrame;
    if (built) {
        // The old scenes go before the new one is built, so the controller does not hold both at
        // once.
        deleteBeforeScene();
        releaseLeftBehind();
        buildTargetScene();
        // The SQL store would back up its database here; the game has none.
        main.addChild(loading);
        blackObiDisplay();
        loading->gotoAndStop(Loading::kHoldFrame);
        if (adManager && adManager->_is_disp_interAdMC()) main.addChild(adManager->interAdMC);
        raiseDebugMonitor();
    }
    // A frame in which the built scene goes on waiting for its start.
    auto waiting = [&] {
        if (built) return;
        if (auto* s = asIFScene(targetScene)) s->_junbi();
    };
    // At 60 fps with a window of 0.5 s and a share of 0.8, this is trunc(30) * 0.8 = 24 frames.
    double needed = std::trunc(main.fps * use_fps_ok_sec) * use_fps_ok_per;
    if (fpsCnt < needed) return waiting();
    // In that example the 24 frames must have come within 500 ms. If they took 700 ms, the other
    // branch sets the count and the clock back and the scene waits for another try.
    if (clockMs() - fpsCheckTime <= 1000 * use_fps_ok_sec) {
        // Waiting for an ad leaves the counters running; once the window is overrun they restart,
        // so the scene still starts on a recent measurement.
        if (adManager && adManager->_is_disp_interAdMC()) {
            loading->gotoAndStop(Loading::kHoldFrame);
            return waiting();
        }
        if (main.services().videoRewards.isVideoPlaying()) {
            loading->gotoAndStop(Loading::kHoldFrame);
            return waiting();
        }
        if (cm_disp_check()) return waiting();
        loading->play();
        // Ends the subscription and sets is_start before calling the scene, because its _start may
        // ask for another change at once. Done afterwards, this would cancel the new change's gate
        // and mark it as started.
        gate_.reset();
        if (auto in = loading->_in()) in->gotoAndStop(1);
        is_start = true;
        if (auto* s = asIFScene(targetScene)) {
            if (changeDiv == 2)
                s->_fukki();
            else
                s->_start();
        }
        onetime_fps_ok_per = 0;
        onetime_fps_ok_sec = 0;
    } else {
        fpsCnt = 0;
        fpsCheckTime = clockMs();
        waiting();
    }
}

// Listeners are removed in every case, but the scene's children are taken apart only with
// autoDelFlg, which is off by default.
void SceneController::deleteIFScene(const std::shared_ptr<platform::MovieClip>& scene) {
    if (!scene) return;
    main.services().myClickManager.removeEventListenerAll(scene);
    if (autoDelFlg) {
        scene->stop();
        deleteDisplayObject(scene, 0);
    }
}

// Empties a container from its last child down, going into each child first. The limits of 500
// children per container and 32 levels keep the work bounded.
void SceneController::deleteDisplayObject(const std::shared_ptr<platform::DisplayObject>& object, int depth) {
    auto container = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(object);
    if (!container) return;
    int rounds = 0;
    while (container->numChildren() > 0) {
        if (++rounds > 500) {
            platform::log("SceneController: more than 500 children to delete; the rest are left");
            return;
        }
        auto child = container->getChildAt(container->numChildren() - 1);
        // Deleting goes on whatever one object does.
        platform::guarded("SceneController: deleting a child", [&] {
            if (auto clip = std::dynamic_pointer_cast<platform::MovieClip>(child)) clip->stop();
            if (auto bitmap = std::dynamic_pointer_cast<platform::Bitmap>(child)) {
                // Without disposeFlg only this bitmap's reference is dropped, and data held
                // elsewhere stays usable.
                if (disposeFlg && bitmap->bitmapData) bitmap->bitmapData->dispose();
                bitmap->bitmapData = nullptr;
            }
            if (depth < 32) deleteDisplayObject(child, depth + 1);
        });
        // Stands outside the guard, so a child whose deletion failed is still removed and the loop
        // moves on.
        container->removeChild(child);
    }
}

void SceneController::deleteBeforeScene() {
    // Takes the member by reference so that it can clear it. _delete comes first, while the scene
    // still has its children and its place on the display.
    auto drop = [this](std::shared_ptr<platform::MovieClip>& scene) {
        if (!scene) return;
        if (auto* s = asIFScene(scene)) s->_delete();
        deleteIFScene(scene);
        scene->removeFromParent();
        scene = nullptr;
    };
    if (changeDiv == 1) {
        // Park and add: the parked scene only leaves the display.
        if (taikiScene) taikiScene->removeFromParent();
        return;
    }
    // A plain change drops every parked scene; a return drops the one still parked after it.
    drop(beforeScene);
    drop(taikiScene);
    drop(taikiScene2);
    taikiClass = SceneClass();
    taikiClass2 = SceneClass();
}

void SceneController::releaseLeftBehind() {
    // A parked scene stays as it is, to come back to.
    if (changeDiv == 1 || !main.library) return;
    StageBuilder::of(*main.library).releasePictures({main.NEXT_WORLD, main.NEXT_STAGE});
}

void SceneController::buildTargetScene() {
    // A returning scene already exists, so it is only put back on the display.
    if (changeDiv == 2) {
        if (targetScene) main.addChild(targetScene);
        blackObiDisplay();
        return;
    }
    if (!isRegistered(targetClass)) throw SceneControllerError(notRegisteredMessage(targetClass.name()));
    // Runs once, before the first scene is constructed, so main._start has finished by the time
    // its constructor runs.
    if (firstLoadFlg == 0) {
        firstLoadFlg = 1;
        if (adManager) adManager->ad_id = main.services().myTW.get_ad_id();
        main._start();
    }
    targetScene = targetClass.make();
    // A failed build leaves targetScene null; the gate still runs to its end, but no scene method
    // is called.
    if (targetScene)
        main.addChild(targetScene);
    else
        platform::log("SceneController: the scene " + targetClass.name() + " could not be built");
    blackObiDisplay();
}

// Searches from the object itself upwards for the class name of targetClass. During a change that
// is already the class being changed to, so objects of the scene on its way out find nothing
// unless the names match.
std::shared_ptr<platform::DisplayObject> SceneController::getParentScene(
    const std::shared_ptr<platform::DisplayObject>& object) const {
    for (auto o = object; o; o = o->parent()) {
        if (!targetClass.empty() && o->className() == targetClass.name() && isRegistered(targetClass))
            return o;
    }
    return nullptr;
}

void SceneController::_chudan() {
    if (!is_start || !targetScene) return;
    // Remembered before the call, so the scene is resumed even if its _chudan failed.
    chudanScene = targetScene;
    // A scene's failure while suspending must not stop the suspension.
    platform::guarded("SceneController: the scene's _chudan", [&] {
        if (auto* s = asIFScene(targetScene)) s->_chudan();
    });
}

void SceneController::_active() {
    // Only the scene that was suspended is resumed; one that has started since never saw the
    // suspension.
    if (!is_start || !targetScene || targetScene != chudanScene) return;
    // Likewise when resuming.
    platform::guarded("SceneController: the scene's _active", [&] {
        if (auto* s = asIFScene(targetScene)) s->_active();
    });
}

// Puts a black band above and below the stage when the display is at least 200 taller than its
// 960. The bands are made once, and added again on each call to bring them in front of a newly
// added scene.
void SceneController::blackObiDisplay() {
    if (Main::stageHeight != 960 || main.displaynHeight < 1160) return;
    if (blackMCAddFlg == 0) {
        blackMCAddFlg = 1;
        std::uint32_t color = blackTest == 1 ? 0xFFCCFF00 : 0xFF000000;
        auto band = [color] {
            auto clip = std::make_shared<platform::MovieClip>();
            clip->addChild(std::make_shared<platform::Bitmap>(
                std::make_shared<platform::BitmapData>(50, 50, false, color)));
            clip->scaleX = 640.0 / 50;
            clip->scaleY = 150.0 / 50;
            return clip;
        };
        blackMC1 = band();
        // The bands are 150 high after scaling, so this one covers -249 to -99 and the lower one
        // 1059 to 1209. Each reaches one unit into the strip of 100 left open beside the stage,
        // which avoids a gap at the edge.
        blackMC1->y = 0 - 100 - 150 + 1;
        blackMC2 = band();
        blackMC2->y = 960 + 100 - 1;
    }
    main.addChild(blackMC1);
    main.addChild(blackMC2);
}

// Called last in the swap, so that nothing added there covers the monitor.
void SceneController::raiseDebugMonitor() {
    if (debug && debugMonitor_) main.addChild(debugMonitor_);
}
