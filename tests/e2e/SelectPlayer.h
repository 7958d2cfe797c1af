#pragma once
// A player on the title, the stage selection screen and the house view, working from the screen:
// the title's start, the boxes `btn_<w>_<s>` on the panels `itiran_<k>` (the padlock `kagi_mc` of a
// locked one), the page buttons, the header's key counts, the house-view button with the clear
// count, the stage, unlock and no-key pop-ups with their buttons, the rating pop-up and the about-us
// panel that the screen offers, and the house view's markers and back button.
#include <string>

#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "e2e/Player.h"
#include "e2e/StagePlan.h"
#include "menus/HaitiAnime.h"
#include "menus/HakoMC.h"
#include "menus/HirakuHako.h"
#include "menus/KaihoPop.h"
#include "menus/NotEnoughKeyPop.h"
#include "menus/ReviewPop.h"
#include "menus/SelectScene.h"
#include "menus/StagePop.h"
#include "menus/TitleScene.h"
#include "menus/ViewScene.h"
#include "platform/display/Bitmap.h"
#include "play/GameScene.h"

namespace e2e {

class SelectPlayer {
  public:
    // How a stage was opened from its box.
    enum class Opened { None, Played, UnlockedByKey, UnlockedByVideo };

    explicit SelectPlayer(Player& player) : p_(player) {}

    // From the title to the selection screen: a tap on the title (which also starts by itself after
    // a while).
    bool leaveTitle() {
        if (!p_.waitForScene<TitleScene>()) return false;
        auto start = [this]() -> Obj {
            return child(findNamed(p_.sceneAs<TitleScene>(), "_start_btn"), "_nakami");
        };
        if (!p_.tapWhenShown(start, 300, "the title's start button")) return false;
        return waitUntilReady();
    }

    // Waits until the selection screen takes taps: started, faded in, a placement animation played
    // out, and the offers answered (the rating pop-up with "not now", the about-us panel closed).
    bool waitUntilReady(int limit = 1200) {
        if (!p_.waitForScene<SelectScene>(limit)) return false;
        if (!p_.waitFor(
                [this] {
                    auto s = select();
                    return s && !s->_return_check() && s->clear_world == 0 &&
                           (!s->haiti_anim || s->haiti_anim->_is_stat() == 0);
                },
                limit, "the selection screen to settle"))
            return false;
        p_.steps(2);
        return answerOffers();
    }

    bool answerOffers() {
        auto s = select();
        if (auto review = s->review_pop; shown(review)) {
            auto anim = child(review, "_anim");
            if (!p_.tapWhenShown(
                    [&]() -> Obj { return frameOf(review) == 20 ? path(anim, "one_a/btn_sinai") : nullptr; },
                    120, "the rating pop-up's not-now button"))
                return false;
            if (!p_.tapWhenShown(
                    [&]() -> Obj {
                        return frameOf(anim) == lastFrameOf(anim) ? child(anim, "btn_ok") : nullptr;
                    },
                    240, "the rating pop-up's close button"))
                return false;
            if (!p_.waitFor([&] { return !shown(review); }, 120, "the rating pop-up to close")) return false;
            ++ratingsAnswered;
        }
        if (auto about = s->aboutusobj; shown(about)) {
            if (!p_.tap(child(about, "btn_yes"), "the about-us panel's button")) return false;
            p_.steps(2);
            if (shown(about)) return p_.fail("the about-us panel stays");
            ++aboutUsClosed;
        }
        return true;
    }

    // The header's count of keys of a kind ("×N").
    int keysShown(int kind) {
        const std::string t = textOf(child(child(select(), "headerMC"), "kagi_txt_" + std::to_string(kind)));
        const std::string times = "\u00d7";
        return t.rfind(times, 0) == 0 ? std::atoi(t.c_str() + times.size()) : -1;
    }
    // The house-view button's clear count (full-width digits before "/６０").
    int clearsShown() {
        const std::string t = textOf(child(child(select(), "view_btn"), "kansei_do"));
        int n = 0;
        // Full-width digits are three bytes, EF BC 90 to EF BC 99.
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto b = static_cast<unsigned char>(t[i + 2]);
            if (static_cast<unsigned char>(t[i]) != 0xEF || t[i + 1] != char(0xBC) || b < 0x90 || b > 0x99)
                break;
            n = n * 10 + (b - 0x90);
        }
        return n;
    }
    // Whether the stage's box shows its padlock (paging to its panel first).
    bool lockedShown(int world, int stage) {
        return showPanelOf(world, stage) && shown(child(box(world, stage), "kagi_mc"));
    }

