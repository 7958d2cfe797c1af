// The house view on the whole hub: what each marker shows for its stage state, the entry and exit
// glides counted in frames (the entry's last frame painted ahead), the quick-tap rule, the tap
// glide's length, the reactions of a box and of a finished object, taps reaching the markers
// through the roof and walls, the widget started and stopped with the scene, the back button and
// key, and the view bounds on other screens.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "app/SnapshotCheck.h"
#include "app/Tables.h"
#include "menus/SelectScene.h"
#include "platform/app/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/library/Library.h"
#include "platform/render/RasterCache.h"
#include "platform/render/Renderer.h"
#include "platform/storage/Value.h"

namespace view {
namespace {

double cell(Main& main, int w, int s, int column) {
    return platform::Value(main._tables->getStageData(w, s, column)).toNumber();
}

// Room 1 holds one stage of every state: locked, unlocked (0, 1, 2: started, not cleared), cleared.
int mixedStates(int w, int s) {
    if (w != 1) return 100;
    return std::vector<int>{100, 0, 1, 2, 3}[std::size_t(s - 1)];
}

class ViewSceneTest : public ViewFixture {
  protected:
    // The stage point a tap glide brings to the screen centre: the marker's origin raised by half
    // its height.
    platform::Point glidePoint(int w, int s) {
        auto mc = scene()->marker(w, s);
        platform::Point p = mc->localToGlobal({0, 0});
        p.y -= mc->getBounds(nullptr).height / 2;
        return p;
    }
    // The house point under glidePoint(w, s) now, in zoomMc's space, and where it stands later.
    platform::Point anchorOf(int w, int s) { return scene()->zoomMc->globalToLocal(glidePoint(w, s)); }
    platform::Point onScreen(platform::Point local) { return scene()->zoomMc->localToGlobal(local); }
    platform::Point centerPoint() {
        return scene()->zoomMc->getChildByName("_center")->localToGlobal({0, 0});
    }
    // Frames until the glide that the view drives has ended (at most `limit`).
    int glideFrames(int limit = 60) {
        int n = 0;
        while (scene()->moveAssistFlg == 1 && n < limit) {
            step(1);
            ++n;
        }
        return n;
    }
};

TEST_F(ViewSceneTest, EachMarkerShowsTheImageOfItsStageStateOnceTheRevealShowsTheHouse) {
    openHouse(mixedStates);
    // The images are made while the tiles hide the house; it shows with every one of them.
    while (scene()->fade_pop->_is_stat() == 1) {
        EXPECT_FALSE(scene()->zoomMc->visible);
        step(1);
    }
    ASSERT_TRUE(scene()->zoomMc->visible);
    // Rooms 2 to 12 are locked: closed boxes.
    for (int w = 2; w <= 12; ++w)
        for (int s = 1; s <= 5; ++s)
            if (auto mc = scene()->marker(w, s)) {
                const std::string name = "view_" + std::to_string(w) + "_" + std::to_string(s) + "_1";
                ASSERT_NE(mc->hakoBmp, nullptr) << name;
                EXPECT_EQ(mc->hakoBmp->bitmapData, library()->bitmap(name)) << name;
            }
    struct Case {
        int s;
        int image;  // view_1_<s>_<image>
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 2}, Case{5, 3}}) {
        SCOPED_TRACE("stage 1_" + std::to_string(c.s));
        auto mc = scene()->marker(1, c.s);
        ASSERT_NE(mc, nullptr);
        ASSERT_NE(mc->hakoBmp, nullptr);
        const auto& bmp = *mc->hakoBmp;
        EXPECT_EQ(bmp.bitmapData,
                  library()->bitmap("view_1_" + std::to_string(c.s) + "_" + std::to_string(c.image)));
        if (c.image == 3) {
            const double sc = cell(*main, 1, c.s, 9);
            EXPECT_DOUBLE_EQ(bmp.scaleX, sc);
            EXPECT_DOUBLE_EQ(bmp.scaleY, sc);
            EXPECT_DOUBLE_EQ(bmp.x, -bmp.bitmapData->width() * sc / 2);
            EXPECT_DOUBLE_EQ(bmp.y, -bmp.bitmapData->height() * sc);
        } else {
            EXPECT_DOUBLE_EQ(bmp.scaleX, 0.25);
            EXPECT_DOUBLE_EQ(bmp.scaleY, 0.25);
            EXPECT_DOUBLE_EQ(bmp.x, cell(*main, 1, c.s, 11));
            EXPECT_DOUBLE_EQ(bmp.y, cell(*main, 1, c.s, 10));
        }
    }
    // Every one of the sixty stages has its marker.
    int markers = 0;
    for (int w = 1; w <= 12; ++w)
        for (int s = 1; s <= 5; ++s) markers += scene()->marker(w, s) != nullptr;
    EXPECT_EQ(markers, 60);
}

