// The clear: the banner's frame scripts, the flying key's flight, and the clear pop-up's timeline in
// frames (sounds, the prize, the key flying into its counter, the buttons), its choices through the
// interstitial, its native ad and the about-us panel on a room's fifth stage.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PopsFixture.h"
#include "ads/AdManager.h"
#include "app/BitmapDataMaster.h"
#include "app/StaticStringKey.h"
#include "bridges/VorlinAdvert.h"
#include "platform/display/TextField.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/OverlayLayer.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/net/UrlOpener.h"
#include "play/AnimStar.h"
#include "play/BaseStar.h"
#include "play/ClearMC.h"
#include "play/ClearPop.h"
#include "save/MyFileObject.h"

namespace {

using Strings = std::vector<std::string>;
using Kind = platform::ext::PublisherSdkSim::Kind;

// Walks a dotted path of child names from root, one container per name. For "hukidasiMC.key_su_2"
// the first pass takes the 10 characters before the dot, sets from to 11 and looks up "key_su_2"
// inside that child. The result is null when a name is missing or when a child in the middle of
// the path is not a container.
std::shared_ptr<platform::DisplayObject> find(platform::DisplayObjectContainer& root,
                                              const std::string& path) {
    platform::DisplayObjectContainer* node = &root;
    std::shared_ptr<platform::DisplayObject> found;
    std::size_t from = 0;
    for (;;) {
        const auto dot = path.find('.', from);
        found = node->getChildByName(path.substr(from, dot == std::string::npos ? dot : dot - from));
        // One exit for two outcomes: a missing child returns null, and the last name, with no dot
        // after it, returns the child just found.
        if (!found || dot == std::string::npos) return found;
        node = dynamic_cast<platform::DisplayObjectContainer*>(found.get());
        if (!node) return nullptr;
        from = dot + 1;
    }
}
// Null means either that the path leads nowhere or that the object there has another type. Most
// callers dereference the result directly, so a renamed child crashes the test instead of failing
// an expectation.
template <class T>
std::shared_ptr<T> findAs(platform::DisplayObjectContainer& root, const std::string& path) {
    return std::dynamic_pointer_cast<T>(find(root, path));
}

// Drives one pop-up at a time the way its owner would. The tests open it through openPop, advance
// it with step and read the results from the pop-up's fields, the recorded sounds and the recorded
// SDK calls.
class ClearTest : public PopsFixture {
  protected:
    std::shared_ptr<platform::ext::PublisherSdkSim> sdk() { return rt->extensions().publisher(); }
    // Counts the recorded calls of one name to the advert extension. Tests that need the calls of
    // a single action clear rt->sdkRecord() just before it.
    int callCount(const std::string& name) {
        int n = 0;
        for (const auto& c : calls(VorlinAdvert::EXTENSION_ID))
            if (c.name == name) ++n;
        return n;
    }
    std::vector<platform::ext::SdkEntry> callsNamed(const std::string& name) {
        std::vector<platform::ext::SdkEntry> out;
        for (const auto& c : calls(VorlinAdvert::EXTENSION_ID))
            if (c.name == name) out.push_back(c);
        return out;
    }
    // Writes the three counters at indexes 1 to 3, the same numbers the key kinds use. Index 0 is
    // left as it was. Call it before openPop, since the pop-up fills in its counter texts when it
    // opens.
    void setKeys(int k1, int k2, int k3) {
        auto& keys = main->so->data.at("kagi_su");
        keys.set(1, k1);
        keys.set(2, k2);
        keys.set(3, k3);
    }
    // Restarts the step count, so every step number in a test is relative to _open. The heard map
    // is not cleared here, so a test that opens several pop-ups and checks sound times has to
    // clear it itself.
    std::shared_ptr<ClearPop> openPop(int first, int kind, int world = 1, int stage = 1) {
        pop = put(ClearPop::create(first, kind));
        pop->_open(world, stage);
        steps = 0;
        return pop;
    }
    // One frame of the owner's clear pop-up phase: the clips advance, then its _loop.
    void step() {
        frames(1);
        pop->_loop();
        ++steps;
        // The count goes up before the sounds are filed, so a sound started during the first step
        // is heard on step 1. Reading sounds() also empties it, which keeps each sound on the one
        // step where it started.
        for (const auto& s : sounds()) heard[s].push_back(steps);
    }
    // The condition is tested before each step, so nothing advances if it already holds, and once
    // more at the end, so it must have no side effects. A failed ASSERT leaves only this helper,
    // and the calling test carries on.
    void stepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) step();
        ASSERT_TRUE(done());
    }
    std::string counter(int kind) {
        return findAs<platform::TextField>(*pop, "hukidasiMC.key_su_" + std::to_string(kind))->text();
    }
    platform::MovieClip& button(const std::string& name) { return *findAs<platform::MovieClip>(*pop, name); }
    // Follows the tap with one _loop pass so that the pop-up can act on the press before the
    // checks. It advances no clip and adds nothing to steps.
    void tapButton(const std::string& name) {
        auto p = at(*find(*pop, name + "._anim._btn"));
        tap(p.x, p.y);
        pop->_loop();
    }
    // Runs until the close and retry buttons have finished their entry.
    void untilButtonsRest() {
        // Two waits are needed because the close button also rests before its entry starts, on
        // frame 2. The flag says the entry has begun, and only then does reaching the last frame
        // mean it is over. The close button alone is watched, for both.
        stepUntil([&] { return pop->btn_anim_flg == 1; });
        stepUntil([&] { return button("closeBtn").currentFrame() == button("closeBtn").totalFrames(); });
    }
    // Loads the interstitial and the native ad of the simulated SDK.
    void loadAds() {
        main->adManager->initIntersitial();
        main->adManager->initNative();
        // Gives the simulated loads 120 frames, which is 4 seconds at 30 fps. An ad shown in one
        // round has to be loaded again for the next, so looping tests call this on every pass.
        for (int i = 0; i < 120; ++i) frames(1);
        ASSERT_TRUE(VorlinAdvert::isReadyInterstitial(AdManager::intersUnitId));
        ASSERT_TRUE(main->adManager->isNativeReady());
    }

    std::shared_ptr<ClearPop> pop;
    int steps = 0;
    std::map<std::string, std::vector<int>> heard;  // effect -> steps on which it started
};

