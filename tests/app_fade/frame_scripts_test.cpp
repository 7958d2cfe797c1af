// The frame scripts of the editor clips registered by symbol name: what each clip shows, hides and
// rests on at its scripted frames, the once-per-launch title event, and the guides that vanish.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/FrameScripts.h"
#include "app/HubFixture.h"
#include "bridges/VorlinAdvert.h"
#include "platform/library/Library.h"
#include "platform_library/TempAssets.h"

namespace {

// Stand-ins for the editor clips, with the frame counts, labels and children the owners rely on.
const char* kSymbols = R"(
clip "タイトル画面_34" frames=78
  layer _logo rect=0,0,10,10
clip "メニューボタン_88" frames=16
  layer _obi symbol=T_obi
clip T_obi
  layer otoBtn rect=0,0,10,10
  layer resetBtn rect=20,0,10,10
  layer hirakuBtn rect=40,0,10,10
clip "部屋_家が開くアニメ_完成_104" frames=55
  layer ie_1 rect=0,0,10,10
  layer ie_2 rect=0,0,10,10
  layer ie_3 rect=0,0,10,10
  layer ie_4 rect=0,0,10,10
  layer ie_5 rect=0,0,10,10
  layer ie_6 rect=0,0,10,10
  layer _haikei rect=0,0,10,10
clip "セレクトシーン_セレクトポップ_注意文_2381" frames=2
  label zh 1
  label en 2
  layer _ text=Caution box=0,0,100,20 size=12
clip "_600x500位置合わせ用_25"
  layer _ rect=0,0,600,500 fill=#FF0000
clip "シンボル2_11"
  layer _ rect=0,0,300,250 fill=#FF0000
clip "背景合わせ完成_27"
  layer _ rect=0,0,640,1120 fill=#FF0000
clip "背景合わせ完成_6"
  layer _ rect=0,0,640,1120 fill=#FF0000
clip T_panel
  layer guide27 symbol="背景合わせ完成_27"
  layer guide6 symbol="背景合わせ完成_6"
  layer guide600 symbol="_600x500位置合わせ用_25"
  layer face rect=0,0,100,100
)";

class FrameScriptsTest : public HubFixture {
  protected:
    void SetUp() override {
        assets.write("symbols/test.sym", kSymbols);
        artwork = std::make_shared<platform::Library>(assets.dir());
        FrameScripts::registerAll(*artwork);
        launch();
        dropSplash();
    }
    std::shared_ptr<platform::MovieClip> place(const std::string& symbol) {
        auto clip = artwork->createClip(symbol);
        main->addChild(clip);
        return clip;
    }
    // Runs frames until the clip shows `frame` (or gives up).
    void frameUntil(platform::MovieClip& clip, int frame) {
        for (int i = 0; i < 200 && clip.currentFrame() != frame; ++i) frames(1);
    }
    static bool shown(platform::DisplayObjectContainer& holder, const std::string& child) {
        return holder.getChildByName(child)->visible;
    }
    int startEvents() {
        int n = 0;
        for (const auto& c : calls(VorlinAdvert::EXTENSION_ID))
            if (c.name == "vorlinEventLog" && c.args.size() >= 3 && c.args[0].toString() == "Basic" &&
                c.args[1].toString() == "show" && c.args[2].toString() == "start")
                ++n;
        return n;
    }

    tests::TempAssets assets;
    std::shared_ptr<platform::Library> artwork;
};

