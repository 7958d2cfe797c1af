// The in-house ad registry after start-up, the slot factories with their page addresses, the
// switches the scenes and the lifecycle call, and the pause switches for a video ad.
#include <gtest/gtest.h>

#include <functional>

#include "AdManagerFixture.h"
#include "ads/Ad.h"
#include "ads/AdZengamen.h"
#include "ads/Zengamen.h"
#include "platform/display/Sprite.h"
#include "platform/ext/WebView.h"

namespace {

// Expected addresses are put together as kPage, the kind, kSizes, the slot's own keys, then kTail.
// The keys sit between the sizes and the version, so a factory that appended them at the end would
// fail the comparisons.
constexpr const char* kPage = "http://127.0.0.1:18931/ad/kavel/kavel_";  // config/tinkerhaus.conf
// The display of a 1080 x 2160 screen: 640 x 1280; the android profile's runtime version is 33.
constexpr const char* kSizes = ".php?app_id=121&s_h=1120&s_w=640&d_h=1280&d_w=640";
constexpr const char* kTail = "&v_no=1.0.0&airVer=33";

// Each test starts from a finished start-up, so the footer slot, the in-house clips and the wall's
// parts already exist before its first line.
class RegistryTest : public AdManagerFixture {
  protected:
    // 1080 / 640 = 1.6875 and 2160 / 1.6875 = 1280, which gives the d_w and d_h in kSizes. Another
    // screen size here would change the expected addresses.
    void SetUp() override { launchQuiet("android", 1080, 2160); }
};

TEST_F(RegistryTest, StartUpRegistersTheFooterSlotAndTheInHouseClipsWithTheirTriggersOff) {
    // Asserted, not just expected, because the next line takes element 0.
    ASSERT_EQ(ads().adArr.size(), 1u);
    const Ad& footer = *ads().adArr[0];
    // Compares pointers: Main and the registry hold the same slot object, not two equal ones.
    EXPECT_EQ(ads().adArr[0], main->ad_fotter);
    EXPECT_EQ(footer.adUrl, std::string(kPage) + "fotter" + kSizes + kTail);
    EXPECT_EQ(footer.url_width, 640);
    EXPECT_EQ(footer.url_height, 100);
    // The slot holds 6 while the registry's own reload_sec, checked further down, holds 60, so the
    // two fields are not interchangeable.
    EXPECT_EQ(footer.reload_sec, 6) << "60 s as the slot keeps it";

    ASSERT_TRUE(ads().interAdMC);
    EXPECT_EQ(ads().interAdMC->url, std::string(kPage) + "600_500" + kSizes + "&width=600" + kTail);
    EXPECT_FALSE(ads()._is_disp_interAdMC());
    // The start call itself answers false here, so the clip exists with its address built but does
    // not come up on request.
    EXPECT_FALSE(ads()._start_interAdMC());

    ASSERT_TRUE(ads().jishaZengamen);
    EXPECT_EQ(ads().useJishaZengamenFlg, 1);
    EXPECT_DOUBLE_EQ(ads().jishaZengamenHaikei_alpha, 0.6);
    // The backdrop's alpha must match the registry's setting; checking both catches a clip that
    // was made without taking the value over.
    EXPECT_DOUBLE_EQ(ads().jishaZengamen->haikei->alpha, 0.6);
    EXPECT_FALSE(ads()._is_disp_jishaZengamen());

    EXPECT_EQ(ads().useJishaWallFlg, 1);
    // The wall's backdrop, close button and title are made although jishaWall itself stays null,
    // so code using these parts cannot take them as a sign that there is a wall.
    EXPECT_TRUE(ads().wallhaikei && ads().wallcolse_btn && ads().walltitle);
    EXPECT_FALSE(ads().jishaWall) << "the wall is never made";

    EXPECT_FALSE(ads().sceneChangeOn);
    EXPECT_FALSE(ads().houchiOn);
    EXPECT_FALSE(ads().chudanFukkiOn);
    EXPECT_EQ(ads().reload_sec, 60);
    EXPECT_EQ(ads().dispSec, 99999999);
    EXPECT_EQ(ads().useInterMovieFlg, 1) << "the first run's mark";
    EXPECT_FALSE(ads().sinsaCheck());
}

TEST_F(RegistryTest, EachFactoryMakesItsSlotWithItsPageKindKeysAndSize) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Ad>(AdManager&)> make;
        // The text up to the first '&' is the kind, and the rest, with its '&', is the keys.
        std::string kindAndKeys;  // between the sizes and the tail
        int w, h;
        int x, y;  // the slot's place
    };
    // The heights keep the proportion in the kind's name: 540 * 500 / 600 = 450 for the rectangle
    // and 200 * 180 / 300 = 120 for the native wide slot. Only the header has a place of its own;
    // the others start at -1000, -1000.
    const Case cases[] = {
        {"header", [](AdManager& a) { return a.addHeader(); }, "header", 640, 100, 0, -80},
        {"rectangle 540", [](AdManager& a) { return a.addRectangle(540); }, "600_500&width=540", 540, 450,
         -1000, -1000},
        {"rectangle", [](AdManager& a) { return a.addRectangle(); }, "600_500&width=600", 600, 500, -1000,
         -1000},
        {"in-feed", [](AdManager& a) { return a.addInFeed(); },
         "feed&icon_width=100&all_width=420&bgcolor=FFFFFF&textcolor=000000", 420, 100, -1000, -1000},
        {"native wide", [](AdManager& a) { return a.addNativeWide(200, "112233", "445566"); },
         "300_180&width=200&bgcolor=112233&textcolor=445566", 200, 120, -1000, -1000},
        {"icon", [](AdManager& a) { return a.addIcon(); }, "icon&width=100&bgcolor=000000&icon_no=1", 100,
         100, -1000, -1000},
    };
    // Starts at 1 for the footer slot. All cases share one launch, so the count grows by one with
    // each factory.
    std::size_t expectedCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slot = c.make(ads());
        ASSERT_TRUE(slot);
        ++expectedCount;
        ASSERT_EQ(ads().adArr.size(), expectedCount);
        EXPECT_EQ(ads().adArr.back(), slot) << "appended in order of making";
        // "icon&width=100..." splits into "icon" and "&width=100...". With no '&', as for
        // "header", find gives npos, so substr takes the whole text and the keys are empty.
        std::string kind = c.kindAndKeys.substr(0, c.kindAndKeys.find('&'));
        std::string keys = c.kindAndKeys.substr(kind.size());
        EXPECT_EQ(slot->adUrl, kPage + kind + kSizes + keys + kTail);
        EXPECT_EQ(slot->url_width, c.w);
        EXPECT_EQ(slot->url_height, c.h);
        EXPECT_EQ(slot->adW, c.w);
        EXPECT_EQ(slot->adH, c.h);
        EXPECT_EQ(slot->adX, c.x);
        EXPECT_EQ(slot->adY, c.y);
        EXPECT_TRUE(slot->webView->loads().empty()) << "no page loads";
    }
}

