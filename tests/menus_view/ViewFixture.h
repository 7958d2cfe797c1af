#pragma once
// The house view on the whole hub: a launch whose save record holds the stage states a test
// chooses, the splash dropped, and the change to the house view requested directly. Helpers step
// frames and drive taps, touches and the back key the way a phone delivers them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FadePop.h"
#include "app/HubFixture.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/SoundMaster.h"
#include "menus/HirakuHako.h"
#include "menus/MyMultiDraggable.h"
#include "menus/ViewScene.h"
#include "platform/backend/TouchInput.h"
#include "platform/display/Stage.h"
#include "save/MyFileObject.h"

namespace view {

class ViewFixture : public HubFixture {
  protected:
    using State = std::function<int(int w, int s)>;

    static int allLocked(int, int) { return 100; }
    static int allCleared(int, int) { return 3; }

    // Launches with every stage in the state `state` gives, then opens the house view and runs until
    // it has started.
    void openHouse(const State& state = allCleared, int screenW = 0, int screenH = 0) {
        touches_.reset();  // it belongs to the runtime of the launch before
        launch("android", 30, screenW, screenH);
        dropSplash();
        auto& data = main->so->data;
        for (int w = 1; w <= 12; ++w)
            for (int s = 1; s <= 5; ++s)
                data.at("clear_data").at(std::size_t(w)).set(std::size_t(s), state(w, s));
        main->so->flush();
        played.clear();
        channels_.clear();
        frameNo = 0;
        controller().toScene(SceneClass::of<ViewScene>(), false);
        for (int i = 0; i < 400 && !scene(); ++i) frames(1);
        ASSERT_NE(scene(), nullptr);
    }

    std::shared_ptr<ViewScene> scene() {
        return std::dynamic_pointer_cast<ViewScene>(controller().getStartScene());
    }
    platform::MovieClip& house() { return *scene()->houseClip(); }
    MyMultiDraggable& widget() { return *scene()->multiDraggable; }

    // Frames that also note every effect started in them, with the house clip's frame at that time.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            ++frameNo;
            for (const auto& [id, se] : main->soundMaster->sm->seMap) {
                const void* ch = se ? se->channel().get() : nullptr;
                auto& last = channels_[id];
                if (ch && ch != last) played.push_back({id, frameNo, scene() ? house().currentFrame() : 0});
                last = ch;
            }
        }
    }
    struct Played {
        std::string id;
        int frame;       // frameNo when it started
        int houseFrame;  // the house clip's frame then
    };
    std::vector<Played> playedOf(const std::string& id) const {
        std::vector<Played> out;
        for (const auto& p : played)
            if (p.id == id) out.push_back(p);
        return out;
    }

    // Runs until the house rests open (the widget started), at most `limit` frames; the frames run.
    int untilOpen(int limit = 400) {
        int n = 0;
        while (n < limit && !(house().currentFrame() == 27 && widget().isStarted())) {
            step(1);
            ++n;
        }
        return n;
    }

    // The primary finger: touch points and the pointer events it drives.
    void down(double x, double y) {
        touches().touch(platform::TouchInput::Phase::Begin, 0, x, y, true, true);
    }
    void moveTo(double x, double y) {
        touches().touch(platform::TouchInput::Phase::Move, 0, x, y, true, true);
    }
    void up(double x, double y) { touches().touch(platform::TouchInput::Phase::End, 0, x, y, true, true); }
    // A second finger (drives no pointer).
    void touch2(platform::TouchInput::Phase phase, double x, double y) {
        touches().touch(phase, 1, x, y, false, false);
    }
    // A press and release at (x, y) with `heldMs` of clock between them, delivered in one frame each.
    // The release comes in the next frame, its play_loop seeing exactly `heldMs` since the press.
    void tapAt(double x, double y, int heldMs = 0) {
        down(x, y);
        step(1);
        if (heldMs > 0) {
            const auto next = static_cast<long long>(stepper->exactNow() + stepper->frameInterval());
            stepper->jump(double(heldMs - (next - static_cast<long long>(scene()->touch_time))));
        }
        up(x, y);
        step(1);
    }
    void backKey() {
        rt->queueBackKey();
        step(1);
    }
    // The stage point of a marker's image centre.
    platform::Point markerPoint(int w, int s) {
        auto mc = scene()->marker(w, s);
        auto b = mc->getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    // The positions of the publisher events ("Behavior", position, "click") sent so far.
    std::vector<std::string> behaviorClicks() {
        std::vector<std::string> out;
        for (const auto& c : calls(VorlinAdvert::EXTENSION_ID))
            if (c.name == "vorlinEventLog" && c.args.size() >= 3 && c.args[0].toString() == "Behavior" &&
                c.args[1].toString() == "click")
                out.push_back(c.args[2].toString());
        return out;
    }

    int frameNo = 0;
    std::vector<Played> played;

  private:
    std::map<std::string, const void*> channels_;
    platform::TouchInput& touches() {
        if (!touches_) touches_ = std::make_unique<platform::TouchInput>(*rt);
        return *touches_;
    }
    std::unique_ptr<platform::TouchInput> touches_;
};

}  // namespace view
