// The back and reset dialogs of the play scene: their frames, the texts by stage, state and
// language, the box image, and buttons that act only on the resting frame.
#include <functional>
#include <string>
#include <vector>

#include "PopsFixture.h"
#include "app/BitmapDataMaster.h"
#include "app/LanguageManager.h"
#include "platform/display/TextField.h"
#include "play/BackPop.h"
#include "play/ResetPop.h"

namespace {

using Strings = std::vector<std::string>;

// A missing field yields a marker text instead of a null access, so the failed comparison names
// the child it looked for.
std::string textOf(const platform::DisplayObjectContainer& holder, const std::string& name) {
    auto f = holder.getChildByNameAs<platform::TextField>(name);
    return f ? f->text() : "<missing " + name + ">";
}
// Looks at the child's own visible flag and not at its parents', and takes a missing child as not
// shown.
bool shown(const platform::DisplayObjectContainer& holder, const std::string& name) {
    auto c = holder.getChildByName(name);
    return c && c->visible;
}

class BackResetTest : public PopsFixture {
  protected:
    // put comes first so that the pop-up is on the stage and advances with the frames; _open then
    // goes to frame 2 at once. State 3 is a completed stage, so the default 2 gives the texts for
    // saving midway.
    std::shared_ptr<BackPop> openBack(int world = 1, int stage = 1, int state = 2,
                                      const std::string& parts = "3/7") {
        auto pop = put(BackPop::create(world, stage, state));
        pop->_open(parts);
        return pop;
    }
    // The card can be fetched straight after _open, at frame 2: it exists by then but stays hidden
    // until frame 8.
    platform::MovieClip& s3(BackPop& pop) { return *pop.getChildByNameAs<platform::MovieClip>("s3"); }