TEST_F(ClearTest, BannerHidesItsPoppersAtFirstAndPopsThemAtTheEnd) {
    auto banner = put(ClearMC::create());
    auto k1 = banner->getChildByNameAs<platform::MovieClip>("k1");
    auto k2 = banner->getChildByNameAs<platform::MovieClip>("k2");
    for (auto& k : {k1, k2}) {
        EXPECT_FALSE(k->visible);
        EXPECT_FALSE(k->isPlaying());
    }
    // Stops one frame short of the change, to show that the poppers are still hidden on frame 29
    // and appear exactly on frame 30.
    ASSERT_TRUE(until(*banner, 29));
    EXPECT_FALSE(k1->visible);
    frame();
    ASSERT_EQ(banner->currentFrame(), 30);
    for (auto& k : {k1, k2}) {
        EXPECT_TRUE(k->visible);
        // The poppers become visible already on their own frame 11 and play on from there. Two
        // banner frames later they stand on 13, as checked below.
        EXPECT_EQ(k->currentFrame(), 11);
        EXPECT_TRUE(k->isPlaying());
    }
    frame();
    EXPECT_EQ(banner->currentFrame(), 31);
    frame();
    EXPECT_EQ(k1->currentFrame(), 13);  // the pop, two frames after the banner's frame 30
    // Far more frames than either clip has left. The banner must hold on frame 31 while the
    // poppers run out and stop on their last frame.
    run(40);
    EXPECT_EQ(banner->currentFrame(), 31);
    EXPECT_FALSE(banner->isPlaying());
    EXPECT_EQ(k1->currentFrame(), k1->totalFrames());
    EXPECT_FALSE(k1->isPlaying());
}

