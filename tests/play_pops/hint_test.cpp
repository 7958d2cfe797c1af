// The hint's pieces: the no-video dialog's texts by state and its countdown, the earned-hint dialog
// with the part a slot shows, and the blinking marker.
#include <memory>
#include <string>
#include <vector>

#include "PopsFixture.h"
#include "ads/VideoRewardsPlus.h"
#include "app/BitmapDataMaster.h"
#include "platform/display/TextField.h"
#include "play/DogaGoPop.h"
#include "play/DogaPop.h"
#include "play/HintMC.h"

namespace {

using Strings = std::vector<std::string>;

// These texts are compared character for character, including the spaces before the carriage
// returns that break the lines. The countdown text ends in a return so that the time stands on a
// line of its own.
const std::string kHintEn = "\rDisplaying a hint";
const std::string kVideoEn = "Watch a video for hint! \rDo you want to watch it?";
const std::string kLoadingEn = "Video is still loading.  \rPlease wait";
const std::string kCountdownEn = "The next video will be available \rin\r";

// Reads the child's own visible flag and ignores whether its parents are shown. A child that does
// not exist counts as not shown.
bool shown(const platform::DisplayObjectContainer& holder, const std::string& name) {
    auto c = holder.getChildByName(name);
    return c && c->visible;
}

// Reads the dialogs and the marker through their children and public fields. Whether a video is
// available comes from the app's reward unit, so a test that needs one has to let frames run
// first.
class HintTest : public PopsFixture {
  protected:
    bool videoReady() { return main->videoRewards->isAdAvailable(); }
    // Runs frames until the simulated video unit has loaded.
    void untilVideoReady() {
        // Gives up after 300 frames. The ASSERT then fails, but it leaves only this helper and not
        // the calling test.
        for (int i = 0; i < 300 && !videoReady(); ++i) frame();
        ASSERT_TRUE(videoReady());
    }
    std::string text(DogaPop& pop) {
        return pop.getChildByNameAs<platform::MovieClip>("s3")
            ->getChildByNameAs<platform::TextField>("setumei_txt")
            ->text();
    }
    platform::MovieClip& s3(DogaPop& pop) { return *pop.getChildByNameAs<platform::MovieClip>("s3"); }
    std::shared_ptr<platform::BitmapData> grey(int w, int s, int p) {
        return main->bitmapDataMaster->getGrayParts(w, s, p);
    }
};

TEST_F(HintTest, DogaPopOpensSilentlyOverItsFramesWithOnlyTheCloseButton) {
    auto pop = put(DogaPop::create());
    EXPECT_FALSE(pop->visible);
    pop->_open(0);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(s3(*pop).currentLabel(), "en");
    EXPECT_TRUE(s3(*pop).getChildByNameAs<platform::MovieClip>("icon_mc")->isPlaying());
    EXPECT_TRUE(s3(*pop).getChildByNameAs<platform::MovieClip>("sample_anim")->isPlaying());
    // The dialog stands on frame 2 straight after _open. The walk checks each frame to 33: the
    // panel s3 appears from frame 9 and the close button s5 from 29, while s6 stays hidden
    // throughout.
    for (int f = 2; f <= 33; ++f) {
        ASSERT_EQ(pop->currentFrame(), f);
        EXPECT_EQ(shown(*pop, "s3"), f >= 9) << "frame " << f;
        EXPECT_EQ(shown(*pop, "s5"), f >= 29) << "frame " << f;
        EXPECT_FALSE(shown(*pop, "s6")) << "frame " << f;
        // No advance after the last check, so the run below starts on frame 33 and shows that the
        // dialog holds there.
        if (f < 33) frame();
    }
    run(10);
    EXPECT_EQ(pop->currentFrame(), 33);

    // The watch button is never wired: a tap where it stands does nothing.
    auto s6 = pop->getChildByNameAs<platform::DisplayObjectContainer>("s6");
    auto p = at(*s6->getChildByName("_btn"));
    tap(p.x, p.y);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(pop->play_flg, 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(HintTest, DogaPopTextFollowsTheHintAndTheVideo) {
    auto pop = put(DogaPop::create());
    // A precondition: the loading text can be seen only while the video unit is not ready, so this
    // must run before many frames have passed.
    ASSERT_FALSE(videoReady()) << "the video unit is still loading right after the launch";
    pop->_open(0);
    EXPECT_EQ(text(*pop), kLoadingEn);
    EXPECT_EQ(pop->doga_kyoka, 0);
    // Opening again without closing is allowed and works out the text anew. A hint on show comes
    // first, then a ready video, then the loading text, and doga_kyoka is 1 only in the video
    // case.
    pop->_open(1);
    EXPECT_EQ(text(*pop), kHintEn);
    EXPECT_EQ(pop->doga_kyoka, 0);

    untilVideoReady();
    pop->_open(0);
    EXPECT_EQ(text(*pop), kVideoEn);
    EXPECT_EQ(pop->doga_kyoka, 1);
    pop->_open(1);  // a hint showing wins over a ready video
    EXPECT_EQ(text(*pop), kHintEn);
    EXPECT_EQ(pop->doga_kyoka, 0);
    EXPECT_EQ(pop->is_hint, 1);
}

TEST_F(HintTest, DogaPopCountdownAndBack) {
    auto pop = put(DogaPop::create());
    pop->_open(0);
    ASSERT_EQ(text(*pop), kLoadingEn);
    pop->_loop("");  // no countdown shown: nothing to put back
    EXPECT_EQ(text(*pop), kLoadingEn);
    // A text that is not empty replaces the state text with the countdown and sets kakunin_flg to
    // 1. Each later call rewrites the time, and an empty text ends the countdown.
    pop->_loop("01:05");
    EXPECT_EQ(text(*pop), kCountdownEn + "01:05");
    EXPECT_EQ(pop->kakunin_flg, 1);
    pop->_loop("01:04");
    EXPECT_EQ(text(*pop), kCountdownEn + "01:04");

    // The state text comes back as things stand when the countdown ends.
    untilVideoReady();
    // The video became ready while the countdown was showing, so the dialog must look up the state
    // again. Restoring the loading text from before would be out of date.
    pop->_loop("");
    EXPECT_EQ(text(*pop), kVideoEn);
    EXPECT_EQ(pop->doga_kyoka, 1);
    EXPECT_EQ(pop->kakunin_flg, 0);

    // Reopening clears a countdown left showing.
    pop->_loop("00:01");
    pop->_open(0);
    EXPECT_EQ(pop->kakunin_flg, 0);
    EXPECT_EQ(text(*pop), kVideoEn);
}

TEST_F(HintTest, DogaPopClosesOnAnyFrameWhileOpenAndOnlyOnce) {
    auto pop = put(DogaPop::create());
    pop->_open(0);
    run(3);  // still opening: the back key closes it all the same
    pop->_close_btn();
    EXPECT_EQ(pop->_is_stat(), 0);
    EXPECT_EQ(sounds(), Strings{"SE_BUTTON"});
    // Closing jumps straight to frame 34, even from a frame in the middle of the opening. The
    // closing part then runs to frame 39, where the dialog hides itself.
    EXPECT_EQ(pop->currentFrame(), 34);
    EXPECT_FALSE(shown(*pop, "s5"));
    EXPECT_FALSE(s3(*pop).getChildByNameAs<platform::MovieClip>("icon_mc")->isPlaying());
    EXPECT_FALSE(s3(*pop).getChildByNameAs<platform::MovieClip>("sample_anim")->isPlaying());
    // The status is already 0, so a second press must neither sound nor restart the closing
    // frames.
    pop->_close_btn();
    EXPECT_TRUE(sounds().empty());
    run(10);
    EXPECT_EQ(pop->currentFrame(), 39);
    EXPECT_FALSE(pop->visible);

    // Reopened, its close button closes it.
    pop->_open(1);
    ASSERT_TRUE(until(*pop, 33));
    auto s5 = pop->getChildByNameAs<platform::DisplayObjectContainer>("s5");
    auto p = at(*s5->getChildByName("_btn"));
    tap(p.x, p.y);
    EXPECT_EQ(pop->_is_stat(), 0);
    EXPECT_EQ(sounds(), Strings{"SE_BUTTON"});
}

TEST_F(HintTest, DogaGoPopShowsTheGreyImageOfThePartTheSlotShows) {
    auto pop = put(DogaGoPop::create());
    auto dialog = pop->getChildByNameAs<platform::MovieClip>("_dialog");
    auto holder = dialog->getChildByNameAs<platform::DisplayObjectContainer>("hint_mc");
    ASSERT_EQ(holder->numChildren(), 1);
    EXPECT_EQ(holder->getChildAt(0), pop->hintBitmap());
    EXPECT_EQ(pop->hintBitmap()->bitmapData, grey(1, 1, 1));  // the placeholder
    EXPECT_FALSE(pop->visible);
    EXPECT_EQ(dialog->currentLabel(), "en");

    struct Case {
        int world, stage, slot, part;
    };
    // Slots 11 of 1_2 and 6 of 1_3 reuse the graphics of parts 10 and 5.
    const Case cases[] = {{1, 2, 11, 10}, {1, 3, 6, 5}, {1, 3, 2, 2}, {2, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + "_" + std::to_string(c.stage) + " slot " +
                     std::to_string(c.slot));
        pop->_open(c.world, c.stage, c.slot);
        const auto& bmp = pop->hintBitmap();
        // Checked first because a missing image gives null, and two nulls would compare as equal
        // on the next line.
        ASSERT_NE(grey(c.world, c.stage, c.part), nullptr);
        EXPECT_EQ(bmp->bitmapData, grey(c.world, c.stage, c.part));
        // The images differ in size, so the offset has to be worked out again on each opening to
        // keep the part centred.
        EXPECT_EQ(bmp->x, -bmp->bitmapData->width() / 2.0);
        EXPECT_EQ(bmp->y, -bmp->bitmapData->height() / 2.0);
    }
    // A slot whose part has no image: the dialog opens with an empty image.
    pop->_open(1, 1, 40);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(pop->hintBitmap()->bitmapData, nullptr);
}

TEST_F(HintTest, DogaGoPopRestsOnFrame1UntilNextThenClosesOverItsFrames) {
    auto pop = put(DogaGoPop::create());
    auto dialog = pop->getChildByNameAs<platform::MovieClip>("_dialog");
    // The second visit proves that closing leaves nothing behind: the dialog is back on frame 1,
    // its button shows again and its inner clips play again.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        pop->_open(1, 1, 3);
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(pop->_is_stat(), 1);
        EXPECT_TRUE(pop->visible);
        EXPECT_TRUE(shown(*pop, "s5"));
        EXPECT_TRUE(dialog->getChildByNameAs<platform::MovieClip>("goko_mc")->isPlaying());
        EXPECT_TRUE(dialog->getChildByNameAs<platform::MovieClip>("icon_mc")->isPlaying());
        run(20);
        EXPECT_EQ(pop->currentFrame(), 1);

        auto s5 = pop->getChildByNameAs<platform::DisplayObjectContainer>("s5");
        auto p = at(*s5->getChildByName("_btn"));
        tap(p.x, p.y);
        EXPECT_EQ(pop->_is_stat(), 0);
        EXPECT_EQ(sounds(), Strings{"SE_BUTTON"});
        EXPECT_FALSE(dialog->getChildByNameAs<platform::MovieClip>("goko_mc")->isPlaying());
        EXPECT_FALSE(shown(*pop, "s5"));
        pop->_next_btn();  // a second press once closed: nothing
        EXPECT_TRUE(sounds().empty());
        // Closing runs from the resting frame 1 to frame 6, so 8 frames are enough for it to end
        // hidden.
        run(8);
        EXPECT_EQ(pop->currentFrame(), 6);
        EXPECT_FALSE(pop->visible);
    }
}

TEST_F(HintTest, NoSlotOpensNeitherTheMarkerNorTheDialog) {
    auto pop = put(DogaGoPop::create());
    // Slots count from 1, and 0 stands for no slot. Both objects must then stay closed and hidden.
    pop->_open(1, 1, 0);
    EXPECT_EQ(pop->_is_stat(), 0);
    EXPECT_FALSE(pop->visible);
    auto marker = HintMC::create(1, 1);
    marker->_open(0);
    EXPECT_EQ(marker->_is_stat(), 0);
    EXPECT_FALSE(marker->visible);
}

TEST_F(HintTest, MarkerShowsTheGreySlotPartAndMovesToANewChoice) {
    auto marker = HintMC::create(1, 2);
    scene->addChild(marker);
    EXPECT_FALSE(marker->visible);
    EXPECT_EQ(marker->_is_stat(), 0);
    EXPECT_EQ(marker->partsBmp->bitmapData, main->bitmapDataMaster->getParts(1, 2, 1));  // placeholder
    ASSERT_EQ(marker->numChildren(), 1);

    marker->_open(11);  // slot 11 shows part 10's graphic
    EXPECT_EQ(marker->_is_stat(), 1);
    EXPECT_TRUE(marker->visible);
    EXPECT_DOUBLE_EQ(marker->alpha, 0.8);
    EXPECT_EQ(marker->select_parts, 11);
    EXPECT_EQ(marker->partsBmp->bitmapData, grey(1, 2, 10));
    EXPECT_EQ(marker->partsBmp->x, -grey(1, 2, 10)->width() / 2.0);
    EXPECT_EQ(marker->partsBmp->y, -grey(1, 2, 10)->height() / 2.0);

    // Brings the blink counter above 0, so the 0 expected after the second _open shows that a new
    // choice restarts the blinking.
    for (int i = 0; i < 10; ++i) marker->_loop();
    marker->_open(4);  // a second reward while open
    EXPECT_EQ(marker->select_parts, 4);
    EXPECT_EQ(marker->kirikae_cnt, 0);
    EXPECT_EQ(marker->partsBmp->bitmapData, grey(1, 2, 4));

    // Closing goes by slot number: only the marked slot closes the marker, and any other number
    // leaves it open.
    marker->_close(11);  // not the marked slot
    EXPECT_EQ(marker->_is_stat(), 1);
    marker->_close(4);
    EXPECT_EQ(marker->_is_stat(), 0);
    EXPECT_FALSE(marker->visible);
    EXPECT_DOUBLE_EQ(marker->alpha, 1);
    // A closed marker is parked off the stage with its alpha back at 1, and _loop must not make it
    // visible again. The 100 calls are more than three blink periods at 30 fps.
    EXPECT_EQ(marker->x, 3000);
    EXPECT_EQ(marker->y, 3000);
    for (int i = 0; i < 100; ++i) marker->_loop();  // closed: no blinking
    EXPECT_FALSE(marker->visible);

    marker->_remove();
    EXPECT_EQ(marker->numChildren(), 0);
}

// One second shown, one second hidden, at the document's frame rate.
TEST_F(HintTest, MarkerBlinksOnceASecond) {
    for (int fps : {30, 24}) {
        SCOPED_TRACE("fps " + std::to_string(fps));
        launch("android", fps);
        dropSplash();
        ASSERT_EQ(main->fps, fps);
        auto marker = HintMC::create(1, 1);
        marker->_open(2);
        std::vector<int> toggles;
        bool was = marker->visible;
        // The marker's own calls are counted and no frames run. It is visible after _open, so at
        // 24 fps it hides on call 24, shows on 48, hides on 72 and shows on 96.
        for (int call = 1; call <= 4 * fps; ++call) {
            marker->_loop();
            if (marker->visible != was) toggles.push_back(call);
            was = marker->visible;
        }
        EXPECT_EQ(toggles, (std::vector<int>{fps, 2 * fps, 3 * fps, 4 * fps}));
        EXPECT_DOUBLE_EQ(marker->alpha, 0.8);
    }
}

}  // namespace