  public:
    // Where a button's touch target is, in design coordinates.
    platform::Point button(platform::DisplayObjectContainer& pop, const std::string& name) {
        // Public because the press functions in the button table reach these helpers through a
        // BackResetTest reference, which protected access would not allow from a derived test.
        return at(*pop.getChildByNameAs<platform::DisplayObjectContainer>(name)->getChildByName("_btn"));
    }
    // A tap is a press and a release in separate frames, so it moves the pop-up on by up to two
    // frames.
    void tapButton(platform::DisplayObjectContainer& pop, const std::string& name) {
        auto p = button(pop, name);
        tap(p.x, p.y);
    }
};

TEST_F(BackResetTest, BackPopOpensOverItsFramesAndRestsOn28) {
    auto pop = openBack();
    EXPECT_EQ(sounds(), Strings{"SE_HIRAKU"});
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_TRUE(pop->visible);
    EXPECT_EQ(pop->x, 0);
    EXPECT_EQ(pop->currentFrame(), 2);
    EXPECT_EQ(pop->_haikei->currentFrame(), 2);
    // Frame by frame: the card from 8, the buttons from 23.
    for (int f = 2; f <= 28; ++f) {
        ASSERT_EQ(pop->currentFrame(), f);
        EXPECT_EQ(shown(*pop, "s3"), f >= 8) << "frame " << f;
        EXPECT_EQ(shown(*pop, "s5"), f >= 23) << "frame " << f;
        EXPECT_EQ(shown(*pop, "s6"), f >= 23) << "frame " << f;
        if (f < 28) frame();
    }
    run(10);
    EXPECT_EQ(pop->currentFrame(), 28);
    EXPECT_EQ(pop->_haikei->currentFrame(), 28);
    auto icon = s3(*pop).getChildByNameAs<platform::MovieClip>("icon_mc");
    EXPECT_TRUE(icon->isPlaying());
    EXPECT_TRUE(sounds().empty());
}

TEST_F(BackResetTest, BackPopTextsByStageStateAndLanguage) {
    const std::string clearedEn =
        "The stage will no longer be saved midway through since it has been completed already. "
        "\rAre you sure you want to return to the Stage Selection page?";
    const std::string savedEn = "Save your current progress and \rreturn to Stage Selection";
    struct Case {
        const char* lang;
        int world, stage, state;
        const char* no;
        const char* setumei;
        bool clearMark;
        const char* parts;
    };
    // The number is (world - 1) * 5 + stage, so world 2 stage 4 gives No.09 and world 12 stage 5
    // gives No.60. State 3 switches the text and shows the mark; 0 and 2 read alike.
    const Case cases[] = {
        {"en", 1, 1, 0, "No.01", savedEn.c_str(), false, "Components 0/7"},
        {"en", 2, 4, 2, "No.09", savedEn.c_str(), false, "Components 0/7"},
        {"en", 2, 5, 3, "No.10", clearedEn.c_str(), true, "Components 0/7"},
        {"en", 12, 5, 3, "No.60", clearedEn.c_str(), true, "Components 0/7"},
        {"zh", 1, 2, 2, "No.02", "保存现在的状态\r返回关卡选择", false, "部件数量 0/7"},
        {"zh", 3, 1, 3, "No.11", "因为关卡已完成不会继续中途保存。\r确认返回关卡选择界面吗？", true,
         "部件数量 0/7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.no);
        main->languageManager->langType = c.lang;
        auto pop = openBack(c.world, c.stage, c.state, "0/7");
        auto& card = s3(*pop);
        EXPECT_EQ(card.currentLabel(), c.lang);
        EXPECT_EQ(textOf(card, "no_txt"), c.no);
        EXPECT_EQ(textOf(card, "name_txt"), main->_tables->getStageData(c.world, c.stage, 1));
        // Without this the comparison above would also pass if both sides were empty.
        EXPECT_FALSE(textOf(card, "name_txt").empty());
        EXPECT_EQ(textOf(card, "setumei_txt"), c.setumei);
        EXPECT_EQ(shown(card, "clear_mc"), c.clearMark);
        EXPECT_EQ(textOf(card, "parts_txt"), c.parts);
        pop->_remove();
        pop->removeFromParent();
    }
}

TEST_F(BackResetTest, BackPopShowsTheOpenBoxCentredAndTakesItOffWhenRemoved) {
    auto pop = openBack(4, 2);
    auto holder = s3(*pop).getChildByNameAs<platform::DisplayObjectContainer>("hakoue");
    ASSERT_EQ(holder->numChildren(), 1);
    auto box = std::dynamic_pointer_cast<platform::Bitmap>(holder->getChildAt(0));
    ASSERT_NE(box, nullptr);
    auto expected = main->bitmapDataMaster->getHirakuAnimBmp(4, 2, 2);
    ASSERT_NE(expected, nullptr);
    // Compares the bitmap object itself: the pop-up has to use the one the master hands out, not a
    // copy with the same pixels.
    EXPECT_EQ(box->bitmapData, expected);
    EXPECT_EQ(box->x, -expected->width() / 2.0);
    EXPECT_EQ(box->y, -expected->height() / 2.0);
    pop->_remove();
    EXPECT_EQ(holder->numChildren(), 0);
}

// Yes, no and the back key on BackPop: ignored during the opening, acting once on the resting
// frame, ignored after the choice.
TEST_F(BackResetTest, BackPopButtonsActOnlyOnTheRestingFrame) {
    struct Case {
        const char* name;
        std::function<void(BackResetTest&, BackPop&)> press;
        int flag;
        Strings sound;
        bool closes;
    };
    const Case cases[] = {
        {"yes tapped", [](BackResetTest& t, BackPop& p) { t.tapButton(p, "s5"); }, 1, {"SE_BUTTON"}, false},
        {"no tapped", [](BackResetTest& t, BackPop& p) { t.tapButton(p, "s6"); }, 2, {"SE_TOZIRU"}, true},
        {"back key", [](BackResetTest&, BackPop& p) { p._close_btn(); }, 2, {"SE_TOZIRU"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->enterTime = 1;  // a stage visit under way, for the stage-time event
        auto pop = openBack(2, 3);
        // Buttons appear at 23 and the clip rests at 28. A tap from 24 takes two frames and ends
        // by 26, so the whole press falls within the opening.
        ASSERT_TRUE(until(*pop, 24));  // buttons up, still opening
        sounds();
        c.press(*this, *pop);
        EXPECT_EQ(pop->close_flg, 0);
        EXPECT_EQ(pop->_is_stat(), 1);
        EXPECT_TRUE(sounds().empty());

        ASSERT_TRUE(until(*pop, BackPop::kRestingFrame));
        // Counted just before the press, so the comparison below covers what this press sends and
        // nothing from earlier cases.
        const auto before = events().size();
        c.press(*this, *pop);
        EXPECT_EQ(pop->close_flg, c.flag);
        EXPECT_EQ(pop->_is_stat(), 0);
        // sounds() polls once itself, which matters for the back key: it calls _close_btn directly
        // and no frame runs in between.
        EXPECT_EQ(sounds(), c.sound);
        EXPECT_FALSE(s3(*pop).getChildByNameAs<platform::MovieClip>("icon_mc")->isPlaying());
        const auto sent = events();
        if (c.flag == 1) {
            ASSERT_EQ(sent.size(), before + 1);
            // rfind with position 0 matches at the start alone, so this tests the prefix and
            // leaves the event type open.
            EXPECT_EQ(sent.back().rfind("Stage/8_time/", 0), 0u) << sent.back();
        } else {
            EXPECT_EQ(sent.size(), before);
        }

        run(12);
        if (c.closes) {
            EXPECT_EQ(pop->currentFrame(), BackPop::kLastFrame);
            EXPECT_EQ(pop->_haikei->currentFrame(), BackPop::kLastFrame);
            EXPECT_FALSE(pop->visible);
        } else {
            EXPECT_EQ(pop->currentFrame(), BackPop::kRestingFrame);  // the owner fades out over it
            EXPECT_TRUE(pop->visible);
        }
        // A second press after the choice does nothing.
        pop->close_flg = 0;
        // With the flag back at 0, a second choice that got through would show. _close_btn is
        // tried too, so that no after yes is covered.
        c.press(*this, *pop);
        pop->_close_btn();
        EXPECT_EQ(pop->close_flg, 0);
        EXPECT_TRUE(sounds().empty());
        pop->_remove();
        pop->removeFromParent();
    }
}

TEST_F(BackResetTest, BackPopReopensWithoutResettingTheFlag) {
    auto pop = openBack();
    ASSERT_TRUE(until(*pop, BackPop::kRestingFrame));
    pop->_close_btn();
    run(10);
    ASSERT_FALSE(pop->visible);
    pop->_open("4/7");
    EXPECT_EQ(pop->close_flg, 2);  // the owner resets it
    EXPECT_TRUE(pop->visible);
    EXPECT_EQ(textOf(s3(*pop), "parts_txt"), "Components 4/7");
    ASSERT_TRUE(until(*pop, BackPop::kRestingFrame));
    // Flag 2 from the first round is still set, so its change to 1 shows that the buttons work
    // again after reopening.
    tapButton(*pop, "s5");
    EXPECT_EQ(pop->close_flg, 1);
}

TEST_F(BackResetTest, ResetPopOpensOverItsFramesAndStandsTheBoxOnItsHolder) {
    auto pop = put(ResetPop::create(3, 4));
    auto dialog = pop->getChildByNameAs<platform::MovieClip>("_dialog");
    EXPECT_EQ(dialog->currentLabel(), "en");
    auto holder = dialog->getChildByNameAs<platform::DisplayObjectContainer>("hako_mc");
    // The box is in place as soon as the pop-up is created, before _open.
    ASSERT_EQ(holder->numChildren(), 1);
    auto box = std::dynamic_pointer_cast<platform::Bitmap>(holder->getChildAt(0));
    auto expected = main->bitmapDataMaster->getHako(3, 4, 2);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(box->bitmapData, expected);
    EXPECT_EQ(box->x, -expected->width() / 2.0);
    // The box's bottom edge sits on the holder's origin, where BackPop centres its box on both
    // axes.
    EXPECT_EQ(box->y, -double(expected->height()));

    pop->_open();
    EXPECT_EQ(sounds(), Strings{"SE_HIRAKU"});
    EXPECT_EQ(pop->_haikei->currentFrame(), 2);
    EXPECT_TRUE(dialog->getChildByNameAs<platform::MovieClip>("icon_mc")->isPlaying());
    for (int f = 2; f <= 21; ++f) {
        ASSERT_EQ(pop->currentFrame(), f);
        EXPECT_EQ(shown(*pop, "s5"), f >= 16) << "frame " << f;
        EXPECT_EQ(shown(*pop, "s6"), f >= 16) << "frame " << f;
        if (f < 21) frame();
    }
    run(10);
    EXPECT_EQ(pop->currentFrame(), 21);
    EXPECT_EQ(pop->_haikei->currentFrame(), 21);
    pop->_remove();
    EXPECT_EQ(holder->numChildren(), 0);
}

TEST_F(BackResetTest, ResetPopButtonsActOnlyOnTheRestingFrame) {
    struct Case {
        const char* name;
        bool yes;  // else the back key (no)
        // No leaves 0 here, where BackPop sets 2, so the flag alone cannot tell a no from a dialog
        // still open; _is_stat can.
        int flag;
        Strings sound;
        int restsOn;
    };
    const Case cases[] = {
        {"yes", true, 1, {"SE_BUTTON"}, ResetPop::kRestingFrame},
        {"back key", false, 0, {"SE_TOZIRU"}, ResetPop::kLastFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pop = put(ResetPop::create(1, 1));
        pop->_open();
        auto press = [&] {
            if (c.yes)
                tapButton(*pop, "s5");
            else
                pop->_close_btn();
        };
        // Same margin as for BackPop: buttons from 16, rest at 21, and a tap from 17 ends by 19.
        ASSERT_TRUE(until(*pop, 17));
        sounds();
        press();
        EXPECT_EQ(pop->_is_stat(), 1);
        EXPECT_TRUE(sounds().empty());
        ASSERT_TRUE(until(*pop, ResetPop::kRestingFrame));
        press();
        EXPECT_EQ(pop->close_flg, c.flag);
        EXPECT_EQ(pop->_is_stat(), 0);
        EXPECT_EQ(sounds(), c.sound);
        auto icon =
            pop->getChildByNameAs<platform::MovieClip>("_dialog")->getChildByNameAs<platform::MovieClip>(
                "icon_mc");
        EXPECT_FALSE(icon->isPlaying());
        run(10);
        EXPECT_EQ(pop->currentFrame(), c.restsOn);
        EXPECT_EQ(pop->visible, c.yes);
        // After no the pop-up is hidden, after yes it still stands there, and in both cases a
        // further press has to stay silent.
        press();
        EXPECT_TRUE(sounds().empty());
        pop->_remove();
        pop->removeFromParent();
    }
}

TEST_F(BackResetTest, DialogsAreClosedAndHiddenUntilOpened) {
    auto back = put(BackPop::create(1, 1, 0));
    auto reset = put(ResetPop::create(1, 1));
    // Forty frames are more than either opening takes, so a clip that started by itself would have
    // left frame 1.
    run(40);
    // The casts give the list one element type, which a braced list of two different pointer types
    // would not have.
    for (BasePop* p : {static_cast<BasePop*>(back.get()), static_cast<BasePop*>(reset.get())}) {
        EXPECT_EQ(p->_is_stat(), 0);
        EXPECT_EQ(p->currentFrame(), 1);
        EXPECT_FALSE(p->visible);
    }
    EXPECT_TRUE(sounds().empty());
}

}  // namespace