// Each _loop keeps 85 percent of the remaining distance, so after n frames it is d x 0.85^n, and
// the flight ends once that falls below 1. For 5 px, nine frames leave about 1.16 and the tenth
// leaves about 0.98, hence 10.
TEST_F(ClearTest, StraightFlightCovers15PercentOfWhatIsLeftEachFrame) {
    struct Case {
        platform::Point start, end;
        int frames;  // until the arrival
    };
    const Case cases[] = {
        {{0, 0}, {300, 0}, 36},                              // 300 x 0.85^36 < 1 <= 300 x 0.85^35
        {{100, 400}, {100, 100}, 36}, {{0, 0}, {3, 4}, 10},  // 5 px
        {{10, 10}, {10.5, 10}, 1},                           // under a pixel
        {{7, 7}, {7, 7}, 1},                                 // no distance at all: it stands on the end point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start.x) + "," + std::to_string(c.start.y));
        auto star = AnimStar::create();
        EXPECT_FALSE(star->visible);
        star->_init(c.end);
        // The second argument 1 asks for the straight flight, whose control point is the midpoint
        // of start and end. Without it, one of the curved control points is taken, as the next
        // test shows.
        star->_start(c.start, 1);
        EXPECT_EQ(star->_is_stat(), BaseStar::STAT_FLYING);
        EXPECT_TRUE(star->visible);
        EXPECT_EQ(star->x, c.start.x);
        EXPECT_EQ(star->chukeiPoint, (platform::Point{(c.start.x + c.end.x) / 2, (c.start.y + c.end.y) / 2}));
        int n = 0;
        double before = star->dis;
        // The cap of 100 ends the loop if the key never arrives. The longest case needs 36 frames,
        // so a run into the cap shows up in the frame count below.
        while (star->_is_stat() == BaseStar::STAT_FLYING && n < 100) {
            star->_loop();
            ++n;
            EXPECT_NEAR(star->dis, before * 0.85, 1e-9);
            before = star->dis;
            // On the straight line from start to end.
            const double cross =
                (star->x - c.start.x) * (c.end.y - c.start.y) - (star->y - c.start.y) * (c.end.x - c.start.x);
            // The cross product of the travelled vector and the whole vector is zero exactly when
            // the key lies on the line. It also holds for the case with no distance, where both
            // vectors are zero.
            EXPECT_NEAR(cross, 0, 1e-6);
        }
        EXPECT_EQ(n, c.frames);
        EXPECT_EQ(star->_is_stat(), BaseStar::STAT_ARRIVED);
        // Arrival means closer than one pixel, not a snap onto the end point, so the position is
        // compared with a tolerance of 1.
        EXPECT_NEAR(star->x, c.end.x, 1);
        EXPECT_NEAR(star->y, c.end.y, 1);
        star->_loop();  // arrived keys go on stepping until parked
        EXPECT_EQ(star->_is_stat(), BaseStar::STAT_ARRIVED);
        // Parking hides the key and moves it to 3000, 3000. A parked key must ignore _loop, or it
        // would drift back from there towards its old end point.
        star->_owari();
        EXPECT_EQ(star->_is_stat(), BaseStar::STAT_PARKED);
        EXPECT_FALSE(star->visible);
        EXPECT_EQ(star->x, 3000);
        EXPECT_EQ(star->y, 3000);
        star->_loop();
        EXPECT_EQ(star->x, 3000);
    }
}

TEST_F(ClearTest, CurvedFlightTakesOneOfItsThreeControlPoints) {
    // The control point varies from one flight to the next, so the test repeats and accepts any of
    // the three on each round. It does not require all three to turn up.
    for (int i = 0; i < 30; ++i) {
        auto star = AnimStar::create();
        const platform::Point start{400, 500}, end{120, 80};
        star->_init(end);
        star->_start(start);
        const auto c = star->chukeiPoint;
        // The numbers follow from the two points: 420 is the vertical difference 500 - 80, and 280
        // in the third case is the horizontal difference 400 - 120. The first two cases take x
        // from a range, so only their y is exact.
        const bool right = c.x >= 600 && c.x <= 700 && c.y == 420 - 200;
        const bool left = c.x >= 0 && c.x <= 200 && c.y == 420;
        const bool diff = c.x == 280 && c.y == 420;
        EXPECT_TRUE(right || left || diff) << c.x << "," << c.y;
        // The straight distance is about 505 px, which at 15 percent a frame takes 39 frames, so
        // 60 leaves room to spare.
        for (int n = 0; n < 60; ++n) star->_loop();
        EXPECT_EQ(star->_is_stat(), BaseStar::STAT_ARRIVED);
        EXPECT_NEAR(star->x, end.x, 1);
    }
}

TEST_F(ClearTest, KeyClipShowsTheKeyOfAKindCentred) {
    auto star = AnimStar::create();
    // Changing from kind 3 to kind 1 must replace the bitmap, not add a second one, so the clip
    // still has one child after each change. The offset of minus half the size puts the key's
    // centre on the clip's origin.
    for (int kind : {3, 1}) {
        star->_change_key(kind);
        ASSERT_EQ(star->numChildren(), 1);
        auto key = main->bitmapDataMaster->getKagi(kind);
        EXPECT_EQ(star->keyBmp->bitmapData, key);
        EXPECT_EQ(star->keyBmp->x, -key->width() / 2.0);
        EXPECT_EQ(star->keyBmp->y, -key->height() / 2.0);
    }
    star->_remove();
    EXPECT_EQ(star->numChildren(), 0);
}

