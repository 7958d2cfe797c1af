// The full-screen in-house ad and the app wall with their page views, on a real hub: page address,
// title rule, the 3-second time-out, failure, the click rule and the wall's layout.
#include "ads/Zengamen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdAppJisha.h"
#include "ads/AdManager.h"
#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "app/HubFixture.h"
#include "platform/ext/WebView.h"
#include "platform/net/UrlOpener.h"

namespace {

// The phrase "Not Found" and its Japanese counterpart are not errors when they are the whole
// title, but are when "404 " or "この" stands before them. An empty title counts as an error too.
TEST(ZengamenTitle, ErrorPagesAreToldByTheirTitle) {
    struct Case {
        const char* title;
        bool error;
    };
    for (const Case& c : {Case{"404 Not Found", true}, Case{"Not Found", false}, Case{"", true},
                          Case{"Error 404", true}, Case{"ページが見つかりません", false},
                          Case{"このページが見つかりません", true}, Case{"Puzzle sale", false}})
        EXPECT_EQ(AdZengamen::isErrorTitle(c.title), c.error) << c.title;
}

TEST(ZengamenSize, DisplaySizeFollowsTheScreenRatio) {
    // The width is 640 and the height follows the ratio, rounded down: 640 * 1920 / 1080 = 1137.8
    // gives 1137.
    EXPECT_EQ(Zengamen::displaySize(1080, 1920, "Linux"), (std::pair<int, int>{640, 1137}));
    // At a width of 640 this screen would be just 853 high, so the height is held at 1120 and the
    // width grows: 1120 * 1536 / 2048 = 840.
    EXPECT_EQ(Zengamen::displaySize(1536, 2048, "Linux"), (std::pair<int, int>{840, 1120}));
    // The ratio alone would give a height of 1280; with this system name it stays at 1120.
    EXPECT_EQ(Zengamen::displaySize(1080, 2160, "Windows 10"), (std::pair<int, int>{640, 1120}));
}

class ZengamenTest : public HubFixture {
  protected:
    void SetUp() override {
        launch();
        dropSplash();
        platform::UrlOpener::setMode(platform::UrlOpener::Mode::Record);
        platform::UrlOpener::clearRecord();
        zen = std::make_shared<Zengamen>(main.get(), main->stage(), "maker.test", 121, "1.0.0", 1);
    }
    void TearDown() override { platform::UrlOpener::clearRecord(); }
    // Having a parent is taken as being on show; the ad is made without one and loses it again
    // when it closes.
    bool onMain() const { return zen->parent() != nullptr; }

    std::shared_ptr<Zengamen> zen;
};

// Before _start the ad has neither a parent nor a page view; the view is made by _start, so tests
// must fetch it afterwards.
TEST_F(ZengamenTest, MadeParkedAndIdle) {
    EXPECT_EQ(zen->stat, 0);
    EXPECT_EQ(zen->x, -3000);
    EXPECT_FALSE(zen->ad_waku->visible);
    EXPECT_FALSE(onMain());
    EXPECT_EQ(zen->wakuFrame, 1);
    EXPECT_EQ(zen->adZengamen->webView, nullptr);
    EXPECT_NE(zen->className().find("Zengamen"), std::string::npos);
}

TEST_F(ZengamenTest, StartLoadsThePageAndShowsItWhenComplete) {
    zen->_start();
    auto view = zen->adZengamen->webView;
    ASSERT_TRUE(view);
    ASSERT_EQ(view->loads().size(), 1u);
    const std::string& sent = view->loads().front();
    const std::string base = "http://maker.test/app_cm/300x250_disp_ver2.php?app_id=121&d_h=";
    // Just the beginning is compared, since the values of d_h and xram are not fixed.
    EXPECT_EQ(sent.rfind(base, 0), 0u) << sent;
    const auto at = sent.find("&xram=");
    ASSERT_NE(at, std::string::npos);
    // Skips the six characters of "&xram=" and reads the digits after them, a number from 1 to
    // 1000.
    const int ram = std::stoi(sent.substr(at + 6));
    EXPECT_GE(ram, 1);
    EXPECT_LE(ram, 1000);
    EXPECT_TRUE(onMain());
    EXPECT_EQ(zen->x, 0);

    view->completePage("Puzzle sale");
    EXPECT_EQ(zen->stat, 2);
    EXPECT_TRUE(zen->ad_waku->visible);
    EXPECT_FALSE(zen->loading->visible);
    EXPECT_EQ(view->viewPort().x, 80);
    EXPECT_EQ(view->viewPort().y, 431);
    EXPECT_NE(view->stage(), nullptr);
    // The time-out has to be off by now, or it would close an ad that is already showing.
    EXPECT_FALSE(zen->timerFlg);
}

TEST_F(ZengamenTest, TimeOutClosesAsIfThePlayerHad) {
    zen->_start();
    // Held here because closing clears the ad's own pointer, while the checks below still need the
    // view.
    auto view = zen->adZengamen->webView;
    // 2900 ms is just short of the 3 seconds; the further 200 ms make 3100 and pass it. Frames
    // must run after each step, as moving the clock alone does not let the ad react.
    clock().advance(2900);
    frames(1);
    EXPECT_TRUE(onMain());
    clock().advance(200);
    frames(2);
    EXPECT_FALSE(onMain());
    EXPECT_EQ(zen->x, -3000);
    EXPECT_EQ(zen->adZengamen->webView, nullptr);
    EXPECT_TRUE(view->disposed());
    EXPECT_FALSE(view->hasEventListener(platform::ext::WebView::LOCATION_CHANGING));
}

// A page that arrives with an error title ends in stat 9 rather than 2, with the timer stopped and
// the ad parked.
TEST_F(ZengamenTest, ErrorTitleFailsAndParks) {
    zen->_start();
    auto view = zen->adZengamen->webView;
    view->completePage("404 Not Found");
    EXPECT_EQ(zen->stat, 9);
    EXPECT_EQ(zen->x, -3000);
    EXPECT_FALSE(zen->timerFlg);
    // A failed ad is not placed on show again.
    zen->_start();
    EXPECT_EQ(zen->x, -3000);
}

TEST_F(ZengamenTest, ClickRuleOfThePageView) {
    zen->_start();
    auto view = zen->adZengamen->webView;
    view->completePage("Puzzle sale");
    EXPECT_TRUE(view->navigate(std::string("https://cdn.") + AdZengamen::kInViewFragment + "/x"));
    // Puts the view back on the loaded address after the permitted change, because a tap counts as
    // a click just while the view stands on that page.
    view->setLocation(zen->adZengamen->adUrl_ram);
    EXPECT_FALSE(view->navigate("https://shop.test/app"));
    EXPECT_EQ(platform::UrlOpener::opened(), std::vector<std::string>{"https://shop.test/app"});
    EXPECT_EQ(view->location(), zen->adZengamen->adUrl_ram);
}

}  // namespace

