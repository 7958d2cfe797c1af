#pragma once
// The play scene on the whole hub: opens a stage as the stage selection does and runs until the
// fade-in is over, then drives it with the pointer as a player would (press on a tray part, hold,
// carry it with moves, let go), watching which effects play in which frame.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "app/SoundMaster.h"
#include "platform/input/InputDispatcher.h"
#include "platform/media/SoundChannel.h"
#include "play/CatchParts.h"
#include "play/GameScene.h"
#include "save/MyFileObject.h"

class PlayFixture : public HubFixture {
  protected:
    // Effects whose starts are watched.
    static inline const std::vector<std::string> kWatched = {
        "SE_PATI",   "SE_OSENAI", "SE_BOIN",     "SE_KATI",   "SE_TUTI",
        "SE_BUTTON", "SE_SWICH",  "SE_KIRAKIRA", "SE_HANABI", "SE_CRACK"};

    // Launches (unless running), unlocks stage w_s, lets `prepare` change the record, opens the
    // stage in the play scene and runs until its fade-in has ended.
    void open(int w, int s, const std::function<void(platform::Value&)>& prepare = {}) {
        if (!main) {
            launch();
            dropSplash();
        }
        auto& data = main->so->data;
        if (data["clear_data"][std::size_t(w)][std::size_t(s)].toInt() == 100)
            data.at("clear_data").at(std::size_t(w)).set(std::size_t(s), 0);
        if (prepare) prepare(data);
        main->NEXT_WORLD = w;
        main->NEXT_STAGE = s;
        controller().toScene(SceneClass::of<GameScene>());
        untilPlaying();
    }
    // Runs frames until a play scene has started and its fade has ended.
    void untilPlaying(int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            step();
            auto s = scene();
            if (s && s->_start_end == 1 && (!s->fade_pop || s->fade_pop->_is_stat() == 0)) return;
        }
        FAIL() << "the play scene did not come up";
    }
    std::shared_ptr<GameScene> scene() {
        return std::dynamic_pointer_cast<GameScene>(controller().getStartScene());
    }
    GameScene& game() { return *scene(); }

    // One frame, watching the effects.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            noteSounds();
        }
    }
    void noteSounds() {
        if (!main || !main->soundMaster) return;
        for (const auto& id : kWatched) {
            auto se = main->soundMaster->sm->getSE(id);
            const std::uint64_t ch = se && se->channel() ? se->channel()->id() : 0;
            auto& last = channels_[id];
            if (ch && ch != last) {
                played.push_back(id);
                playedAt.emplace_back(id, probe ? probe() : 0);
            }
            last = ch;
        }
    }
    int playedCount(const std::string& id) const { return int(std::count(played.begin(), played.end(), id)); }

    // Pointer events, delivered at once (then the effects are noted).
    void press(platform::Point p) {
        rt->input().pointerDown(p.x, p.y);
        noteSounds();
    }
    void moveTo(platform::Point p) {
        rt->input().pointerMove(p.x, p.y);
        noteSounds();
    }
    void release(platform::Point p) {
        rt->input().pointerUp(p.x, p.y);
        noteSounds();
    }

    // Presses on tray part p and holds until it is picked up (300 ms); returns the part in hand.
    CatchParts& pickUp(int p) {
        press(game().trayPosition(p));
        for (int i = 0; i < 12 && game().touch_catch == GameScene::kNoCatch; ++i) step();
        EXPECT_NE(game().touch_catch, GameScene::kNoCatch) << "part " << p << " was not picked up";
        return held();
    }
    CatchParts& held() { return *game().catch_parts.at(std::size_t(game().touch_catch)); }
    // The dragged part that holds or carries part p.
    CatchParts& partFor(int p) {
        for (const auto& c : game().catch_parts)
            if (c->stat != CatchParts::kIdle && c->_my_no() == p) return *c;
        ADD_FAILURE() << "part " << p << " is neither held nor flying";
        return *game().catch_parts.front();
    }
    // Moves the finger so that the part in hand comes within 10 px of `target`, one frame per move.
    void carryTo(platform::Point target) {
        auto& c = held();
        const double lift = game().catch_h_harf;
        for (int i = 0; i < 60 && (std::abs(c.x - target.x) > 10 || std::abs(c.y - target.y) > 10); ++i) {
            moveTo({target.x, target.y + lift});
            step();
        }
    }
    // Carries part p to `target` and lets go there.
    void dropPart(int p, platform::Point target) {
        pickUp(p);
        carryTo(target);
        release({target.x, target.y + game().catch_h_harf});
    }
    // Frames until no part is held or flying.
    int settle(int limit = 80) {
        for (int n = 0; n < limit; ++n) {
            bool busy = false;
            for (const auto& c : game().catch_parts) busy = busy || c->stat != CatchParts::kIdle;
            if (!busy) return n;
            step();
        }
        return -1;
    }
    // Places part p into slot k and waits for it to land.
    void place(int p, int k) {
        dropPart(p, game().slotPosition(k));
        settle();
    }

    // The stored save: the record as the store's next launch would read it.
    platform::Value storedRecord() {
        launch();
        return main->so->data;
    }

    std::vector<std::string> played;
    // Each effect started with the value of `probe` at that moment (a clip's frame, say).
    std::vector<std::pair<std::string, int>> playedAt;
    std::function<int()> probe;

  private:
    std::map<std::string, std::uint64_t> channels_;  // the last channel seen per effect
};