TEST_F(ClearTest, BuiltRestingOnItsEmptyFrameWithTheKeysInPlace) {
    auto p = put(ClearPop::create(1, 3));
    EXPECT_EQ(p->currentFrame(), 2);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->_is_stat(), 0);
    EXPECT_TRUE(find(*p, "_en")->visible);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(find(*p, "_zh_" + std::to_string(k))->visible);
    EXPECT_FALSE(find(*p, "aboutusobj")->visible);
    for (const char* b : {"closeBtn", "retryBtn", "kamera_btn"}) {
        auto clip = findAs<platform::MovieClip>(*p, b);
        EXPECT_EQ(clip->currentFrame(), 2) << b;
        EXPECT_FALSE(clip->visible) << b;
    }
    for (int k = 1; k <= 3; ++k) {
        auto icon = findAs<platform::MovieClip>(*p, "hukidasiMC._key_" + std::to_string(k));
        EXPECT_EQ(icon->currentFrame(), 1);
        auto star = findAs<AnimStar>(*icon, "_anim");
        ASSERT_NE(star, nullptr);
        EXPECT_TRUE(star->visible);
        EXPECT_EQ(star->keyBmp->bitmapData, main->bitmapDataMaster->getKagi(k));
    }
    auto icon3 = find(*p, "hukidasiMC._key_3");
    // The flight's target is set at construction from the icon of the earned kind. The icon's own
    // x and y are compared as they stand, with no conversion between containers.
    EXPECT_EQ(p->get_key->endPoint, (platform::Point{icon3->x, icon3->y}));
    EXPECT_EQ(p->get_key->keyBmp->bitmapData, main->bitmapDataMaster->getKagi(3));
    EXPECT_FALSE(p->get_key->visible);
    auto prize = findAs<platform::MovieClip>(*p, "get_sho");
    EXPECT_FALSE(prize->visible);
    EXPECT_EQ(prize->currentFrame(), 1);
    EXPECT_EQ(findAs<AnimStar>(*p, "get_sho._anim._anim")->keyBmp->bitmapData,
              main->bitmapDataMaster->getKagi(3));
    run(30);
    EXPECT_EQ(p->currentFrame(), 2);  // stays closed until opened
}

TEST_F(ClearTest, OpeningFillsInTheStageAndReportsTheClear) {
    main->enterTime = 1;
    setKeys(4, 2, 7);
    openPop(1, 2, 2, 4);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_TRUE(pop->isPlaying());
    // The number runs through the rooms with five stages each: room 2, stage 4 gives (2 - 1) x 5 +
    // 4 = 9, padded to two digits. The events use the same number without the padding.
    EXPECT_EQ(findAs<platform::TextField>(*pop, "no_mc.no_txt")->text(), "No.09");
    EXPECT_EQ(findAs<platform::TextField>(*pop, "no_mc.name_txt")->text(),
              main->_tables->getStageData(2, 4, 1));
    // Column 14 of the stage table names the object's sound, and the timeline test puts "SE_" in
    // front of it to get the effect's id. Column 1, used above, holds the stage's name.
    EXPECT_EQ(pop->se_txt, main->_tables->getStageData(2, 4, 14));
    EXPECT_EQ(pop->stageNo, 9);
    EXPECT_EQ(pop->current_stage, 4);
    // The earned key is already counted by the owner: its counter shows one less until it lands.
    EXPECT_EQ(counter(1), "4");
    // Kind 2 was saved as 2 and is the earned kind, so it reads 1 for now. The other two counters
    // show their saved values unchanged.
    EXPECT_EQ(counter(2), "1");
    EXPECT_EQ(counter(3), "7");
    EXPECT_EQ(pop->anim_step, 1);

    // Only the last two events are compared, so earlier ones do not disturb the test. The time
    // event is matched by its prefix because the value after it depends on the clock.
    const auto sent = events();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "Stage/9/success");
    EXPECT_EQ(sent.back().rfind("Stage/9_time/", 0), 0u) << sent.back();
    int finish = 0;
    for (const auto& c : calls(platform::ext::ATTRIBUTION))
        if (c.name == platform::ext::attribution::TRACK_EVENT && !c.args.empty() &&
            c.args[0].toString() == StaticStringKey::FINISH_TOKEN)
            ++finish;
    EXPECT_EQ(finish, 1);

    auto holder = findAs<platform::DisplayObjectContainer>(*pop, "kanseiMC");
    ASSERT_EQ(holder->numChildren(), 1);
    EXPECT_EQ(holder->getChildAt(0), pop->end_mc);
    EXPECT_EQ(pop->end_mc->symbolName, "clear_2_4");
    EXPECT_EQ(pop->end_mc->x, 0);
    EXPECT_EQ(pop->end_mc->y, 305);
    EXPECT_FALSE(pop->end_mc->getChildByName("_haikei")->visible);
    EXPECT_TRUE(find(*pop, "ad_ura.ad_dummy")->visible);
    EXPECT_EQ(callCount("hideBanner"), 1);

    // The exit: every animation of the object and the halo stops and the pop-up hides.
    step();
    pop->all_visible();
    EXPECT_FALSE(pop->visible);
    EXPECT_FALSE(findAs<platform::MovieClip>(*pop, "goko_mc")->isPlaying());
    for (int i = 0; i < pop->end_mc->numChildren(); ++i)
        if (auto c = std::dynamic_pointer_cast<platform::MovieClip>(pop->end_mc->getChildAt(i))) {
            EXPECT_FALSE(c->isPlaying());
        }
    // Removal has to empty the holder of the finished object and take the bitmap out of the flying
    // key.
    pop->_remove();
    EXPECT_EQ(holder->numChildren(), 0);
    EXPECT_EQ(pop->get_key->numChildren(), 0);
}