namespace {

class AppjishaTest : public HubFixture {
  protected:
    void SetUp() override {
        // A tall screen is chosen so that the cap on the display height comes into play.
        launch("android", 30, 1080, 2400);
        dropSplash();
        platform::UrlOpener::setMode(platform::UrlOpener::Mode::Record);
        platform::UrlOpener::clearRecord();
        wall = Appjisha::create(main.get(), main->stage(), "maker.test", 121, "1.0.0", 1, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override { platform::UrlOpener::clearRecord(); }
    std::shared_ptr<Appjisha> wall;
};

TEST_F(AppjishaTest, BuiltParkedWithItsAddressAndPageArea) {
    // 1080 × 2400 gives 640 × 1422, capped at 1280.
    EXPECT_EQ(wall->displaynHeight, 1280);
    // The page area in the address is the 640 by 1280 display less 20 in width and 120 in height,
    // the same size that _in has below.
    EXPECT_EQ(wall->adUrl,
              "http://maker.test/prof/index_ver3.php?app_id=121&v_no=1.0.0&width=620&height=1160&airVer=" +
                  std::to_string(main->adManager->airVer));
    EXPECT_EQ(wall->x, -3000);
    // Unlike Zengamen, the wall is a child of main from the start and is hidden by its position
    // alone.
    EXPECT_EQ(wall->parent().get(), main.get());
    EXPECT_EQ(wall->_in->width(), 620);
    EXPECT_EQ(wall->_in->height(), 1160);
    auto view = wall->adZengamen->webView;
    ASSERT_TRUE(view);
    // The view also exists and is on the stage before _start, parked at y -2000 and with no page
    // loaded yet.
    EXPECT_NE(view->stage(), nullptr);
    EXPECT_EQ(view->viewPort().y, -2000);
    EXPECT_TRUE(view->loads().empty());
}

TEST_F(AppjishaTest, StartCompleteAndClose) {
    wall->_start();
    auto view = wall->adZengamen->webView;
    ASSERT_EQ(view->loads().size(), 1u);
    view->completePage("More games");
    EXPECT_EQ(wall->stat, 2);
    EXPECT_FALSE(wall->loading->visible);
    EXPECT_EQ(view->viewPort().y, wall->adZengamen->adY);
    wall->call_stop(0);
    EXPECT_EQ(wall->x, -3000);
    EXPECT_EQ(view->viewPort().y, -2000);
    EXPECT_NE(view->stage(), nullptr);  // the wall's view stays on the stage
    // Shown again at once: the page is good.
    wall->_start();
    // Still one load: the second start shows the page already held instead of fetching it again.
    EXPECT_EQ(view->loads().size(), 1u);
    EXPECT_EQ(wall->x, 0);
}

TEST_F(AppjishaTest, ErrorTitleFailsEvenAfterAGoodPage) {
    wall->_start();
    auto view = wall->adZengamen->webView;
    // This phrase as the whole title is not an error, so the page counts as good and stat becomes
    // 2.
    view->completePage("ページが見つかりません");
    EXPECT_EQ(wall->stat, 2);
    // A later completion is judged afresh: the empty title turns the good state into a failure and
    // moves the view out of sight.
    view->completePage("");
    EXPECT_EQ(wall->stat, 9);
    EXPECT_EQ(view->viewPort().y, -2000);
}

TEST_F(AppjishaTest, DeletedViewLeavesNoListener) {
    // Keeps the view alive past its deletion, so that its listeners and stage can be checked.
    auto view = wall->adZengamen->webView;
    wall->adZengamen->_deleteWebView();
    EXPECT_TRUE(view->disposed());
    EXPECT_FALSE(view->hasEventListener(platform::ext::WebView::LOCATION_CHANGING));
    EXPECT_EQ(view->stage(), nullptr);
    // Without a view the switches do nothing.
    wall->_chudan();
    wall->_onActive();
    wall->call_stop(0);
    EXPECT_EQ(wall->adZengamen->webView, nullptr);
}

}  // namespace
