// The in-house web-view slots and the interstitial clip, on a real hub: no page ever loads, the
// clip refuses every start, the click rule sends taps to the system browser, and a slot that goes
// leaves its view without listeners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AD_NG.h"
#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "ads/InterAdMC.h"
#include "app/HubFixture.h"
#include "app/MyClickManager.h"
#include "platform/display/EventType.h"
#include "platform/ext/WebView.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/SharedObject.h"

namespace {

using platform::ext::WebView;

// Gives each test a launched hub with the splash gone and browser openings recorded, so that a
// test can check which addresses would have been opened.
class InHouseAds : public HubFixture {
  protected:
    void SetUp() override {
        launch();
        dropSplash();
        platform::UrlOpener::setMode(platform::UrlOpener::Mode::Record);
        // The record is static and shared between tests, so it is emptied before and after each
        // one.
        platform::UrlOpener::clearRecord();
    }
    void TearDown() override { platform::UrlOpener::clearRecord(); }

    AdManager& ads() { return *main->adManager; }

    // A slot of ads() whose page counts as loaded and complete at `loaded` (as if it had loaded it).
    std::shared_ptr<Ad> loadedSlot(const std::string& loaded) {
        // The fields are set by hand, without a page load. The view's location must equal
        // adUrl_ram and compFlg must be 1, or the slot does not treat a change of location as a
        // click.
        auto slot =
            std::make_shared<Ad>(main.get(), &ads(), "http://maker.test/ad/p.php?app_id=1", 60, 600, 500);
        slot->adUrl_ram = loaded;
        slot->compFlg = 1;
        slot->ngFlg = 0;
        slot->webView->setLocation(loaded);
        return slot;
    }
    void setNgList(std::vector<std::string> entries) {
        // Replaces the whole list in the shared object that adNG reads from, so entries of an
        // earlier call do not add up.
        auto list = platform::Value::array();
        for (auto& e : entries) list.push(platform::Value(e));
        ads().adNG->so->data().set(AD_NG::kKey, std::move(list));
    }
};

// Calls the slot's entry points directly and through the manager, then lets frames pass, and
// expects no load, no address and no display event from any of it.
TEST_F(InHouseAds, FooterSlotNeverLoadsAndStaysOffScreen) {
    auto footer = main->ad_fotter;
    ASSERT_TRUE(footer && footer->webView);
    int shown = 0;
    footer->addEventListener(Ad::DISPLAY_OK, [&](platform::Event&) { ++shown; });
    // Everything the scenes and the lifecycle call on it.
    footer->_start();
    footer->_reload_sec_over();
    footer->_chudan();
    footer->_onActive();
    ads()._adStopAll();
    ads()._adActiveAll();
    frames(30);
    EXPECT_TRUE(footer->webView->loads().empty());
    // A y of -2000 is where a view is parked out of sight; other tests here check the same value.
    EXPECT_EQ(footer->webView->viewPort().y, -2000);
    EXPECT_EQ(footer->StartFlg, 0);
    EXPECT_EQ(footer->ngFlg, 99);
    EXPECT_TRUE(footer->adUrl_ram.empty());
    EXPECT_EQ(shown, 0);
    // The footer place: bottom edge of the real screen, Main's display width.
    EXPECT_EQ(footer->adW, main->displayWidth);
    // The 1120 high layout is centred, so half of the extra height lies below it, and the slot
    // begins 100 above the bottom edge. A display height of 1280 would give 1120 + 80 - 100 =
    // 1100.
    EXPECT_EQ(footer->adY, 1120 + (main->displaynHeight - 1120) / 2 - 100);
}

// Pins both sides of the limit: 29 throws with this exact message, 30 is accepted.
TEST_F(InHouseAds, ReloadPeriodBelowThirtySecondsThrows) {
    try {
        Ad slot(main.get(), &ads(), "http://maker.test/a", 29, 10, 10);
        FAIL() << "made a slot with 29 s";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "AD ERROR:リロード秒数は30秒以上にしてください");
    }
    Ad ok(main.get(), &ads(), "http://maker.test/a", 30, 10, 10);
    // The field does not hold the argument itself: a period of 30 leaves 3 here.
    EXPECT_EQ(ok.reload_sec, 3);
}