// A first clear: "SE_CLEAR" on frame 20, the object's sound and the prize 3 s later, the key 2 s
// after frame 46 (counted from it), its flight 1 s later, the buttons 1 s after it lands.
TEST_F(ClearTest, FirstClearTimelineInFrames) {
    struct Case {
        int fps;
        int clearSound, objectSound, keyShown, prizeLands;  // steps after _open
    };
    // The pop-up opens on frame 2, so step n shows frame n + 2: frame 20 is step 18 and frame 46
    // is step 44. At 30 fps the object's sound comes at 18 + 90 = 108 and the key at 44 + 60 - 1 =
    // 103, because step 44 itself counts. At 24 fps these become 90 and 91, which swaps their
    // order.
    const Case cases[] = {
        {30, 18, 18 + 90, 44 + 59, 18 + 90 + 7},
        {24, 18, 18 + 72, 44 + 47, 18 + 72 + 7},  // below 25 fps the prize comes before the key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(c.fps));
        launch("android", c.fps);
        dropSplash();
        // Waits until the stage table of the newly launched app can be read, for at most 60
        // frames. The effect name below is built from that table.
        for (int i = 0; i < 60 && main->_tables->getStageData(1, 1, 1).empty(); ++i) frames(1);
        // Each case launches the app again, so the scene, the recorded sounds and the counters all
        // have to be set up anew for it.
        scene = std::make_shared<platform::MovieClip>();
        main->addChild(scene);
        heard.clear();
        sounds();
        setKeys(1, 3, 1);
        openPop(1, 2, 1, 1);
        const std::string objectSound = "SE_" + main->_tables->getStageData(1, 1, 14);
        auto prize = findAs<platform::MovieClip>(*pop, "get_sho");
        auto prizeKey = find(*pop, "get_sho._anim._anim");
        // The key's place before any step. The key is shown here first and waits, so the start of
        // its flight is recognised by the first change of position and not by its visibility.
        const platform::Point launchAt{pop->get_key->x, pop->get_key->y};
        int keyShown = 0, landed = 0, buttons = 0, flightStart = 0;
        while (steps < 400 && buttons == 0) {
            step();
            if (steps == c.clearSound) {
                EXPECT_EQ(pop->currentFrame(), 20);
            }
            if (!keyShown && pop->get_key->visible) {
                keyShown = steps;
                EXPECT_FALSE(prizeKey->visible) << "the flying key takes the prize's key's place";
            }
            if (!flightStart && keyShown && (pop->get_key->x != launchAt.x || pop->get_key->y != launchAt.y))
                flightStart = steps;
            // The coin sound marks the landing. On that same step the counter must go up from 2 to
            // 3 and the flying key must be gone, while before it the counter must stay at 2.
            if (!landed && !heard["SE_COIN"].empty()) {
                landed = steps;
                EXPECT_EQ(counter(2), "3");
                EXPECT_FALSE(pop->get_key->visible);
                EXPECT_EQ(pop->anim_step, 0);
            } else if (!landed) {
                EXPECT_EQ(counter(2), "2") << "step " << steps;
            }
            if (!buttons && button("closeBtn").visible) buttons = steps;
            if (steps == c.objectSound) {
                EXPECT_TRUE(prize->visible);
                // At 30 fps the key is already out on step 103, so the prize appears without it on
                // 108. At 24 fps the prize appears on step 90, one step before the key, and still
                // shows it.
                EXPECT_EQ(prizeKey->visible, keyShown == 0) << "the prize shows its key until the key flies";
            }
            if (steps < c.objectSound) {
                EXPECT_FALSE(prize->visible) << "step " << steps;
            }
        }
        EXPECT_EQ(heard["SE_CLEAR"], std::vector<int>{c.clearSound});
        EXPECT_EQ(heard[objectSound], std::vector<int>{c.objectSound});
        EXPECT_EQ(heard["SE_OKU1"], std::vector<int>{c.prizeLands});  // the prize's frame 8
        EXPECT_EQ(keyShown, c.keyShown);
        EXPECT_EQ(flightStart, keyShown + c.fps + 1);  // 1 s waiting, then it moves
        EXPECT_EQ(heard["SE_COIN"], std::vector<int>{landed});
        EXPECT_GT(landed, flightStart);
        // The one-second wait counts the landing step as its first, so at 30 fps the buttons
        // appear 29 steps after the landing.
        EXPECT_EQ(buttons, landed + c.fps - 1);
        EXPECT_TRUE(button("retryBtn").visible);
        EXPECT_FALSE(button("kamera_btn").visible);
        EXPECT_FALSE(find(*pop, "aboutusobj")->visible);
        EXPECT_EQ(events().back(), "Stage/1/other");
        // The landing bounced the icon of its kind.
        EXPECT_GT(findAs<platform::MovieClip>(*pop, "hukidasiMC._key_2")->currentFrame(), 1);
    }
}