TEST_F(ViewSceneTest, TheHouseGlidesInForTwentyFourFramesAfterTheRevealThenOpens) {
    openHouse();
    auto& fade = *scene()->fade_pop;
    EXPECT_FALSE(scene()->zoomMc->visible) << "hidden while the tiles fall";
    EXPECT_FALSE(widget().isStarted());
    while (fade._is_stat() == 1) step(1);
    EXPECT_TRUE(scene()->zoomMc->visible);
    EXPECT_EQ(house().currentFrame(), 1);
    for (int f = 1; f <= 24; ++f) {
        step(1);
        EXPECT_EQ(house().currentFrame(), 1) << "frame " << f;
        EXPECT_FALSE(house().isPlaying()) << "frame " << f;
        if (f < 24) {
            EXPECT_GT(std::abs(widget().scaleX - 0.303), 1e-6) << "frame " << f;
        }
    }
    EXPECT_NEAR(widget().scaleX, 0.303, 1e-9);
    EXPECT_NEAR(widget().scaleY, 0.303, 1e-9);
    EXPECT_NEAR(centerPoint().x, 320, 1e-6);
    EXPECT_NEAR(centerPoint().y, 560, 1e-6);
    step(1);
    EXPECT_TRUE(house().isPlaying()) << "the house starts one frame after the glide";
    // It opens with its sound at frame 7 and rests open on 27, where the widget starts.
    EXPECT_TRUE(playedOf("SE_KAIHEI").empty());
    while (house().currentFrame() < 27) {
        EXPECT_FALSE(widget().isStarted());
        step(1);
    }
    ASSERT_EQ(playedOf("SE_KAIHEI").size(), 1u);
    EXPECT_EQ(playedOf("SE_KAIHEI")[0].houseFrame, 7);
    EXPECT_FALSE(house().isPlaying());
    step(1);
    EXPECT_TRUE(widget().isStarted());
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(house().getChildByName("ie_" + std::to_string(i))->visible);
}

// While the glide in runs, the rooms' drawings under the closed walls are not drawn: the picture is
// the one drawn with them; both floors show again before the house starts opening.
TEST_F(ViewSceneTest, TheRoomsUnderTheClosedWallsAreLeftOutOfTheGlideWithoutChangingThePicture) {
    openHouse();
    auto rooms = [&] {
        std::vector<std::shared_ptr<platform::DisplayObject>> out;
        for (const char* name : {"f_1", "f_2"})
            for (const auto& child :
                 house().getChildByNameAs<platform::DisplayObjectContainer>(name)->children())
                if (!dynamic_cast<HirakuHako*>(child.get())) out.push_back(child);
        return out;
    };
    auto picture = [&] { return rt->renderer().renderStage(rt->stage(), 640, 1120, 0)->pixels(); };
    while (scene()->fade_pop->_is_stat() == 1) step(1);
    ASSERT_EQ(rooms().size(), 2u);
    for (int f = 1; f <= 24; ++f) {
        step(1);
        if (f != 1 && f != 12 && f != 24) continue;
        for (const auto& room : rooms()) EXPECT_FALSE(room->visible) << "frame " << f;
        picture();  // the house's exact rasters, painted for a picture that is kept
        const auto without = picture();
        for (const auto& room : rooms()) room->visible = true;
        EXPECT_EQ(picture(), without) << "frame " << f;
        for (const auto& room : rooms()) room->visible = false;
    }
    while (house().currentFrame() < ViewScene::kOpenSoundFrame) step(1);
    for (const auto& room : rooms()) EXPECT_TRUE(room->visible);
}