TEST_F(InHouseAds, InterstitialRefusesEveryStart) {
    auto inter = ads().interAdMC;
    ASSERT_TRUE(inter);
    frames(2);
    // Main leaves all three triggers off.
    EXPECT_FALSE(inter->getSceneChangeOn());
    EXPECT_FALSE(inter->getHouchiOn());
    EXPECT_FALSE(inter->getChudanFukkiOn());
    // Even with every trigger on and the idle count at its limit, the review check refuses.
    inter->setSceneChangeOn(true);
    // With all the switches on, a refusal below can no longer be put down to a trigger that is
    // off.
    inter->setHouchiOn(true);
    inter->setChudanFukkiOn(true);
    inter->setHouchiDispSec(1);
    EXPECT_FALSE(inter->_start());
    EXPECT_FALSE(inter->_start_houchi());
    // Three seconds' worth of frames, well past the idle limit of one second, gives the per-frame
    // handler its chance to start the clip as well.
    frames(main->fps * 3);
    EXPECT_EQ(inter->dispFlg, 0);
    EXPECT_FALSE(inter->visible);
    EXPECT_FALSE(ads()._is_disp_interAdMC());
    EXPECT_EQ(ads().houchiFPSCntNow, 0);
    EXPECT_TRUE(inter->ad->webView->loads().empty());
}

TEST_F(InHouseAds, InterstitialSlotTakesTheAdArea) {
    auto inter = ads().interAdMC;
    ASSERT_TRUE(inter && inter->ad);
    EXPECT_EQ(inter->ad->shurui, 1);
    EXPECT_EQ(inter->ad->url_width, 600);
    EXPECT_EQ(inter->ad->url_height, 500);
    EXPECT_EQ(inter->ad->adX, 20);
    // With the 20 above, this centres 600 by 500 in 640 by 1120: (640 - 600) / 2 = 20 and (1120 -
    // 500) / 2 = 310.
    EXPECT_EQ(inter->ad->adY, 310);
    EXPECT_EQ(inter->ad->webView->viewPort().y, -2000);
}

// A switch takes effect on the next frame, and its effect is visible as an entry for main in the
// click manager. Both orders within one frame are tried: on then off leaves no entry, off then on
// leaves one.
TEST_F(InHouseAds, IdleTriggerOnlyTheLastSwitchOfAFrameCounts) {
    auto inter = ads().interAdMC;
    auto& clicks = *main->myClickManager;
    const MyClickManager::Object root = main;
    // Lets the switches made during launch take effect first, so that the entry seen later comes
    // from this test.
    frames(1);
    inter->setHouchiOn(true);
    inter->setHouchiOn(false);
    frames(1);
    EXPECT_EQ(clicks.entryOf(root), nullptr);
    inter->setHouchiOn(false);
    inter->setHouchiOn(true);
    EXPECT_EQ(clicks.entryOf(root), nullptr);  // not before the next frame
    frames(1);
    EXPECT_NE(clicks.entryOf(root), nullptr);
    inter->setHouchiOn(false);
    frames(1);
    EXPECT_EQ(clicks.entryOf(root), nullptr);
}

// One change of location: the list in force, the address asked for and the expected outcome. The
// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct ClickCase {
    const char* name;
    std::vector<std::string> ngList;
    std::string target;
    bool opened;  // cancelled in the view and sent to the browser
};

class ClickRule : public InHouseAds, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRule, LocationChange) {
    const auto& c = GetParam();
    setNgList(c.ngList);
    const std::string loaded = "http://maker.test/ad/p.php?app_id=1&xram=17";
    auto slot = loadedSlot(loaded);
    int clicks = 0;
    slot->addEventListener(Ad::CLICK, [&](platform::Event&) { ++clicks; });
    // navigate returns true when the view may go on to the target and false when a listener
    // cancelled the change.
    const bool wentOn = slot->webView->navigate(c.target);
    EXPECT_EQ(wentOn, !c.opened);
    EXPECT_EQ(clicks, c.opened ? 1 : 0);
    if (c.opened && c.target.rfind("http", 0) == 0) {
        EXPECT_EQ(platform::UrlOpener::opened(), std::vector<std::string>{c.target});
        // The cancelled change leaves the view on its own page, so the slot stays ready for
        // another tap.
        EXPECT_EQ(slot->webView->location(), loaded);
    } else {
        EXPECT_TRUE(platform::UrlOpener::opened().empty());
    }
}

