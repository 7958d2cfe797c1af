/*
 * Shows which part belongs in a hinted slot and waits for the button. One bitmap, made in the
 * constructor, is reused: _open puts in the part's grey image and sets stat to 1, and _next_btn
 * sets it back to 0 and plays the closing frames.
 */
#include "play/DogaGoPop.h"

#include "app/BitmapDataMaster.h"
#include "app/LanguageManager.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "app/Tables.h"
#include "platform/core/Log.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"

std::shared_ptr<DogaGoPop> DogaGoPop::create() {
    return createLibraryInstance<DogaGoPop>(kClassName);
}

DogaGoPop::DogaGoPop() {
    // Frame 1 is the open rest; 2 hides the button; 6 ends the closing.
    setDialogFrames({0, 0, kRestingFrame, kLastFrame}, "", {"s5"});
    addButton("s5", &DogaGoPop::_next_btn);
    // Made even when the dialog is missing, since showImage and _remove use it unchecked.
    hintBmp_ = std::make_shared<platform::Bitmap>(nullptr, true);
    if (auto dialog = childClip("_dialog")) {
        if (auto holder = dialog->getChildByNameAs<platform::DisplayObjectContainer>("hint_mc")) {
            holder->removeChildren();
            holder->addChild(hintBmp_);
        }
        dialog->gotoAndStop(hub_.languageManager.langType);
    }
    showImage(1, 1, 1);
    visible = false;
}

void DogaGoPop::showImage(int world, int stage, int part) {
    hintBmp_->bitmapData = hub_.bitmapDataMaster.getGrayParts(world, stage, part);
    const auto& data = hintBmp_->bitmapData;
    // Centres the image on its holder's origin: a width of 90 gives x -45. Without data the bitmap
    // sits at 0.
    hintBmp_->x = data ? -data->width() / 2.0 : 0;
    hintBmp_->y = data ? -data->height() / 2.0 : 0;
}

void DogaGoPop::_open(int world, int stage, int slot) {
    if (slot < 1) {
        // No slot to show: the owner found none that can be filled now.
        platform::log("DogaGoPop: no hinted slot; not opened");
        return;
    }
    stat = 1;
    x = 0;
    visible = true;
    // The closing frames hide the button, so each opening has to show it again.
    if (auto s5 = getChildByName("s5")) s5->visible = true;
    gotoAndStop(kRestingFrame);
    if (auto dialog = childClip("_dialog"))
        for (const char* n : {"goko_mc", "icon_mc"})
            if (auto c = dialog->getChildByNameAs<platform::MovieClip>(n)) c->gotoAndPlay(1);
    // A number above 0 in this column names another part to show: slot 7 with 3 there shows part
    // 3, with 0 it shows part 7.
    const int r = platform::Value::doubleToInt(
        platform::Value::parseNumber(hub_.tables.getRuleData(world, stage, slot, 18)));
    showImage(world, stage, r > 0 ? r : slot);
}

void DogaGoPop::_next_btn(platform::Event*) {
    if (stat != 1) return;
    playSE("SE_BUTTON");
    stat = 0;
    if (auto dialog = childClip("_dialog"))
        for (const char* n : {"goko_mc", "icon_mc"})
            if (auto c = dialog->getChildByNameAs<platform::MovieClip>(n)) c->stop();
    gotoAndPlay(kRestingFrame + 1);
}

void DogaGoPop::_remove() {
    BasePop::_remove();
    stop();
    hintBmp_->removeFromParent();
}
