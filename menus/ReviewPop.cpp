/*
 * Asks for a rating and then shows a page that depends on the answer. The constructor wires the
 * frame scripts, picks the language frames and attaches the buttons; either answer goes through
 * answer(), which plays _anim on to its second page. The ok button there plays the outer timeline
 * to its last frame, where the pop-up hides itself. Clips are looked up by name and tested for
 * null before use.
 */
#include "menus/ReviewPop.h"

#include "ads/AttributionService.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/MyUtil.h"
#include "app/StaticStringKey.h"
#include "menus/SelectScene.h"
#include "menus/StagePop.h"
#include "platform/library/Library.h"
#include "save/MyFileObject.h"

std::shared_ptr<ReviewPop> ReviewPop::create() {
    std::shared_ptr<ReviewPop> pop;
    platform::Library& library = Main::hub().library;
    if (library.has(kClassName)) {
        SelectScene::bindClasses(library);
        pop = library.createAs<ReviewPop>(kClassName);
    }
    if (!pop) {
        pop = std::make_shared<ReviewPop>();
        pop->finishInstantiation();
    }
    return pop;
}

ReviewPop::ReviewPop() {
    _anim = childClip("_anim");
    _anim2 = childClip("_anim2");
    stat = 1;
    // _anim2 stands in while the pop-up opens; the resting frame swaps it for _anim, which holds
    // the buttons.
    addFrameScript(1, [this] {
        if (_anim) _anim->visible = false;
        if (_anim2) _anim2->visible = true;
    });
    addFrameScript(kSoundFrame, [this] { playSE("SE_OKU1"); });
    addFrameScript(kRestingFrame, [this] {
        stop();
        if (_anim) _anim->visible = true;
        if (_anim2) _anim2->visible = false;
    });
    addFrameScript(kLastFrame, [this] {
        stop();
        visible = false;
        x = kParkedX;
    });
    const std::string lang = StagePop::langType();
    // Each clip has a frame labelled by language; clips not found are skipped.
    for (auto clip : {animChild("one_a"), animChild("two_b"), _anim2}) {
        if (clip) clip->gotoAndStop(lang);
    }
    if (auto one = animChild("one_a")) {
        if (auto b = one->getChildByNameAs<platform::MovieClip>("btn_review")) b->gotoAndStop(lang);
        if (auto b = one->getChildByNameAs<platform::MovieClip>("btn_sinai")) b->gotoAndStop(lang);
    }
    // Holds the question page until answer() plays on from frame 2.
    if (_anim) _anim->gotoAndStop(1);
    if (auto one = animChild("one_a")) {
        addButton(one->getChildByName("btn_review"), &ReviewPop::_review_btn);
        addButton(one->getChildByName("btn_sinai"), &ReviewPop::_sinai_btn);
    }
    if (_anim) addButton(_anim->getChildByName("btn_ok"), &ReviewPop::_close_btn);
}

std::shared_ptr<platform::MovieClip> ReviewPop::animChild(const std::string& name) const {
    return _anim ? _anim->getChildByNameAs<platform::MovieClip>(name) : nullptr;
}

void ReviewPop::_review_btn(platform::Event*) {
    answer(true);
}

void ReviewPop::_sinai_btn(platform::Event*) {
    answer(false);
}

void ReviewPop::answer(bool rate) {
    if (currentFrame() != kRestingFrame) return;
    playSE("SE_BUTTON");
    // Sent for both answers, as is the saved reviewFlg below; only the rating branch goes on to
    // MyUtil::_review().
    AttributionService::trackEvent(StaticStringKey::FIRST_RATE_TOKEN);
    if (_anim) _anim->gotoAndPlay(2);
    hub_.so.data.set("reviewFlg", 1);
    auto twoA = animChild("two_a");
    auto twoB = animChild("two_b");
    if (rate) {
        if (twoB) {
            twoB->visible = true;
            twoB->gotoAndStop(StagePop::langType());
        }
        if (twoA) twoA->visible = false;
        MyUtil::_review();
    } else {
        // two_a and two_b are alternatives: each branch shows one and hides the other, since both
        // lie in the same _anim.
        if (twoA) twoA->visible = true;
        if (twoB) twoB->visible = false;
    }
}

void ReviewPop::_close_btn(platform::Event*) {
    // Besides the resting frame, _anim must have reached its last frame, so ok does nothing while
    // the answer page is still playing in. The null test comes before _anim is read.
    if (currentFrame() != kRestingFrame || !_anim || _anim->currentFrame() != _anim->totalFrames()) return;
    playSE("SE_BUTTON");
    // Starts just past the resting frame, whose script would stop the timeline again.
    gotoAndPlay(kRestingFrame + 1);
    // Set as the closing starts, while the pop-up is still visible.
    stat = 0;
}

void ReviewPop::_remove() {
    BasePop::_remove();
}
