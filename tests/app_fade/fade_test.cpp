// The tiled scene transition: the 56 frames of an enter, the order in which the tiles move, the
// notice clip, the picture the finished enter leaves, the leave (with and without overlay), and
// tiles reused by further transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/BitmapDataMaster.h"
#include "app/FadeMc.h"
#include "app/FadePop.h"
#include "app/HubFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

namespace {

class FadeTest : public HubFixture {
  protected:
    void SetUp() override {
        launch();
        dropSplash();
        paintSnapshot();
        pop = makePop();
    }

    std::shared_ptr<FadePop> makePop() {
        auto p = FadePop::create();
        // As an owning scene places it: on top, at (-100, -100).
        p->x = -100;
        p->y = -100;
        main->addChild(p);
        return p;
    }
    // A picture in which every pixel differs from its neighbours.
    void paintSnapshot() {
        auto& px = main->bitmapDataMaster->fade_sorce->mutablePixels();
        for (int y = 0; y < 1320; ++y)
            for (int x = 0; x < 880; ++x)
                px[std::size_t(y) * 880 + x] = 0xFF000000u | (std::uint32_t((x * 37 + y * 11) & 0xFF) << 16) |
                                               (std::uint32_t((x ^ y) & 0xFF) << 8) |
                                               std::uint32_t((x * 3 + y * 5) & 0xFF);
    }

    // What the owner does each frame while the transition runs; returns the calls made.
    struct Run {
        int calls = 0;
        std::vector<int> startCall, finishCall;  // by tile
    };
    Run runTransition(FadePop& p, int limit = 200) {
        Run run;
        run.startCall.assign(FadePop::kTiles, 0);
        run.finishCall.assign(FadePop::kTiles, 0);
        while (p._is_stat() == 1 && run.calls < limit) {
            std::vector<double> before;
            for (const auto& t : p.mcList) before.push_back(t->y);
            p._loop();
            ++run.calls;
            for (int i = 0; i < FadePop::kTiles; ++i) {
                const auto& t = p.mcList[i];
                if (run.startCall[i] == 0 && t->y != before[i]) run.startCall[i] = run.calls;
                if (run.finishCall[i] == 0 && t->_is_stat() == 0) run.finishCall[i] = run.calls;
            }
            if (onCall) onCall(run.calls);
            frames(1);
        }
        return run;
    }
    std::shared_ptr<platform::MovieClip> letters() {
        auto anim = pop->yokoku_pop->getChildByNameAs<platform::DisplayObjectContainer>("_anim");
        return anim->getChildByNameAs<platform::MovieClip>("mozi_anim");
    }
    static std::vector<int> tilesWhere(const std::vector<int>& calls, int call) {
        std::vector<int> out;
        for (int i = 0; i < int(calls.size()); ++i)
            if (calls[i] == call) out.push_back(i);
        return out;
    }

    std::shared_ptr<FadePop> pop;
    std::function<void(int)> onCall;
};

TEST_F(FadeTest, TheStartDelaysSnakeUpFromTheBottomCorners) {
    const std::vector<int> top = {40, 39, 38, 37, 37, 38, 39, 40}, row7 = {9, 10, 11, 12, 12, 11, 10, 9},
                           bottom = {1, 2, 3, 4, 4, 3, 2, 1};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(pop->no_list[c], top[c]);
        EXPECT_EQ(pop->no_list[7 * 8 + c], row7[c]);
        EXPECT_EQ(pop->no_list[9 * 8 + c], bottom[c]);
    }
    std::vector<int> sorted(pop->no_list.begin(), pop->no_list.end());
    std::sort(sorted.begin(), sorted.end());
    for (int v = 1; v <= 40; ++v) EXPECT_EQ(std::count(sorted.begin(), sorted.end(), v), 2) << v;
}

TEST_F(FadeTest, AnEnterLastsFiftySixFramesWithTheTilesInTheirOrder) {
    auto notice = pop->yokoku_pop;
    ASSERT_NE(notice, nullptr);
    std::vector<int> noticeFrames;
    onCall = [&](int) { noticeFrames.push_back(notice->currentFrame()); };
    pop->_init(0);
    EXPECT_FALSE(pop->visible);
    EXPECT_EQ(notice->currentFrame(), 6);
    pop->_open();
    EXPECT_TRUE(pop->visible);
    EXPECT_EQ(pop->x, 0);
    EXPECT_EQ(pop->y, -100);
    EXPECT_EQ(pop->getChildIndex(notice), pop->numChildren() - 1);

    Run run = runTransition(*pop);
    EXPECT_EQ(run.calls, 56);
    EXPECT_EQ(tilesWhere(run.startCall, 3), (std::vector<int>{72, 79}));  // the bottom corners first
    EXPECT_EQ(tilesWhere(run.startCall, 39), (std::vector<int>{3, 4}));   // the top row outwards,
    EXPECT_EQ(tilesWhere(run.startCall, 42), (std::vector<int>{0, 7}));   // its corners last
    EXPECT_EQ(*std::max_element(run.startCall.begin(), run.startCall.end()), 42);
    for (int i = 0; i < FadePop::kTiles; ++i) {
        EXPECT_EQ(run.startCall[i], pop->no_list[i] + 2) << i;
        EXPECT_EQ(run.finishCall[i], pop->no_list[i] + 16) << i;  // 15 moving frames each
    }

    // The notice rests fully shown until 64 tiles are in (the 48th frame), then goes away.
    EXPECT_EQ(noticeFrames[46], 6);
    EXPECT_EQ(noticeFrames[47], 8);
    EXPECT_GT(noticeFrames[50], 8);
    // Finished: hidden and parked; the notice back on its hidden rest.
    EXPECT_FALSE(pop->visible);
    EXPECT_EQ(pop->x, 3000);
    EXPECT_EQ(notice->currentFrame(), 1);
    EXPECT_FALSE(notice->visible);
    EXPECT_FALSE(letters()->isPlaying());
}