TEST_F(ClearTest, ReplayShowsNoKeyAndTheButtonsOneSecondAfterFrame46) {
    setKeys(2, 5, 0);
    openPop(0, 2, 1, 1);
    EXPECT_FALSE(pop->get_key->visible);
    EXPECT_EQ(pop->anim_step, 0);
    EXPECT_EQ(counter(2), "5");
    int buttons = 0;
    while (steps < 400 && !buttons) {
        step();
        if (button("closeBtn").visible) buttons = steps;
    }
    // Frame 46 is reached on step 44, and that step is the first of the 30 in the one-second wait,
    // which makes step 73.
    EXPECT_EQ(buttons, 44 + 29);
    // Runs on well past step 108, when a first clear would show its prize, to prove that a replay
    // has no late prize, key or coin.
    for (int i = 0; i < 200; ++i) step();
    EXPECT_FALSE(findAs<platform::MovieClip>(*pop, "get_sho")->visible);
    EXPECT_FALSE(pop->get_key->visible);
    EXPECT_TRUE(heard["SE_COIN"].empty());
    EXPECT_TRUE(heard["SE_OKU1"].empty());
    EXPECT_EQ(heard["SE_CLEAR"].size(), 1u);
    EXPECT_EQ(counter(1), "2");
    EXPECT_EQ(counter(2), "5");
    EXPECT_EQ(counter(3), "0");
}

TEST_F(ClearTest, SilentObjectShowsNoPrizeButTheKeyStillFlies) {
    setKeys(1, 1, 1);
    openPop(1, 1, 1, 1);
    // Overwrites the sound name that _open has read from the table. It has to come after openPop
    // and before the step on which the object would sound.
    pop->se_txt = "0";
    stepUntil([&] { return pop->btn_anim_flg == 1; });
    EXPECT_FALSE(findAs<platform::MovieClip>(*pop, "get_sho")->visible);
    EXPECT_EQ(heard["SE_CLEAR"].size(), 1u);
    EXPECT_EQ(heard["SE_COIN"].size(), 1u);
    for (const auto& [id, when] : heard) EXPECT_EQ(id.rfind("SE_1_", 0), std::string::npos) << id;
}