TEST_F(RegistryTest, TheFullScreenAdIsDroppedByItsStopAndNotMadeAgain) {
    // This copy of the pointer lets the test look at the clip after the registry has cleared its
    // own.
    auto clip = ads().jishaZengamen;
    clip->_start();  // the title never starts it; a test may
    // Makes sure the clip is on the display first; otherwise the null parent after the stop would
    // prove nothing.
    ASSERT_NE(clip->parent(), nullptr);
    ASSERT_TRUE(ads()._is_disp_jishaZengamen());
    ads()._stop_jishaZengamen();
    EXPECT_FALSE(ads().jishaZengamen);
    EXPECT_FALSE(ads()._is_disp_jishaZengamen());
    EXPECT_EQ(clip->parent(), nullptr) << "taken off the display";
    EXPECT_EQ(clip->adZengamen->StartFlg, 0) << "stopped through its own stop";
    ads()._stop_jishaZengamen();  // nothing left to stop
    // A start after the stop does not build a new clip: once dropped, the full-screen ad stays
    // away for the rest of the run.
    ads()._start_jishaZengamen();
    EXPECT_FALSE(ads().jishaZengamen);
}

// With jishaWall null from the start, both switches must cope with the missing wall, and the start
// must not create one.
TEST_F(RegistryTest, WallSwitchesAnswerFalseAndDoNothing) {
    ads()._stop_jishaWall();
    ads()._start_jishaWall();
    EXPECT_FALSE(ads()._is_disp_jishaWall());
    EXPECT_FALSE(ads().jishaWall);
}

TEST_F(RegistryTest, AVideoAdSuspendsTheGameAndOnlyItsEndResumesIt) {
    auto clip = ads().jishaZengamen;
    // One call sets both flags, suspends the game with the frame rate at 0, and drops the
    // full-screen ad.
    ads()._videoStart();
    EXPECT_EQ(ads().fukki_no_ad, 1);
    EXPECT_EQ(ads().auto_active_ng, 1);
    EXPECT_EQ(main->chudanFlg, 1) << "suspended";
    EXPECT_EQ(rt->stage().frameRate(), 0);
    EXPECT_FALSE(ads().jishaZengamen) << "the full-screen ad is dropped";

    // The application coming back while the video plays does not resume the game.
    rt->application().activate();
    // auto_active_ng is still 1 here, and the frames give a delayed resume the chance to show
    // itself.
    frames(2);
    EXPECT_EQ(main->chudanFlg, 1);

    // Clears auto_active_ng and resumes the game; that resume is what puts fukki_no_ad back to 0,
    // as the next test shows by leaving it out.
    ads()._videoEnd();
    EXPECT_EQ(ads().auto_active_ng, 0);
    EXPECT_EQ(main->chudanFlg, 0) << "resumed";
    EXPECT_EQ(ads().fukki_no_ad, 0) << "the resume used the video's allowance";
    EXPECT_EQ(rt->stage().frameRate(), 30);
}

// The flags are set by hand, without _videoStart, so the game was never suspended. _videoEnd then
// has nothing to resume, and fukki_no_ad keeps its 1 because no resume used it.
TEST_F(RegistryTest, AVideoEndWhileTheGameRunsChangesOnlyItsFlag) {
    ads().auto_active_ng = 1;
    ads().fukki_no_ad = 1;
    ads()._videoEnd();
    EXPECT_EQ(ads().auto_active_ng, 0);
    EXPECT_EQ(ads().fukki_no_ad, 1);
    EXPECT_EQ(main->chudanFlg, 0);
}

// Without a video, auto_active_ng is not in the way, so activation alone resumes the game, unlike
// in the video test.
TEST_F(RegistryTest, TheApplicationsSuspendAndResumeReachTheSlots) {
    rt->application().deactivate();
    frames(1);
    EXPECT_EQ(main->chudanFlg, 1);
    rt->application().activate();
    frames(1);
    EXPECT_EQ(main->chudanFlg, 0);
    // The switches leave the slots inert: nothing loads.
    ads()._adChudanAll();
    ads()._adActiveAll();
    ads()._adStopAll();
    EXPECT_TRUE(main->ad_fotter->webView->loads().empty());
    // Suspending, resuming and stopping all slots removes none of them from the registry.
    EXPECT_EQ(ads().adArr.size(), 1u);
}

}  // namespace