TEST_F(FadeTest, TheFinishedEnterShowsTheSnapshotPixelForPixel) {
    pop->_init(0);
    pop->_open();
    runTransition(*pop);
    std::vector<platform::Point> rest;
    for (const auto& tile : pop->mcList) {
        EXPECT_DOUBLE_EQ(tile->alpha, 1);
        EXPECT_TRUE(tile->visible);
        rest.push_back({tile->x, tile->y});
    }
    // Finished, the tiles and the snapshot keep no pixels until the next transition cuts them.
    EXPECT_FALSE(main->bitmapDataMaster->fade_sorce->pixelsMade());
    for (const auto& tile : pop->mcList) EXPECT_FALSE(tile->fade_bmp->bitmapData->pixelsMade());
    // Cut again and set where they came to rest, the transition's own point (x, y) shows snapshot
    // pixel (x + 100, y).
    paintSnapshot();
    const std::vector<std::uint32_t> want = main->bitmapDataMaster->fade_sorce->pixels();
    pop->_init(0);
    pop->_open();
    for (std::size_t i = 0; i < pop->mcList.size(); ++i) {
        pop->mcList[i]->x = rest[i].x;
        pop->mcList[i]->y = rest[i].y;
        pop->mcList[i]->alpha = 1;
    }
    pop->yokoku_pop->visible = false;  // as at the end
    platform::BitmapData picture(880, 1320, true, 0);
    picture.draw(*pop, platform::Matrix::translation(100, 0), nullptr, true);
    const auto& got = picture.pixels();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) ++differing;
    EXPECT_EQ(differing, 0u);
}

// Cut into the tiles, the snapshot lets its pixels go in the frame after the cut (the cut's frame is
// the transition's costliest); the tiles keep theirs.
TEST_F(FadeTest, TheSnapshotGoesTheFrameAfterTheCut) {
    auto& snapshot = *main->bitmapDataMaster->fade_sorce;
    pop->_init(0);
    pop->_open();
    pop->_loop();  // the cut's frame
    EXPECT_TRUE(snapshot.pixelsMade());
    pop->_loop();
    EXPECT_FALSE(snapshot.pixelsMade());
    for (const auto& tile : pop->mcList) EXPECT_TRUE(tile->fade_bmp->bitmapData->pixelsMade());
}

// Between transitions the snapshot keeps no pixels; drawn into again, it holds what a fresh white
// snapshot would: a scene covering it whole, and one that leaves the white showing around it.
TEST_F(FadeTest, ASnapshotIntoTheReleasedPictureMatchesAFreshOne) {
    auto& cache = *main->bitmapDataMaster;
    for (bool covering : {true, false}) {
        SCOPED_TRACE(covering ? "covering" : "partial");
        auto scene = std::make_shared<platform::Sprite>();
        auto shape = std::make_shared<platform::Shape>();
        if (covering) {
            shape->graphics.beginFill(0x336699);
            shape->graphics.drawRect(-100, -100, 880, 1320);
            shape->graphics.endFill();
        }
        shape->graphics.beginFill(0xCC6633, 0.5);
        shape->graphics.drawCircle(320, 560, 200.5);
        shape->graphics.endFill();
        scene->addChild(shape);
        cache.releaseFadePictures();
        ASSERT_FALSE(cache.fade_sorce->pixelsMade());
        FadePop::drawSnapshot(*scene, cache.fade_sorce.get());
        platform::BitmapData fresh(880, 1320, true, 0xFFFFFFFF);
        FadePop::drawSnapshot(*scene, &fresh);
        EXPECT_TRUE(cache.fade_sorce->pixels() == fresh.pixels());
        EXPECT_EQ(cache.fade_sorce->getPixel32(0, 0), covering ? 0xFF336699u : 0xFFFFFFFFu);
    }
}

