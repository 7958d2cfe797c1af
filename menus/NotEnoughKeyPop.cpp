/*
 * Shows the pop-up for a missing key and settles what its yes button stands for. _open() fills in
 * the stage and key picture and starts a per-frame check, which calls offer() at the offer frame.
 * offer() sets the text, the buttons and yesClickFlag, and _yes_btn() later reads that flag to
 * name the click event. An accepted answer or _remove() ends the check.
 */
#include "menus/NotEnoughKeyPop.h"

#include "ads/AdManager.h"
#include "app/BitmapDataMaster.h"
#include "app/LanguageType.h"
#include "app/Main.h"
#include "menus/SelectScene.h"
#include "menus/StagePop.h"
#include "platform/display/Bitmap.h"
#include "platform/display/EventType.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"

std::shared_ptr<NotEnoughKeyPop> NotEnoughKeyPop::create() {
    std::shared_ptr<NotEnoughKeyPop> pop;
    platform::Library& library = Main::hub().library;
    if (library.has(kClassName)) {
        SelectScene::bindClasses(library);
        pop = library.createAs<NotEnoughKeyPop>(kClassName);
    }
    // Reached without a library symbol or when its creation gave null. An object made directly
    // needs finishInstantiation() called here.
    if (!pop) {
        pop = std::make_shared<NotEnoughKeyPop>();
        pop->finishInstantiation();
    }
    return pop;
}

NotEnoughKeyPop::NotEnoughKeyPop() {
    // The buttons are shown by the offer, not by a frame of their own.
    setDialogFrames({kPanelFrame, 0, kRestingFrame, kLastFrame}, "s3", {"s5", "s6", "s7"});
    addButton("s5", &NotEnoughKeyPop::_yes_btn);
    // Both close buttons share one handler, as showButtons() shows only one of them at a time.
    addButton("s6", &NotEnoughKeyPop::_close_btn);
    addButton("s7", &NotEnoughKeyPop::_close_btn);
    // Starts with the picture for kind 1; _open() replaces it with the one for the stage's kind.
    key_ = StagePop::centreImage(StagePop::holder(*this, {"syurui_mc", "kagi_mc"}),
                                 hub_.bitmapDataMaster.getKagi(1));
}

void NotEnoughKeyPop::_open(int world, int stage, int kind, int count) {
    playSE("SE_HIRAKU");
    check_ = subscribe(platform::events::ENTER_FRAME, [this](platform::Event&) { check(); });
    openDialog(true);
    my_world = world;
    my_stage = stage;
    if (auto s3 = childClip("s3")) s3->gotoAndStop(StagePop::langType());
    // Clears the line so that no text from an earlier opening stands there before the offer is
    // made.
    if (auto t = StagePop::field(*this, {"s3", "bottom_text"})) t->setText("");
    StagePop::fillNumberAndName(*this, world, stage);
    siyo_key = kind;
    key_ = StagePop::centreImage(StagePop::holder(*this, {"syurui_mc", "kagi_mc"}),
                                 hub_.bitmapDataMaster.getKagi(kind));
    now_key = count;
}

void NotEnoughKeyPop::check() {
    // Runs for every frame event on which this frame is showing, so holding the timeline here
    // would repeat the offer and its impression event.
    if (currentFrame() == kOfferFrame) offer();
}

void NotEnoughKeyPop::setOfferText(const std::string& zh, const std::string& en) {
    auto t = StagePop::field(*this, {"s3", "bottom_text"});
    if (!t) return;
    // Chinese goes in first and is replaced only for English, so any other language shows the
    // Chinese text.
    t->setText(zh);
    if (StagePop::langType() == LanguageType::ENGLISH) t->setText(en);
}

void NotEnoughKeyPop::showButtons(bool yesAndClose) {
    if (auto b = getChildByName("s5")) b->visible = yesAndClose;
    if (auto b = getChildByName("s6")) b->visible = yesAndClose;
    if (auto b = getChildByName("s7")) b->visible = !yesAndClose;
}

void NotEnoughKeyPop::offer() {
    AdManager& ads = hub_.adManager;
    // With the switch off, ad readiness is not asked at all: the line stays blank and only the
    // lone close button shows.
    if (!ads.playableAdOpenFlag) {
        setOfferText("", "");
        showButtons(false);
        return;
    }
    // Tested before the video, so when both are ready only the playable is offered and counted.
    if (ads.isPalyableAllReady()) {
        yesClickFlag = OFFER_PLAYABLE;
        setOfferText(OFFER_PLAYABLE_ZH, OFFER_PLAYABLE_EN);
        showButtons(true);
        main->VorlinEvent("Ad", "key_playable", "impression");
    } else if (ads.isVideoReady()) {
        yesClickFlag = OFFER_VIDEO;
        setOfferText(OFFER_VIDEO_ZH, OFFER_VIDEO_EN);
        showButtons(true);
        main->VorlinEvent("Ad", "key_video", "impression");
    } else {
        setOfferText(OFFER_LATER_ZH, OFFER_LATER_EN);
        showButtons(false);
    }
}

void NotEnoughKeyPop::_yes_btn(platform::Event*) {
    // A refused answer returns here, leaving the check running and counting no click.
    if (!answerYes(play_flg, 1, true)) return;
    check_.reset();
    if (yesClickFlag == OFFER_PLAYABLE)
        main->VorlinEvent("Ad", "key_playable", "click");
    else if (yesClickFlag == OFFER_VIDEO)
        main->VorlinEvent("Ad", "key_video", "click");
}

void NotEnoughKeyPop::_close_btn(platform::Event*) {
    if (answerClose()) check_.reset();
}

void NotEnoughKeyPop::_remove() {
    // Stopped before the base teardown, so no frame check runs on a pop-up being taken apart.
    check_.reset();
    BasePop::_remove();
    if (key_) key_->removeFromParent();
    key_.reset();
}
