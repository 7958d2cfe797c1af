/*
 * Asks a yes/no question over a picture of the stage's box. The constructor gives the base its
 * frame numbers, wires both buttons and fills the box holder; _open starts the dialog and its
 * icon, and a button stops the icon only when the base accepts the answer.
 */
#include "play/ResetPop.h"

#include "app/BitmapDataMaster.h"
#include "app/LanguageManager.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/library/Library.h"

std::shared_ptr<ResetPop> ResetPop::create(int world, int stage) {
    return createLibraryInstance<ResetPop>(kClassName, world, stage);
}

ResetPop::ResetPop(int world, int stage) : world_(world), stage_(stage) {
    setDialogFrames({0, kButtonsFrame, kRestingFrame, kLastFrame}, "");
    addButton("s5", &ResetPop::_reset_btn);
    addButton("s6", &ResetPop::_close_btn);
    _haikei = childClip("_haikei");
    visible = false;  // closed until opened

    if (auto dialog = childClip("_dialog")) {
        dialog->gotoAndStop(hub_.languageManager.langType);
        if (auto holder = dialog->getChildByNameAs<platform::DisplayObjectContainer>("hako_mc")) {
            holder->removeChildren();
            auto data = hub_.bitmapDataMaster.getHako(world, stage, 2);
            boxBmp_ = std::make_shared<platform::Bitmap>(data, true);
            // Without image data the empty bitmap is still added, at its default place. A 100 by
            // 80 image gets x -50 and y -80, so the middle of its bottom edge is on the origin.
            if (data) {
                // Stands on the holder's origin, centred.
                boxBmp_->x = -data->width() / 2.0;
                boxBmp_->y = -double(data->height());
            }
            holder->addChild(boxBmp_);
        }
    }
}

void ResetPop::_open() {
    openDialog();
    if (auto dialog = childClip("_dialog"))
        if (auto icon = dialog->getChildByNameAs<platform::MovieClip>("icon_mc")) icon->gotoAndPlay(1);
}

void ResetPop::_reset_btn(platform::Event*) {
    if (answerYes(close_flg, CLOSE_YES, false)) stopIcon();
}

void ResetPop::_close_btn(platform::Event*) {
    if (answerClose(&close_flg, CLOSE_NONE)) stopIcon();
}

void ResetPop::stopIcon() {
    if (auto dialog = childClip("_dialog"))
        if (auto icon = dialog->getChildByNameAs<platform::MovieClip>("icon_mc")) icon->stop();
}

void ResetPop::_remove() {
    BasePop::_remove();
    // boxBmp_ is null when the dialog or its holder was not found at construction.
    if (boxBmp_) boxBmp_->removeFromParent();
}