// Rendered as the window renders at 1080 x 1920: the rasters of the glide's last frame are painted
// ahead during the glide, so that the frame makes none itself.
TEST_F(ViewSceneTest, TheGlidesLastFrameFindsItsRastersPaintedAhead) {
    openHouse();
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> target{
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1080, 1920), cairo_surface_destroy};
    auto& cache = rt->rasterCache();
    auto render = [&] { rt->renderer().renderStageInto(rt->stage(), target.get(), 0); };
    render();
    while (scene()->fade_pop->_is_stat() == 1) {
        step(1);
        render();
    }
    ASSERT_EQ(scene()->moveAssistFlg, 1);
    for (int f = 1; f < 24; ++f) {
        step(1);
        render();
    }
    EXPECT_EQ(cache.backgroundJobs(), 0u) << "painted before the glide's last frame";
    step(1);
    ASSERT_NEAR(widget().scaleX, 0.303, 1e-9) << "the glide's last frame";
    const auto made = cache.misses();
    render();
    EXPECT_EQ(cache.misses(), made) << "the glide's last frame";
}

TEST_F(ViewSceneTest, BackGlidesOutForSixteenFramesClosesTheHouseAndReturnsToTheSelection) {
    openHouse();
    // The back key does nothing before the house rests open.
    backKey();
    EXPECT_EQ(scene()->ido_flg, 0);
    while (house().currentFrame() < 20) step(1);
    backKey();
    EXPECT_EQ(scene()->ido_flg, 0);
    untilOpen();
    // Zoomed in somewhere, as after a drag and a pinch.
    widget().scaleX = widget().scaleY = 1.7;
    widget().x = -900;
    widget().y = -1500;
    backKey();
    EXPECT_EQ(scene()->ido_flg, 2);
    EXPECT_FALSE(scene()->back_btn->visible);
    EXPECT_FALSE(widget().isStarted()) << "stopped for the exit glide";
    // The back frame was the glide's first.
    for (int f = 2; f <= 16; ++f) {
        step(1);
        EXPECT_EQ(house().currentFrame(), 27) << "frame " << f;
    }
    EXPECT_NEAR(widget().scaleX, 0.303, 1e-9);
    EXPECT_NEAR(centerPoint().x, 320, 1e-6);
    EXPECT_NEAR(centerPoint().y, 560, 1e-6);
    step(1);
    EXPECT_EQ(house().currentFrame(), 28) << "the closing frames follow at once";
    EXPECT_TRUE(house().isPlaying());
    EXPECT_TRUE(house().getChildByName("ie_1")->visible) << "frame 1's script ran on the way";
    while (house().currentFrame() < 55) step(1);
    auto kaihei = playedOf("SE_KAIHEI");
    ASSERT_EQ(kaihei.size(), 2u);
    EXPECT_EQ(kaihei[1].houseFrame, 40);
    step(1);
    EXPECT_EQ(scene()->fade_pop->_is_mode(), 1) << "the cover at the last frame";
    for (int i = 0; i < 200 && controller().getStartClass() != SceneClass::of<SelectScene>(); ++i) step(1);
    EXPECT_EQ(controller().getStartClass(), SceneClass::of<SelectScene>());
}

TEST_F(ViewSceneTest, AQuickTapGlidesTheObjectToTheCentreAtDoubleSizeALongerPressDoesNot) {
    struct Case {
        int heldMs;
        bool glides;
    };
    for (const Case c : {Case{0, true}, Case{200, true}, Case{201, false}, Case{600, false}}) {
        SCOPED_TRACE("held " + std::to_string(c.heldMs) + " ms");
        openHouse();
        untilOpen();
        const std::size_t before = behaviorClicks().size();
        const auto at = markerPoint(5, 2);
        const auto anchor = anchorOf(5, 2);
        tapAt(at.x, at.y, c.heldMs);
        ASSERT_EQ(behaviorClicks().size(), before + 1) << "the event goes out either way";
        EXPECT_EQ(behaviorClicks().back(), "progress_22");
        EXPECT_EQ(scene()->moveAssistFlg == 1, c.glides);
        glideFrames();
        step(1);
        if (c.glides) {
            EXPECT_NEAR(widget().scaleX, 2, 1e-9);
            EXPECT_NEAR(onScreen(anchor).x, 320, 1e-6);
            EXPECT_NEAR(onScreen(anchor).y, 560, 1e-6);
        } else {
            EXPECT_NEAR(widget().scaleX, 0.303, 1e-9);
            EXPECT_TRUE(playedOf("SE_5_2").empty());
        }
    }
}