TEST_F(FadeTest, EnglishHidesTheFourTitleLetterLayers) {
    pop->_init(0);
    pop->_open();
    runTransition(*pop, 20);
    auto mozi = letters();
    EXPECT_TRUE(mozi->visible);
    EXPECT_TRUE(mozi->isPlaying());
    for (const char* layer : {"_z", "_h", "_m", "_x"})
        EXPECT_FALSE(mozi->getChildByName(layer)->visible) << layer;
    EXPECT_TRUE(mozi->getChildByName("sparkle_l")->visible);
}

TEST_F(FadeTest, ALeaveAfterTheEnterReplaysTheFallInReversed) {
    pop->_init(0);
    pop->_open();
    runTransition(*pop);
    const auto tile = pop->mcList[72];
    const double rest = tile->y;
    const double secondFallInStep = tile->move_y[2];

    pop->_init(1);
    pop->_open();
    EXPECT_TRUE(pop->visible);
    EXPECT_EQ(pop->x, 0);
    EXPECT_EQ(letters()->visible, false);
    std::vector<double> path;
    onCall = [&](int) { path.push_back(tile->y); };
    Run run = runTransition(*pop);
    EXPECT_EQ(run.calls, 56);
    EXPECT_EQ(tilesWhere(run.startCall, 3), (std::vector<int>{72, 79}));
    // It starts slowly and speeds up: its steps are those of the fall-in, last first.
    EXPECT_LT(path[2] - rest, 1);
    EXPECT_NEAR(path[15] - path[14], secondFallInStep, 1e-9);
    EXPECT_GT(path[16] - path[15], 500);
    EXPECT_DOUBLE_EQ(tile->y, rest + FadeMc::kDistance);
    for (const auto& t : pop->mcList) EXPECT_FALSE(t->visible);
    // The last screen stays: the transition is not hidden, the notice is shown for the change.
    EXPECT_TRUE(pop->visible);
    EXPECT_TRUE(pop->yokoku_pop->visible);
    EXPECT_EQ(pop->yokoku_pop->currentFrame(), 7);
    EXPECT_EQ(pop->_is_mode(), 1);
    pop->_end();
    EXPECT_EQ(pop->_is_mode(), 0);
}

TEST_F(FadeTest, TheOverlayFadesOutOverFiveFrames) {
    pop->_init(0);
    pop->_open();
    runTransition(*pop);
    pop->_init(1);
    pop->_open(1);
    auto overlay = pop->fade_bmp;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->bitmapData, main->bitmapDataMaster->fade_sorce2);
    EXPECT_EQ(overlay->x, -100);
    EXPECT_DOUBLE_EQ(overlay->alpha, 1);
    EXPECT_TRUE(overlay->visible);
    EXPECT_LT(pop->getChildIndex(overlay), pop->getChildIndex(pop->yokoku_pop));
    EXPECT_GT(pop->getChildIndex(overlay), pop->getChildIndex(pop->mcList.back()));

    std::vector<double> alphas;
    std::vector<bool> shown;
    onCall = [&](int) {
        alphas.push_back(overlay->alpha);
        shown.push_back(overlay->visible);
    };
    runTransition(*pop);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(alphas[i], 0.8 - 0.2 * i, 1e-9);
    EXPECT_FALSE(shown[4]);
    EXPECT_DOUBLE_EQ(alphas[4], 1);
    EXPECT_TRUE(shown[3]);
}

TEST_F(FadeTest, ALeaveThatNeverFellInDropsEachTileOnItsSecondMovingFrame) {
    pop->_init(1);
    pop->_open();
    auto tile = pop->mcList[72];  // delay 1: moving from the 3rd frame
    const double rest = tile->y;
    std::vector<int> steps;
    std::vector<double> ys;
    onCall = [&](int) {
        steps.push_back(tile->anim_step);
        ys.push_back(tile->y);
    };
    Run run = runTransition(*pop);
    EXPECT_EQ(steps[1], 1);            // moving from the next frame on
    EXPECT_DOUBLE_EQ(ys[2], rest);     // its first moving frame finds no recorded step
    EXPECT_EQ(run.finishCall[72], 4);  // and the second one puts it in place, hidden
    EXPECT_DOUBLE_EQ(pop->mcList[72]->y, rest + FadeMc::kDistance);
    EXPECT_EQ(run.calls, 40 + 3);
}

TEST_F(FadeTest, TilesReusedByMoreTransitionsKeepTheirStepsInTheirRecord) {
    for (int enter = 0; enter < 3; ++enter) {
        pop->_init(0);
        pop->_open();
        EXPECT_EQ(runTransition(*pop).calls, 56);
        for (const auto& t : pop->mcList) ASSERT_LE(t->move_cnt, 15);
    }
    EXPECT_EQ(pop->mc_length, FadePop::kTiles);  // made once, reused
    pop->_init(1);
    pop->_open();
    EXPECT_EQ(runTransition(*pop).calls, 56);

    pop->_remove();
    EXPECT_TRUE(pop->mcList.empty());
    EXPECT_EQ(pop->numChildren(), 2);  // the symbol's own children remain
}

}  // namespace