    // Taps stage (world, stage) on its panel and answers the pop-up that opens: play in the stage
    // pop-up, yes in the unlock pop-up, or the video in the no-key pop-up (watched to its reward),
    // until the play scene comes.
    Opened openStage(int world, int stage) {
        const std::string where = "stage " + std::to_string(world) + "_" + std::to_string(stage);
        if (!showPanelOf(world, stage)) return Opened::None;
        const bool locked = lockedShown(world, stage);
        const int kind = stageInfo(world, stage).unlockKind;
        const int keys = keysShown(kind);
        if (!p_.tap(child(box(world, stage), "hako_mc"), where + "'s box")) return Opened::None;
        auto s = select();
        Opened how = Opened::Played;
        if (!locked) {
            if (!answer(s->stage_pop, 48, where + ": the stage pop-up's play button")) return Opened::None;
        } else if (keys > 0) {
            how = Opened::UnlockedByKey;
            if (!answer(s->kaiho_pop, 33, where + ": the unlock pop-up's yes button")) return Opened::None;
        } else {
            how = Opened::UnlockedByVideo;
            // The offer is made on the pop-up's frame 29; the video plays to its end and is closed.
            const int watched = p_.videosWatched;
            if (!answer(s->notenoughkey_pop, 33, where + ": the no-key pop-up's video button"))
                return Opened::None;
            if (!p_.waitFor([&] { return p_.videosWatched > watched || p_.sceneIs<GameScene>(); }, 900,
                            where + ": the key video"))
                return Opened::None;
        }
        if (!p_.waitFor([&] { return p_.sceneIs<GameScene>(); }, 900, where + ": the play scene"))
            return Opened::None;
        return how;
    }

    // To the house view and, once it has opened, the finished objects it shows.
    bool openHouse() {
        if (!p_.tap(child(select(), "view_btn"), "the house-view button")) return false;
        if (!p_.waitForScene<ViewScene>()) return false;
        return p_.waitFor(
            [this] {
                auto v = p_.sceneAs<ViewScene>();
                return v && (!v->fade_pop || v->fade_pop->_is_stat() == 0) && v->in_flg == 0 &&
                       v->move_stop == 0;
            },
            900, "the house view to open");
    }
    // The markers of the house view that show their stage's finished object.
    int finishedObjectsShown() {
        auto v = p_.sceneAs<ViewScene>();
        auto& cache = *p_.session().main().bitmapDataMaster;
        int n = 0;
        for (int w = 1; w <= 12; ++w)
            for (int s = 1; s <= 5; ++s) {
                auto marker = findNamed(v, "mc_" + std::to_string(w) + "_" + std::to_string(s));
                auto hako = std::dynamic_pointer_cast<HirakuHako>(marker);
                if (!shown(marker) || !hako || !hako->hakoBmp) continue;
                if (hako->hakoBmp->bitmapData == cache.getHirakuAnimBmp(w, s, 3)) ++n;
            }
        return n;
    }
    bool leaveHouse() {
        auto v = p_.sceneAs<ViewScene>();
        if (!p_.tap(child(v, "back_btn"), "the house view's back button")) return false;
        return waitUntilReady();
    }

    // Pages with the next button until the stage's panel shows and its boxes have come in.
    bool showPanelOf(int world, int stage) {
        for (int i = 0; i < 3; ++i) {
            if (shown(box(world, stage))) break;
            if (!p_.tap(child(select(), "moveBtn_2"), "the next-panel button")) return false;
            ++panelSwitches;
            if (!p_.waitFor([this] { return select()->move_stat == SelectScene::MOVE_NONE; }, 120,
                            "the panel switch"))
                return false;
        }
        if (!shown(box(world, stage)))
            return p_.fail("the panel of stage " + std::to_string(world) + "_" + std::to_string(stage) +
                           " does not show");
        return true;
    }
    std::shared_ptr<SelectScene> select() { return p_.sceneAs<SelectScene>(); }
    Obj box(int world, int stage) {
        const int panel = SelectScene::pannelOf((world - 1) * 5 + stage);
        return child(child(select(), "itiran_" + std::to_string(panel)),
                     "btn_" + std::to_string(world) + "_" + std::to_string(stage));
    }

    int ratingsAnswered = 0;
    int aboutUsClosed = 0;
    int panelSwitches = 0;

  private:
    // Waits for the pop-up to rest on its answer frame with its yes button shown, and taps it.
    template <class Pop>
    bool answer(const std::shared_ptr<Pop>& pop, int restingFrame, const std::string& what) {
        Obj popObj = pop;
        auto yes = [&]() -> Obj {
            auto b = path(popObj, "s5/_btn");
            return frameOf(popObj) == restingFrame && shown(b) ? b : nullptr;
        };
        if (!popObj) return p_.fail(what + ": no pop-up opened");
        return p_.tapWhenShown(yes, 240, what);
    }

    Player& p_;
};

}  // namespace e2e