TEST_F(ViewSceneTest, ATapGlidesInFourFramesWhenBothStepsAreSmallElseInEight) {
    struct Case {
        double dx, dy;  // where the object's point stands from the screen centre
        int frames;
    };
    // Signed steps: an object far below or right of the centre has negative steps, which count as small.
    for (const Case c : {Case{20, 20, 4}, Case{-100, -100, 8}, Case{-30, 200, 4}, Case{-100, 20, 8}}) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        openHouse();
        untilOpen();
        // Move the house so that the object's point stands at (320 + dx, 560 + dy).
        const auto p = glidePoint(6, 3);
        widget().x += 320 + c.dx - p.x;
        widget().y += 560 + c.dy - p.y;
        const auto at = markerPoint(6, 3);
        const auto anchor = anchorOf(6, 3);
        tapAt(at.x, at.y);
        EXPECT_EQ(scene()->loop_num, c.frames);
        EXPECT_EQ(glideFrames(), c.frames + 1) << "it moves for loop_num frames and ends in the next";
        EXPECT_NEAR(onScreen(anchor).x, 320, 1e-6);
        EXPECT_NEAR(onScreen(anchor).y, 560, 1e-6);
        EXPECT_NEAR(widget().scaleX, 2, 1e-9);
    }
}

TEST_F(ViewSceneTest, ATappedBoxShakesForNineFramesWithItsSound) {
    openHouse(mixedStates);
    untilOpen();
    auto mc = scene()->marker(1, 1);
    const platform::Point home = scene()->marker(1, 1)->def_p;
    const auto at = markerPoint(1, 1);
    tapAt(at.x, at.y);
    ASSERT_EQ(behaviorClicks(), std::vector<std::string>{"progress_1"});
    glideFrames();
    // The frame the glide ends in starts the shake and takes its first step.
    ASSERT_EQ(playedOf("SE_BOIN").size(), 1u);
    EXPECT_TRUE(mc->_is_anim());
    std::vector<platform::Point> offsets{{mc->hakoBmp->x - home.x, mc->hakoBmp->y - home.y}};
    while (mc->_is_anim() && offsets.size() < 20) {
        step(1);
        offsets.push_back({mc->hakoBmp->x - home.x, mc->hakoBmp->y - home.y});
    }
    ASSERT_EQ(offsets.size(), 9u);
    EXPECT_NEAR(offsets[2].x, 2.55, 1e-9);
    EXPECT_NEAR(offsets[2].y, 3.75, 1e-9);
    EXPECT_NEAR(offsets[6].x, -2.55, 1e-9);
    EXPECT_NEAR(offsets[6].y, -3.75, 1e-9);
    EXPECT_NEAR(offsets[8].x, 0, 1e-9);
    EXPECT_NEAR(offsets[8].y, 0, 1e-9);
}

TEST_F(ViewSceneTest, ATappedObjectPlaysItsFinishClipWithItsSoundThenShowsItsImageAgain) {
    openHouse(mixedStates);
    untilOpen();
    auto mc = scene()->marker(1, 5);
    const auto at = markerPoint(1, 5);
    tapAt(at.x, at.y);
    glideFrames();
    ASSERT_NE(mc->anim_mc, nullptr);
    EXPECT_EQ(mc->anim_mc->symbolName, "clear_1_5");
    EXPECT_DOUBLE_EQ(mc->anim_mc->scaleX, cell(*main, 1, 5, 9));
    EXPECT_FALSE(mc->anim_mc->getChildByName("_haikei")->visible);
    EXPECT_FALSE(mc->hakoBmp->visible);
    EXPECT_EQ(playedOf("SE_1_5").size(), 1u);
    // While it plays the marker takes no tap: another tap on it sends nothing and changes nothing.
    step(3);
    const double scale = widget().scaleX;
    const std::size_t clicks = behaviorClicks().size();
    const auto still = mc->hakoBmp->getBounds(nullptr);  // where the clip shows the object
    tapAt(still.x + still.width / 2, still.y + still.height / 2);
    EXPECT_EQ(behaviorClicks().size(), clicks);
    EXPECT_EQ(scene()->moveAssistFlg, 0);
    EXPECT_DOUBLE_EQ(widget().scaleX, scale);
    int n = 0;
    while (mc->anim_mc && n < 200) {
        step(1);
        ++n;
    }
    EXPECT_EQ(mc->anim_mc, nullptr);
    EXPECT_TRUE(mc->hakoBmp->visible);
    EXPECT_TRUE(mc->mouseEnabled);
    EXPECT_EQ(playedOf("SE_1_5").size(), 1u);
}

