#pragma once
// A player on a running session: waits for what the screen shows, taps what it sees, and deals with
// the simulated SDK's full-screen ads as a player does (an interstitial is closed with its close
// button; a rewarded video is watched to its end and then closed). Every action reports failure
// as false with a description in problem().
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "e2e/GameSession.h"
#include "e2e/Screen.h"

namespace e2e {

class Player {
  public:
    explicit Player(GameSession& session) : s_(session) {}

    GameSession& session() { return s_; }
    const std::string& problem() const { return problem_; }
    bool fail(const std::string& what) {
        if (problem_.empty()) {
            problem_ = what;
            // TH_E2E_SHOTS=DIR keeps a picture of the screen at each failure.
            if (const char* dir = std::getenv("TH_E2E_SHOTS"))
                s_.screenshot(std::string(dir) + "/failure-" + std::to_string(s_.framesRun()) + ".png");
        }
        return false;
    }
    // A picture of the screen into TH_E2E_SHOTS, when that names a folder.
    void shot(const std::string& name) {
        if (const char* dir = std::getenv("TH_E2E_SHOTS"))
            s_.screenshot(std::string(dir) + "/" + name + ".png");
    }

    Obj stageRoot() { return s_.runtime().stagePtr(); }
    template <class T>
    std::shared_ptr<T> sceneAs() {
        return std::dynamic_pointer_cast<T>(s_.controller().getStartScene());
    }
    template <class T>
    bool sceneIs() {
        return s_.controller().getStartClass() == SceneClass::of<T>() && sceneAs<T>() != nullptr;
    }

    // One frame, then whatever the ad overlay asks of the player.
    void step() {
        s_.frame();
        answerAds();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Frames until `done` holds (checked before each frame); false after `limit` frames.
    bool waitFor(const std::function<bool()>& done, int limit, const std::string& what) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        if (done()) return true;
        return fail("waited " + std::to_string(limit) + " frames for " + what);
    }
    // Waits until scene T has started (the curtain and its gate passed).
    template <class T>
    bool waitForScene(int limit = 900) {
        return waitFor([this] { return sceneIs<T>(); }, limit, std::string("the scene ") + T::kClassName);
    }

    // Taps the middle of an object that is shown.
    bool tap(const Obj& o, const std::string& what) {
        if (!shown(o)) return fail(what + " is not on the screen");
        const auto at = centre(o);
        s_.tap(at.x, at.y);
        answerAds();
        return true;
    }
    // Waits until the object is shown, then taps it.
    bool tapWhenShown(const std::function<Obj()>& find, int limit, const std::string& what) {
        if (!waitFor([&] { return shown(find()); }, limit, what + " to show")) return false;
        return tap(find(), what);
    }

    // --- the simulated SDK's overlay ---
    Obj overlay() { return child(stageRoot(), "sdkOverlay"); }
    // Closes an interstitial that is up; closes a rewarded video once it has played to its end.
    void answerAds() {
        auto layer = overlay();
        if (!shown(layer)) return;
        if (auto close = findNamed(layer, "close"); shown(close)) {
            ++interstitialsClosed;
            const auto at = centre(close);
            s_.tap(at.x, at.y);
            return;
        }
        if (auto close = findNamed(layer, "videoClose"); shown(close)) {
            ++videosWatched;
            const auto at = centre(close);
            s_.tap(at.x, at.y);
        }
    }
    int interstitialsClosed = 0;
    int videosWatched = 0;

  private:
    GameSession& s_;
    std::string problem_;
};

}  // namespace e2e
