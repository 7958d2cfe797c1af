/*
 * Opening picks the language frame, restarts the two small animations and chooses a text from the
 * hint flag and the video's availability. While the owner calls _loop with remaining time, a
 * countdown replaces that text, and the first empty call afterwards chooses it afresh.
 */
#include "play/DogaPop.h"

#include "ads/VideoRewardsPlus.h"
#include "app/LanguageManager.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"

std::shared_ptr<DogaPop> DogaPop::create() {
    return createLibraryInstance<DogaPop>(kClassName);
}

DogaPop::DogaPop() {
    setDialogFrames({kPanelFrame, 0, kRestingFrame, kLastFrame});
    // Only the close button comes up; the play button is never shown.
    addFrameScript(kButtonsFrame, [this] {
        if (auto c = getChildByName("s5")) c->visible = true;
        if (auto c = getChildByName("s6")) c->visible = false;
    });
    addButton("s5", &DogaPop::_close_btn);
    visible = false;
}

bool DogaPop::english() const {
    return hub_.languageManager.langType == "en";
}

void DogaPop::_open(int hintShowing) {
    openDialog(true);
    if (auto s3 = childClip("s3")) {
        s3->gotoAndStop(english() ? "en" : "zh");
        for (const char* n : {"icon_mc", "sample_anim"})
            if (auto c = s3->getChildByNameAs<platform::MovieClip>(n)) c->gotoAndPlay(1);
    }
    kakunin_flg = 0;
    is_hint = hintShowing;
    chooseStateText();
}

void DogaPop::chooseStateText() {
    const bool en = english();
    // The hint marker outranks the video: with is_hint at 1 the availability is not asked, and
    // doga_kyoka is 0 even if a video is ready.
    if (is_hint == 1) {
        setText(en ? kHintEn : kHintZh);
        doga_kyoka = 0;
        return;
    }
    if (hub_.videoRewards.isAdAvailable()) {
        setText(en ? kVideoEn : kVideoZh);
        doga_kyoka = 1;
    } else {
        setText(en ? kLoadingEn : kLoadingZh);
        doga_kyoka = 0;
    }
}

void DogaPop::setText(const std::string& text) {
    if (auto s3 = childClip("s3"))
        if (auto f = s3->getChildByNameAs<platform::TextField>("setumei_txt")) f->setText(text);
}

void DogaPop::_loop(const std::string& remaining) {
    if (!remaining.empty()) {
        setText((english() ? kCountdownEn : kCountdownZh) + remaining);
        // Remembers that the state text was overwritten, so the next empty call restores it once
        // and later empty calls leave the text alone.
        kakunin_flg = 1;
    } else if (kakunin_flg == 1) {
        chooseStateText();
        kakunin_flg = 0;
    }
}

void DogaPop::stopAnims() {
    if (auto s3 = childClip("s3"))
        for (const char* n : {"sample_anim", "icon_mc"})
            if (auto c = s3->getChildByNameAs<platform::MovieClip>(n)) c->stop();
}

void DogaPop::_close_btn(platform::Event*) {
    if (stat != 1) return;
    // Cleared before the closing plays, so a second tap during it fails the check above and the
    // sound is not repeated.
    stat = 0;
    playClosing();
    stopAnims();
    playSE("SE_BUTTON");
}

void DogaPop::_play_btn(platform::Event*) {
    if (stat != 1) return;
    if (doga_kyoka == 0 || kakunin_flg == 1) {
        playSE("SE_OSENAI");
        return;
    }
    play_flg = 1;
    playSE("SE_BUTTON");
    stopAnims();
}

void DogaPop::_remove() {
    stop();
    BasePop::_remove();
}
