// The reset dialog of a save store whose copies both failed: its artwork, its two clicks, staying
// above the game's screens, a reset that fails, and the restart after a reset.
#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "platform/render/Renderer.h"

using namespace savetest;
using platform::DisplayObject;
using platform::FaultyFileSystem;
using platform::MovieClip;

namespace {

struct FullScreenAd : platform::Sprite {
    std::string className() const override { return "AdZengamen"; }
};

class ResetDialog : public SaveFixture {
  protected:
    std::shared_ptr<MyFileObject> store;

    void SetUp() override {
        SaveFixture::SetUp();
        putMarker();                   // a marker, and no copy that can be read
        put(kSecoFile, {0x08, 0x01});  // a damaged shared-object copy
        store = start();
        ASSERT_EQ(store->fileStatus(), MyFileObject::READ_FAILURE);
        ASSERT_NE(store->alertDialog(), nullptr);
    }
    std::shared_ptr<MovieClip> dialog() {
        return store->alertDialog()->getChildByNameAs<MovieClip>("dialog");
    }
    std::shared_ptr<DisplayObject> restart() {
        return store->alertDialog()->getChildByName("restart_dialog");
    }
    std::shared_ptr<DisplayObject> button() { return dialog()->getChildByName("init_btn"); }
    // A press and release on the middle of the button, as the player's finger.
    void clickButton() {
        auto b = button();
        ASSERT_NE(b, nullptr);
        auto r = b->getBounds(nullptr);
        const double x = r.x + r.width / 2, y = r.y + r.height / 2;
        runtime->input().pointerDown(x, y);
        runtime->input().pointerUp(x, y);
        runtime->tick();
    }
    bool onTop() { return document->getChildIndex(store) == document->numChildren() - 1; }
};

TEST_F(ResetDialog, ShowsTheNoticeBeneathEverythingUntilTheFirstFrame) {
    EXPECT_TRUE(MyFileObject::alertFlag());
    EXPECT_EQ(MyFileObject::resetDialogFlag(), MyFileObject::DIALOG_NOTICE);
    EXPECT_EQ(document->getChildIndex(store), 0);
    EXPECT_TRUE(store->visible);
    EXPECT_EQ(store->x, 0);
    EXPECT_TRUE(dialog()->visible);
    EXPECT_EQ(dialog()->currentFrame(), 1);
    EXPECT_FALSE(restart()->visible);
    EXPECT_FALSE(store->flush());
}

TEST_F(ResetDialog, StaysAboveTheScreensTheGameAdds) {
    document->addChild(std::make_shared<platform::Sprite>());
    runtime->tick();
    EXPECT_TRUE(onTop());

    // A screen leaving and another arriving in the same frame leave the count unchanged.
    document->removeChildAt(0);
    document->addChild(std::make_shared<platform::Sprite>());
    runtime->tick();
    EXPECT_TRUE(onTop());

    // Only an in-house full-screen ad goes above it.
    auto ad = std::make_shared<FullScreenAd>();
    document->addChildAt(ad, 0);
    document->addChild(std::make_shared<platform::Sprite>());
    runtime->tick();
    EXPECT_EQ(document->getChildIndex(ad), document->numChildren() - 1);
    EXPECT_EQ(document->getChildIndex(store), document->numChildren() - 2);
    runtime->tick();
    EXPECT_EQ(document->getChildIndex(ad), document->numChildren() - 1);
}

TEST_F(ResetDialog, TwoClicksResetEveryCopyAndARestartStartsFresh) {
    runtime->tick();
    clickButton();
    EXPECT_EQ(MyFileObject::resetDialogFlag(), MyFileObject::DIALOG_CONFIRM);
    EXPECT_EQ(dialog()->currentFrame(), 2);
    EXPECT_TRUE(disk->exists(kErrorLog));  // nothing reset yet

    clickButton();
    EXPECT_EQ(MyFileObject::resetDialogFlag(), MyFileObject::DIALOG_DONE);
    EXPECT_FALSE(dialog()->visible);
    EXPECT_TRUE(restart()->visible);
    EXPECT_EQ(prim(), Value::object({{"savelastIterator", 1}}));
    EXPECT_EQ(seco(), Value::object({{"savelastIterator", 1}}));
    EXPECT_EQ(bytes(kMaster), (platform::FileSystem::Bytes{0, 0, 0, 1}));
    EXPECT_FALSE(disk->exists(kErrorLog));
    // Writes stay refused for the run, and more clicks do nothing.
    store->data.set("ini", 1);
    EXPECT_FALSE(store->flush());
    clickButton();
    EXPECT_EQ(MyFileObject::resetDialogFlag(), MyFileObject::DIALOG_DONE);

    auto again = start();
    EXPECT_EQ(again->fileStatus(), MyFileObject::READ_SUCCESS);
    EXPECT_EQ(again->data, Value::object({{"savelastIterator", 1}}));
    EXPECT_FALSE(MyFileObject::alertFlag());
    EXPECT_TRUE(again->flush());
}

TEST_F(ResetDialog, PressWithoutReleaseOnTheButtonIsNoClick) {
    auto r = button()->getBounds(nullptr);
    runtime->input().pointerDown(r.x + r.width / 2, r.y + r.height / 2);
    runtime->input().pointerUp(5, 5);
    runtime->tick();
    EXPECT_EQ(MyFileObject::resetDialogFlag(), MyFileObject::DIALOG_NOTICE);
}

TEST_F(ResetDialog, AFailedResetSaysSoInsteadOfAskingForARestart) {
    files->failAlways(FaultyFileSystem::Op::Write, kPrim);
    clickButton();
    clickButton();
    EXPECT_EQ(MyFileObject::resetDialogFlag(), MyFileObject::DIALOG_RESET_FAILED);
    EXPECT_TRUE(dialog()->visible);
    EXPECT_EQ(dialog()->currentFrame(), 3);
    EXPECT_EQ(button(), nullptr);
    EXPECT_FALSE(restart()->visible);
    EXPECT_TRUE(logged("the reset could not be done"));
}

TEST_F(ResetDialog, OneDialogPerRun) {
    auto other =
        MyFileObject::getLocal("other");  // loads fresh; the failed load of this run shows no second dialog
    EXPECT_EQ(other->alertDialog(), nullptr);
    store->viewAlertMessage();
    EXPECT_EQ(document->numChildren(), 1);
}

TEST(ResetDialogArtwork, HasTheChildrenAndFramesTheStoreDrives) {
    platform::Library library;
    auto clip = library.createClip("MFO_ALERT_DIALOG");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->totalFrames(), 1);
    auto dialog = clip->getChildByNameAs<MovieClip>("dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(clip->getChildByName("restart_dialog"), nullptr);
    EXPECT_EQ(dialog->totalFrames(), 3);
    dialog->gotoAndStop(1);
    auto button = dialog->getChildByName("init_btn");
    ASSERT_NE(button, nullptr);
    dialog->gotoAndStop(2);
    EXPECT_EQ(dialog->getChildByName("init_btn"), button);  // one instance for both clicks
    dialog->gotoAndStop(3);
    EXPECT_EQ(dialog->getChildByName("init_btn"), nullptr);

    // The backdrop covers the visible area of the widest and the tallest screens.
    auto bounds = clip->getBounds(clip.get());
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{9, 16}}) {
        auto area = platform::Renderer::visibleArea(640, 1120, w * 100, h * 100);
        EXPECT_LE(bounds.left(), area.left());
        EXPECT_LE(bounds.top(), area.top());
        EXPECT_GE(bounds.right(), area.right());
        EXPECT_GE(bounds.bottom(), area.bottom());
    }
}

}  // namespace