TEST_F(ViewSceneTest, TapsReachTheMarkersThroughTheRoofAndTheWalls) {
    openHouse();
    untilOpen();
    // Every roof and wall layer shown over the rooms, as while the house is closed.
    for (int i = 1; i <= 6; ++i) house().getChildByName("ie_" + std::to_string(i))->visible = true;
    for (auto [w, s] : {std::pair{8, 4}, std::pair{4, 2}, std::pair{12, 5}}) {
        SCOPED_TRACE(std::to_string(w) + "_" + std::to_string(s));
        const auto at = markerPoint(w, s);
        tapAt(at.x, at.y);
        ASSERT_FALSE(behaviorClicks().empty()) << "the tap reached no marker";
        EXPECT_EQ(behaviorClicks().back(), "progress_" + std::to_string((w - 1) * 5 + s));
        glideFrames();
        step(60);
    }
}

TEST_F(ViewSceneTest, APressOnTheHouseAwayFromTheMarkersStillCountsAsAPressInTheScene) {
    openHouse();
    untilOpen();
    // Points on the walls and floors of rooms, between their objects.
    for (auto [x, y] : {std::pair{320.0, 300.0}, std::pair{100.0, 700.0}, std::pair{540.0, 900.0}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        step(20);
        const double before = scene()->touch_time;
        down(x, y);
        step(1);
        EXPECT_GT(scene()->touch_time, before);
        up(x, y);
        step(1);
    }
}

TEST_F(ViewSceneTest, ADragOrPinchInTheTapsFrameDropsTheTap) {
    openHouse();
    untilOpen();
    const std::size_t before = behaviorClicks().size();
    const auto at = markerPoint(3, 4);
    // The finger moves the house between press and release: the click still lands on the marker,
    // but the move cancels it.
    down(at.x, at.y);
    step(1);
    moveTo(at.x + 6, at.y + 4);
    up(at.x + 6, at.y + 4);
    step(1);
    EXPECT_EQ(behaviorClicks().size(), before);
    EXPECT_EQ(scene()->moveAssistFlg, 0);
}

TEST_F(ViewSceneTest, TheWidgetRunsOnlyWhileTheHouseRestsOpenAndStopsWithTheScene) {
    openHouse();
    // During the entry glide and the opening a drag moves nothing: the glide lands exactly, and
    // the house stays put while it opens.
    while (scene()->fade_pop->_is_stat() == 1) step(1);
    step(10);
    down(300, 600);
    step(1);
    moveTo(360, 660);
    step(1);
    up(360, 660);
    while (scene()->moveAssistFlg != 0) step(1);
    EXPECT_NEAR(centerPoint().x, 320, 1e-6);
    EXPECT_NEAR(centerPoint().y, 560, 1e-6);
    step(3);
    const double x0 = widget().x, y0 = widget().y;
    down(300, 600);
    step(1);
    moveTo(360, 660);
    step(1);
    up(360, 660);
    step(1);
    EXPECT_DOUBLE_EQ(widget().x, x0);
    EXPECT_DOUBLE_EQ(widget().y, y0);
    EXPECT_LT(house().currentFrame(), 27);
    untilOpen();
    // Open: the house follows the finger.
    const double x1 = widget().x, y1 = widget().y;
    down(300, 600);
    step(1);
    moveTo(340, 630);
    step(1);
    EXPECT_NEAR(widget().x, x1 + 40, 1e-6);
    EXPECT_NEAR(widget().y, y1 + 30, 1e-6);
    up(340, 630);
    step(1);
    // Leaving the scene ends every stage listening of the widget.
    scene()->_remove();
    const double x2 = widget().x;
    down(300, 600);
    step(1);
    moveTo(200, 500);
    step(1);
    EXPECT_DOUBLE_EQ(widget().x, x2);
    EXPECT_TRUE(widget().heldTouches().empty());
}

TEST_F(ViewSceneTest, ViewBoundsWidenWithTheScreenMargins) {
    struct Case {
        int screenW, screenH;
        int hosei, hosei_x;
    };
    for (const Case c : {Case{640, 1120, 0, 0}, Case{640, 1422, 151, 0}, Case{1000, 1120, 0, 180}}) {
        SCOPED_TRACE(std::to_string(c.screenW) + " x " + std::to_string(c.screenH));
        openHouse(allCleared, c.screenW, c.screenH);
        EXPECT_EQ(scene()->hosei, c.hosei);
        EXPECT_EQ(scene()->hosei_x, c.hosei_x);
        EXPECT_DOUBLE_EQ(widget().MIN_Y, -100 - c.hosei);
        EXPECT_DOUBLE_EQ(widget().MAX_Y, 1220 + c.hosei);
        EXPECT_DOUBLE_EQ(widget().MIN_X, -120 - c.hosei_x);
        EXPECT_DOUBLE_EQ(widget().MAX_X, 760 + c.hosei_x);
        EXPECT_DOUBLE_EQ(widget().SCALE_MAX, 2);
        EXPECT_DOUBLE_EQ(widget().SCALE_MAX_OVER, 3);
        EXPECT_DOUBLE_EQ(widget().SCALE_MIN, 0.303);
        EXPECT_DOUBLE_EQ(widget().SCALE_MIN_OVER, 0.303);
        // The back button sits in the corner of the visible area.
        EXPECT_DOUBLE_EQ(scene()->back_btn->x, 100 - c.hosei_x);
        EXPECT_DOUBLE_EQ(scene()->back_btn->y, 64 - c.hosei);
    }
}

TEST_F(ViewSceneTest, ThePinchZoomsTheOpenHouseAndSettlesWithinItsLimits) {
    openHouse();
    untilOpen();
    // Two fingers about the screen centre moving apart by 10 px per move.
    touch2(platform::TouchInput::Phase::Begin, 370, 560);
    down(270, 560);
    step(1);
    double d = 100;
    for (int i = 0; i < 80; ++i) {
        d += 10;
        touch2(platform::TouchInput::Phase::Move, 270 + d, 560);
        step(1);
    }
    EXPECT_NEAR(widget().scaleX, 3, 1e-9) << "a pinch reaches 3";
    up(270, 560);
    touch2(platform::TouchInput::Phase::End, 270 + d, 560);
    step(10);
    EXPECT_NEAR(widget().scaleX, 2, 1e-9) << "and settles to 2";
    EXPECT_TRUE(behaviorClicks().empty()) << "no tap came of it";
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// The start's snapshot is drawn ahead in the waiting frames, in steps through a cache of its own;
// whether the start comes after them, amid them or before them, it cuts its tiles from a picture of
// the scene as the start shows it, the same as one drawn from scratch.
TEST_F(ViewSceneTest, TheStartsSnapshotShowsTheSceneAsTheStartHasIt) {
    // The gate's window in seconds: 2 leaves the work ahead time to end, 0.5 (the default) none to
    // begin in the test's frames, 0.6 some.
    for (double seconds : {2.0, 0.6, 0.5}) {
        SCOPED_TRACE(seconds);
        quit();
        files = platform::MemoryFileSystem::create();
        launch("android", 30);
        dropSplash();
        controller().onetime_set_fps_ok_sec(seconds);
        controller().toScene(SceneClass::of<ViewScene>(), false);
        for (int i = 0; i < 400 && !scene(); ++i) frames(1);
        ASSERT_NE(scene(), nullptr);
        auto s = scene();
        // As the start drew it: the house shown, the transition not yet.
        const bool house = s->zoomMc->visible, transition = s->fade_pop->visible;
        s->zoomMc->visible = true;
        s->fade_pop->visible = false;
        const int most = snapshotcheck::differenceFromScratch(
            snapshotcheck::cutSnapshot(*main->bitmapDataMaster), *s, rt->renderer().pool());
        s->zoomMc->visible = house;
        s->fade_pop->visible = transition;
        EXPECT_LE(most, 2);
    }
}

}  // namespace
}  // namespace view