TEST_F(ClearTest, ChoicesWaitForTheButtonsAndActAtOnceWithoutAnInterstitial) {
    struct Case {
        const char* button;
        int flag;
        Strings sent;
    };
    const Case cases[] = {
        {"closeBtn", ClearPop::CLOSE_SELECT, {"Stage/3/end", "Stage/3/other_click"}},
        {"retryBtn", ClearPop::CLOSE_RETRY, {"Stage/3/end"}},
    };
    // The delay is far longer than the test runs, so no interstitial becomes ready and each choice
    // has to act at once.
    sdk()->setLoadDelay(Kind::Interstitial, 1e9);  // no interstitial gets ready
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        openPop(0, 1, 1, 3);
        stepUntil([&] { return pop->btn_anim_flg == 1; });
        step();
        // Makes sure that the first tap really falls during the entry. If the button had already
        // come to rest, the tap would be a valid choice.
        ASSERT_LT(button(c.button).currentFrame(), button(c.button).totalFrames());
        sounds();
        tapButton(c.button);  // still coming in
        EXPECT_EQ(pop->close_flg, 0);
        EXPECT_TRUE(sounds().empty());

        untilButtonsRest();
        // Cleared after the waiting, so the events and the ad calls below belong to this one tap.
        rt->sdkRecord().clear();
        tapButton(c.button);
        EXPECT_EQ(pop->close_flg, c.flag);
        EXPECT_EQ(pop->_is_stat(), 0);
        EXPECT_EQ(sounds(), Strings{"SE_BUTTON"});
        EXPECT_EQ(events(), c.sent);
        EXPECT_GE(callCount("loadInterstitialWithUnitId"), 1);
        EXPECT_EQ(callCount("hideNative"), 1);
        EXPECT_EQ(callCount("showBannerWithUnitId"), 1);
        // The choice is made once.
        pop->close_flg = 0;
        // The flag was put back to 0 by hand, so a second accepted tap would show as a new value.
        tapButton(c.button);
        EXPECT_EQ(pop->close_flg, 0);
        pop->_remove();
        pop->removeFromParent();
    }
}

TEST_F(ClearTest, WithAnInterstitialTheChoiceTakesEffectWhenItCloses) {
    for (int soundNg : {0, 1}) {
        SCOPED_TRACE("soundNg " + std::to_string(soundNg));
        main->setSoundNg(soundNg);
        loadAds();
        main->soundMaster->playBGM(SoundMaster::kMusicId);
        openPop(0, 1, 1, 2);
        untilButtonsRest();
        tapButton("retryBtn");
        // With an interstitial ready, the tap only records the wish. The pop-up stays open and the
        // flag stays 0 until the ad is closed, or the owner would leave the stage underneath the
        // ad.
        EXPECT_EQ(pop->close_flg, 0);
        EXPECT_EQ(pop->_is_stat(), 1);
        for (int i = 0; i < 5; ++i) step();
        EXPECT_TRUE(sdk()->showing(Kind::Interstitial));
        EXPECT_EQ(pop->close_flg, 0);
        auto music = main->soundMaster->sm->getBGM(SoundMaster::kMusicId);
        EXPECT_EQ(music->chudanFlg, 1) << "the interstitial pauses the music";
        sdk()->closeInterstitial();
        for (int i = 0; i < 3; ++i) step();
        EXPECT_EQ(pop->close_flg, ClearPop::CLOSE_RETRY);
        EXPECT_EQ(pop->_is_stat(), 0);
        // The flag chudanFlg is 1 while the music is interrupted. Closing the ad clears it only
        // when soundNg is 0, so a muted player does not hear the music return.
        EXPECT_EQ(music->chudanFlg, soundNg == 0 ? 0 : 1) << "the music comes back only with sound on";
        pop->_remove();
        pop->removeFromParent();
    }
}