TEST_F(FrameScriptsTest, TheMenuBandShowsItsButtonsOnlyWhileOpenOrMoving) {
    auto band = place(FrameScripts::MENU_BAND);
    auto obi = band->getChildByNameAs<platform::DisplayObjectContainer>("_obi");
    frames(3);
    EXPECT_EQ(band->currentFrame(), 1);  // closed, at rest
    EXPECT_FALSE(shown(*obi, "otoBtn"));
    EXPECT_FALSE(shown(*obi, "resetBtn"));
    EXPECT_TRUE(shown(*obi, "hirakuBtn"));

    band->gotoAndPlay(2);  // open
    EXPECT_TRUE(shown(*obi, "otoBtn"));
    EXPECT_TRUE(shown(*obi, "resetBtn"));
    frameUntil(*band, 11);
    frames(3);
    EXPECT_EQ(band->currentFrame(), 11);  // open, at rest
    EXPECT_TRUE(shown(*obi, "otoBtn"));

    band->gotoAndPlay(12);  // close
    frameUntil(*band, 15);
    EXPECT_TRUE(shown(*obi, "otoBtn"));  // visible until it has closed
    frames(4);
    EXPECT_EQ(band->currentFrame(), 16);
    EXPECT_FALSE(shown(*obi, "otoBtn"));
    EXPECT_FALSE(shown(*obi, "resetBtn"));
}

TEST_F(FrameScriptsTest, TheHouseFrontIsHiddenExactlyWhileTheHouseStandsOpen) {
    auto house = place(FrameScripts::HOUSE_ANIM);
    auto frontShown = [&] {
        int n = 0;
        for (int i = 1; i <= 6; ++i) n += shown(*house, "ie_" + std::to_string(i)) ? 1 : 0;
        return n;
    };
    frameUntil(*house, 26);
    EXPECT_EQ(frontShown(), 6);
    frames(1);
    EXPECT_EQ(house->currentFrame(), 27);
    EXPECT_EQ(frontShown(), 0);
    EXPECT_TRUE(shown(*house, "_haikei"));
    frames(5);
    EXPECT_EQ(house->currentFrame(), 27);  // rests open

    house->gotoAndPlay(28);  // close
    EXPECT_EQ(frontShown(), 0);
    frames(1);
    EXPECT_EQ(house->currentFrame(), 29);
    EXPECT_EQ(frontShown(), 6);
    frameUntil(*house, 55);
    frames(3);
    EXPECT_EQ(house->currentFrame(), 55);  // rests closed

    house->gotoAndPlay(1);  // opening again shows the front on frame 1 too
    EXPECT_EQ(frontShown(), 6);
}

TEST_F(FrameScriptsTest, TheTitleEventGoesOutOncePerLaunch) {
    const int before = startEvents();
    auto title = place(FrameScripts::TITLE_ANIM);
    frameUntil(*title, 66);
    EXPECT_EQ(startEvents(), before);
    frames(1);
    EXPECT_EQ(title->currentFrame(), 67);
    EXPECT_EQ(startEvents(), before + 1);
    EXPECT_EQ(main->firstFlg, 0);
    frameUntil(*title, 78);
    frames(3);
    EXPECT_EQ(title->currentFrame(), 78);  // rests on its last frame

    // Back at the title later in the same launch: the animation replays, no second event.
    title->removeFromParent();
    auto again = place(FrameScripts::TITLE_ANIM);
    frameUntil(*again, 78);
    EXPECT_EQ(startEvents(), before + 1);
}

TEST_F(FrameScriptsTest, TheCautionTextRestsOnTheLanguageFrame) {
    auto caution = place(FrameScripts::CAUTION_TEXT);
    EXPECT_EQ(caution->currentLabel(), "en");
    frames(3);
    EXPECT_EQ(caution->currentLabel(), "en");
    EXPECT_FALSE(caution->isPlaying());
}

TEST_F(FrameScriptsTest, LayoutGuidesNeverShow) {
    auto panel = place("T_panel");
    EXPECT_EQ(panel->getChildByName("guide27"), nullptr);  // left its parent on its first frame
    EXPECT_EQ(panel->getChildByName("guide6"), nullptr);
    auto guide600 = panel->getChildByName("guide600");
    ASSERT_NE(guide600, nullptr);
    EXPECT_FALSE(guide600->visible);
    EXPECT_TRUE(panel->getChildByName("face")->visible);

    // Made on their own, without a parent, they only hide.
    auto alone = artwork->createClip(FrameScripts::BACKGROUND_GUIDE_6);
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(alone->visible);
    EXPECT_FALSE(artwork->createClip(FrameScripts::GUIDE_300x250)->visible);
}

}  // namespace