// The same shop address stays in the view under an empty list and goes to the browser once the
// list holds "cdn.test": without entries the rule sends nothing out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRule,
    ::testing::Values(ClickCase{"EmptyListStaysInView", {}, "https://shop.test/app", false},
                      ClickCase{
                          "ListedTargetStaysInView", {"  cdn.test \r\n", ""}, "https://cdn.test/x", false},
                      ClickCase{"TapOpensBrowser", {"cdn.test"}, "https://shop.test/app", true},
                      ClickCase{"NonWebTargetIsCancelledNotOpened", {"cdn.test"}, "intent://shop", true}),
    [](const auto& info) { return std::string(info.param.name); });

// This list and target would open the browser for a loaded slot, as TapOpensBrowser shows. Each
// half breaks one condition, so a failure points to that condition.
TEST_F(InHouseAds, NoClickUnlessThePageIsTheLoadedOne) {
    setNgList({"cdn.test"});
    auto slot = loadedSlot("http://maker.test/ad/p.php?app_id=1&xram=17");
    slot->compFlg = 0;  // not complete yet
    EXPECT_TRUE(slot->webView->navigate("https://shop.test/a"));
    auto other = loadedSlot("http://maker.test/ad/p.php?app_id=1&xram=17");
    // The view still stands at xram=17, so its location no longer matches the address the slot
    // holds.
    other->adUrl_ram = "http://maker.test/ad/p.php?app_id=1&xram=18";  // a different load
    EXPECT_TRUE(other->webView->navigate("https://shop.test/a"));
    EXPECT_TRUE(platform::UrlOpener::opened().empty());
}

TEST_F(InHouseAds, ErrorMarksFailedOnceAndGoesOutOfSight) {
    auto slot = std::make_shared<Ad>(main.get(), &ads(), "http://maker.test/a", 60, 600, 500);
    // Gives the view an ordinary place first, so that the y of -2000 below can be put down to the
    // failure.
    slot->_set_position_old(5, 7, 600, 500);
    int ng = 0;
    slot->addEventListener(Ad::DISPLAY_NG, [&](platform::Event&) { ++ng; });
    slot->webView->failPage();
    EXPECT_EQ(slot->ngFlg, 1);
    EXPECT_EQ(ng, 1);
    EXPECT_EQ(slot->webView->viewPort().y, -2000);
    // A good, complete page ignores a late error.
    slot->ngFlg = 0;
    // Together with the cleared ngFlg this stands for a page that finished well; the counter
    // staying at 1 shows that no second event was sent.
    slot->compFlg = 1;
    slot->webView->failPage();
    EXPECT_EQ(ng, 1);
    EXPECT_EQ(slot->ngFlg, 0);
}

TEST_F(InHouseAds, GoneSlotLeavesNoListenerOnItsView) {
    auto slot = std::make_shared<Ad>(main.get(), &ads(), "http://maker.test/a", 60, 600, 500);
    // This second owner keeps the view alive after the slot has gone, so its listeners can still
    // be looked at.
    std::shared_ptr<WebView> view = slot->webView;
    // Without this check the later ones would also pass for a slot that had never listened.
    ASSERT_TRUE(view->hasEventListener(WebView::LOCATION_CHANGING));
    slot.reset();
    EXPECT_FALSE(view->hasEventListener(WebView::LOCATION_CHANGING));
    EXPECT_FALSE(view->hasEventListener(WebView::ERROR));
    EXPECT_FALSE(view->hasEventListener(platform::events::COMPLETE));
    EXPECT_TRUE(view->disposed());
    EXPECT_EQ(view->stage(), nullptr);
    // Events the page side still sends reach nothing.
    view->navigate("https://shop.test/a");
    EXPECT_TRUE(platform::UrlOpener::opened().empty());
}

TEST_F(InHouseAds, GoneInterstitialStopsItsFrameHandler) {
    // A weak pointer watches the clip without owning it. Both the display list and the manager
    // must let go before it can expire.
    std::weak_ptr<InterAdMC> weak = ads().interAdMC;
    main->removeChild(ads().interAdMC);
    ads().interAdMC.reset();
    EXPECT_TRUE(weak.expired());
    frames(3);  // its per-frame handler went with it
}

}  // namespace
