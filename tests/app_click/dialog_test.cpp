// The dialog convention on the pop-up base: buttons act only on the resting frame, one sound and
// one flag per answer, the closing frames, reopening, and the teardown of the click entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/BasePop.h"
#include "app/HubFixture.h"
#include "app/MyClickManager.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "platform/library/Library.h"
#include "platform/media/SoundChannel.h"
#include "platform_library/TempAssets.h"

namespace {

// A yes/no dialog of the convention with the frames of the back dialog: panel shown on 8, buttons
// on 23, resting on 28, closing 29 to 34. Yes keeps it on the resting frame (its owner leaves the
// scene); no closes it.
class TestDialog : public BasePop {
  public:
    TestDialog() {
        setDialogFrames({8, 23, 28, 34});
        addButton("s5", &TestDialog::_yes_btn);
        addButton("s6", &TestDialog::_close_btn);
    }
    void _open() { openDialog(); }
    void _yes_btn(platform::Event* = nullptr) { answerYes(close_flg, 1, false); }
    void _close_btn(platform::Event* = nullptr) { answerClose(&close_flg, 2); }
    int close_flg = 0;
};

const char* kSymbols = R"(
clip TestDialog frames=34
  layer _haikei symbol=TestBackdrop
  layer s3 rect=100,300,440,300 fill=#FFFBF3
  layer s5 symbol=TestButton
    key 1 x=200 y=800
  layer s6 symbol=TestButton
    key 1 x=440 y=800
clip TestBackdrop frames=34
  action 1 stop
  action 28 stop
  action 34 stop
  layer _ rect=-400,-400,1440,1920 fill=#23170E fillAlpha=0.6
clip TestButton
  layer _btn rect=-80,-30,160,60 fill=#B7875A
)";

class DialogTest : public HubFixture {
  protected:
    void SetUp() override {
        assets.write("symbols/test.sym", kSymbols);
        artwork = std::make_shared<platform::Library>(assets.dir());
        artwork->bindClass("TestDialog", [] { return std::make_shared<TestDialog>(); });
        launch();
        dropSplash();
        dialog = artwork->createAs<TestDialog>("TestDialog");
        ASSERT_NE(dialog, nullptr);
        main->addChild(dialog);
    }

    void tap(double x, double y) {
        rt->input().pointerDown(x, y);
        rt->input().pointerUp(x, y);
    }
    void tapYes() { tap(200, 800); }
    void tapNo() { tap(440, 800); }
    void frameUntil(int frame) {
        for (int i = 0; i < 100 && dialog->currentFrame() != frame; ++i) frames(1);
    }
    std::shared_ptr<MySound> se(const std::string& id) { return main->soundMaster->sm->getSE(id); }
    bool shown(const std::string& child) { return dialog->getChildByName(child)->visible; }

    tests::TempAssets assets;
    std::shared_ptr<platform::Library> artwork;
    std::shared_ptr<TestDialog> dialog;
};

TEST_F(DialogTest, RestsClosedUntilOpened) {
    frames(5);
    EXPECT_EQ(dialog->currentFrame(), 1);
    EXPECT_EQ(dialog->_is_stat(), 0);
    tapYes();
    EXPECT_EQ(dialog->close_flg, 0);
}

TEST_F(DialogTest, ATapBeforeTheRestingFrameDoesNothing) {
    dialog->_open();
    EXPECT_EQ(dialog->_is_stat(), 1);
    EXPECT_EQ(se("SE_HIRAKU")->playFlg, 1);
    EXPECT_FALSE(shown("s3"));
    EXPECT_FALSE(shown("s5"));

    frameUntil(24);  // the buttons are there, the dialog is still opening
    EXPECT_TRUE(shown("s3"));
    EXPECT_TRUE(shown("s5"));
    tapYes();
    tapNo();
    EXPECT_EQ(dialog->close_flg, 0);
    EXPECT_EQ(dialog->_is_stat(), 1);
    EXPECT_FALSE(se("SE_BUTTON")->hasSoundObject());
    EXPECT_FALSE(se("SE_TOZIRU")->hasSoundObject());
}

TEST_F(DialogTest, OnTheRestingFrameYesPlaysOneSoundAndSetsOneFlag) {
    dialog->_open();
    frameUntil(28);
    frames(3);
    ASSERT_EQ(dialog->currentFrame(), 28);  // it rests there

    tapYes();
    EXPECT_EQ(dialog->close_flg, 1);
    EXPECT_EQ(dialog->_is_stat(), 0);
    auto sound = se("SE_BUTTON")->channel();
    ASSERT_NE(sound, nullptr);

    // The owner acts on the flag once and sets it back; later taps do nothing.
    dialog->close_flg = 0;
    tapYes();
    tapNo();
    EXPECT_EQ(dialog->close_flg, 0);
    EXPECT_EQ(se("SE_BUTTON")->channel(), sound);  // not started again
    EXPECT_FALSE(se("SE_TOZIRU")->hasSoundObject());
    frames(10);
    EXPECT_EQ(dialog->currentFrame(), 28);  // a yes that leaves the scene stays on the resting frame
}

TEST_F(DialogTest, NoClosesThroughTheClosingFramesAndReopensFromTheStart) {
    dialog->_open();
    frameUntil(28);
    tapNo();
    EXPECT_EQ(dialog->close_flg, 2);
    EXPECT_EQ(se("SE_TOZIRU")->playFlg, 1);
    EXPECT_EQ(dialog->currentFrame(), 29);
    EXPECT_EQ(dynamic_cast<platform::MovieClip&>(*dialog->getChildByName("_haikei")).currentFrame(), 29);
    EXPECT_FALSE(shown("s5"));
    frameUntil(34);
    frames(2);
    EXPECT_EQ(dialog->currentFrame(), 34);
    EXPECT_FALSE(dialog->visible);
    EXPECT_EQ(dialog->x, 0);

    // The back key's close obeys the same rule while the dialog opens again.
    dialog->close_flg = 0;
    dialog->_open();
    EXPECT_TRUE(dialog->visible);
    dialog->_close_btn();
    EXPECT_EQ(dialog->close_flg, 0);
    frameUntil(23);
    EXPECT_TRUE(shown("s5"));
    frameUntil(28);
    dialog->_close_btn();
    EXPECT_EQ(dialog->close_flg, 2);
}

TEST_F(DialogTest, TeardownDropsTheButtonsEntries) {
    auto yes = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(dialog->getChildByName("s5"))
                   ->getChildByName("_btn");
    EXPECT_TRUE(main->myClickManager->hitCheck(yes));
    dialog->_remove();
    EXPECT_FALSE(main->myClickManager->hitCheck(yes));
    EXPECT_EQ(dialog->main, nullptr);
}

}  // namespace