TEST_F(ClearTest, NativeAdOnEveryStageButTheFifthWhichShowsTheAboutUsPanel) {
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        loadAds();
        // Loading has left its own calls in the record. They are dropped so that the show calls
        // counted below come from opening the pop-up.
        rt->sdkRecord().clear();
        openPop(0, 1, 3, stage);
        const auto shows = callsNamed("showNativeWithUnitId");
        if (stage == 5) {
            EXPECT_TRUE(shows.empty());
        } else {
            ASSERT_EQ(shows.size(), 1u);
            // Pixels that the screen maps back onto the ad slot.
            ASSERT_GE(shows[0].args.size(), 4u);
            const platform::Rectangle px{shows[0].args[0].toNumber(), shows[0].args[1].toNumber(),
                                         shows[0].args[2].toNumber(), shows[0].args[3].toNumber()};
            // The ad is placed in screen pixels and the slot is measured on the stage, so the
            // call's rectangle is mapped back before comparing. The tolerance absorbs rounding.
            const auto back = platform::ext::OverlayLayer::pixelsToStage(px);
            const auto slot = find(*pop, "ad_mc")->getBounds(nullptr);
            EXPECT_NEAR(back.x, slot.x, 0.01);
            EXPECT_NEAR(back.y, slot.y, 0.01);
            EXPECT_NEAR(back.width, slot.width, 0.01);
            EXPECT_NEAR(back.height, slot.height, 0.01);
        }
        stepUntil([&] { return pop->btn_anim_flg == 1; });
        EXPECT_EQ(find(*pop, "aboutusobj")->visible, stage == 5);
        EXPECT_EQ(callsNamed("showNativeWithUnitId").size(), stage == 5 ? 0u : 1u)
            << "frame 10 shows nothing more";
        pop->_remove();
        pop->removeFromParent();
    }
}

TEST_F(ClearTest, AboutUsPanelClosesOnYesAndOpensTheSiteFromItsCard) {
    main->so->data.set("aboutusFlg", 1);  // seen before: shown all the same
    openPop(0, 1, 4, 5);
    stepUntil([&] { return pop->btn_anim_flg == 1; });
    auto panel = find(*pop, "aboutusobj");
    ASSERT_TRUE(panel->visible);
    // Set back to 0 so that the 1 read after the yes button proves that the press stores it.
    main->so->data.set("aboutusFlg", 0);
    for (int i = 0; i < 20; ++i) step();
    // The opener's record is static and not tied to this pop-up, so it is emptied before the tap
    // whose address is checked.
    platform::UrlOpener::clearRecord();
    auto card = at(*find(*pop, "aboutusobj.alphabg"));
    tap(card.x, card.y - 60);
    EXPECT_EQ(platform::UrlOpener::opened(), Strings{StaticStringKey::PUBLISHER_SITE});
    EXPECT_TRUE(panel->visible);
    auto yes = at(*find(*pop, "aboutusobj.btn_yes"));
    tap(yes.x, yes.y);
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(main->so->data["aboutusFlg"].toInt(), 1);
    untilButtonsRest();
    tapButton("closeBtn");
    EXPECT_EQ(pop->close_flg, 1);
}

// The title-back confirmation over the pop-up: its native ad goes while it is asked, and comes
// back when the player stays.
TEST_F(ClearTest, NativeAdComesBackAfterTheTitleQuestionIsDeclined) {
    loadAds();
    openPop(0, 1, 1, 1);
    stepUntil([&] { return pop->currentFrame() == ClearPop::kLastFrame; });
    ASSERT_EQ(callsNamed("showNativeWithUnitId").size(), 1u);
    rt->sdkRecord().clear();
    // Hiding the native ad brings the banner in its place and starts loading the next native ad.
    // The 60 steps below give that load time to finish, so that start_ad_rectan has an ad to show.
    pop->stop_ad_rectan();
    EXPECT_EQ(callCount("hideNative"), 1);
    EXPECT_EQ(callCount("showBannerWithUnitId"), 1);
    EXPECT_EQ(callCount("loadNativeWithUnitId"), 1) << "the next native ad loads meanwhile";
    for (int i = 0; i < 60; ++i) step();
    rt->sdkRecord().clear();
    pop->start_ad_rectan();
    EXPECT_EQ(callCount("hideBanner"), 1);
    EXPECT_EQ(callsNamed("showNativeWithUnitId").size(), 1u);
    // Without a hide before it, it does nothing.
    rt->sdkRecord().clear();
    pop->start_ad_rectan();
    EXPECT_EQ(callsNamed("showNativeWithUnitId").size(), 0u);
    EXPECT_EQ(callCount("hideBanner"), 0);
}

TEST_F(ClearTest, RemovedPopUpTakesNoPresses) {
    openPop(0, 1, 1, 1);
    untilButtonsRest();
    // The button's position is taken while the pop-up is still whole. The tap is then sent without
    // a _loop pass, and the status stays 1 because removal is not a choice.
    auto p = at(*find(*pop, "closeBtn._anim._btn"));
    pop->_remove();
    tap(p.x, p.y);
    EXPECT_EQ(pop->close_flg, 0);
    EXPECT_EQ(pop->_is_stat(), 1);
}

}  // namespace
