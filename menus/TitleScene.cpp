#include "menus/TitleScene.h"

#include <vector>

#include "ads/AdManager.h"
#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "app/LanguageManager.h"
#include "app/LanguageType.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/MyUtil.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/SnapshotRenderer.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "menus/SelectScene.h"
#include "menus/TitleBackPop.h"
#include "platform/app/Runtime.h"
#include "platform/core/WeakBind.h"
#include "platform/display/BitmapData.h"
#include "platform/display/EventType.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace {
constexpr int kBackPopKind = 1;  // yes quits the application
}  // namespace

TitleScene::TitleScene() : main(Main::getInstance()), hub_(Main::hub()) {
    _anim = getChildByNameAs<platform::MovieClip>("_anim");
    if (!_anim) return;
    // The logos wait on their frame 1 while the title animation shows its frame 1 (the scene is
    // built some frames before it starts and sends the animation back to 1), so that their beats
    // always fall after the start.
    std::weak_ptr<platform::MovieClip> logo = animClip("_logo"), logoEn = animClip("_logo_en");
    auto each = [logo, logoEn](auto&& f) {
        if (auto l = logo.lock()) f(*l);
        if (auto l = logoEn.lock()) f(*l);
    };
    each([](platform::MovieClip& l) { l.gotoAndStop(1); });
    _anim->addFrameScript(1, [each] { each([](platform::MovieClip& l) { l.gotoAndStop(1); }); });
    _anim->addFrameScript(2, [each] { each([](platform::MovieClip& l) { l.play(); }); });
    // Shown by _start for English; the privacy button from frame 54 on.
    if (auto en = animChild("_logo_en")) en->visible = false;
    if (auto pri = animChild("priBtn")) pri->visible = false;
}

TitleScene::~TitleScene() = default;

std::shared_ptr<platform::DisplayObject> TitleScene::animChild(const std::string& name) const {
    return _anim ? _anim->getChildByName(name) : nullptr;
}

std::shared_ptr<platform::MovieClip> TitleScene::animClip(const std::string& name) const {
    return _anim ? _anim->getChildByNameAs<platform::MovieClip>(name) : nullptr;
}

int TitleScene::now() {
    auto* rt = platform::Runtime::current();
    return rt ? rt->getTimer() : 0;
}

std::string TitleScene::privacyPolicyAddress() {
    return StaticStringKey::PUBLISHER_SITE + PRIVACY_PATH;
}

void TitleScene::drawFadeSource() {
    SnapshotRenderer::draw(snapshot_.get(), *this, hub_.bitmapDataMaster.fade_sorce.get());
}

void TitleScene::warmAtRest() {
    auto* rt = platform::Runtime::current();
    if (!rt || snapshotStep_ >= kSnapshotSteps || _anim->currentFrame() != _anim->totalFrames()) return;
    if (!snapshot_) snapshot_ = std::make_unique<SnapshotRenderer>(rt->renderer().pool());
    // The looping clips change every frame: the leave draws them as they stand then. First without
    // the animation's parts, then with all the others.
    std::vector<std::shared_ptr<platform::DisplayObject>> leftOut;
    for (const auto& part : _anim->children()) {
        const bool loops = part == animChild("anim1") || part == animChild("anim2");
        if (loops || snapshotStep_ == 0) leftOut.push_back(part);
    }
    snapshot_->warm(*this, leftOut);
    ++snapshotStep_;
}

void TitleScene::_start() {
    // 1, 2.
    autoStartCheckTime = now();
    loop_.start(*this);
    // 3. Touches.
    auto self = sharedAs<TitleScene>();
    {
        if (auto startBtn = animChild("_start_btn")) {
            if (auto holder = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(startBtn)) {
                if (auto nakami = holder->getChildByName("_nakami"))
                    hub_.myClickManager.addEventListener(
                        nakami, platform::bindWeakEvent(self, &TitleScene::next_btn));
            }
        }
        if (auto pri = animChild("priBtn"))
            hub_.myClickManager.addEventListener(pri, platform::bindWeakEvent(self, &TitleScene::_pri_btn));
    }
    if (auto siro = animChild("_siro")) siro->ignoreTouches();
    // 4. The reveal runs out of sight: the title shows no fade-in.
    if (!fade_pop) fade_pop = FadePop::createIn(*this);
    fade_pop->_init(0);
    drawFadeSource();
    fade_pop->_open();
    fade_pop->visible = false;
    fade_pop->x = 3000;
    // 5.
    hub_.sceneController.push_display();
    if (hub_.adManager.zengamenCnt == 0) hub_.adManager._start_jishaZengamen();
    // 6.
    if (_anim) {
        _anim->gotoAndPlay(1);
        if (auto pri = animChild("priBtn")) pri->visible = false;
        if (hub_.languageManager.langType == LanguageType::ENGLISH) {
            if (auto logo = animChild("_logo")) logo->visible = false;
            if (auto en = animChild("_logo_en")) en->visible = true;
        }
    }
}

void TitleScene::play_loop(platform::Event&) {
    if (!_anim) return;
    // What the leave's snapshot was drawn ahead with goes the frame after it.
    if (ido_flg > 0) snapshot_.reset();
    auto logo = animClip("_logo");
    // 1. Held still while an in-house ad covers the screen.
    AdManager& ads = hub_.adManager;
    if (ads._is_disp_interAdMC() || ads._is_disp_jishaWall() || ads._is_disp_jishaZengamen()) {
        _anim->stop();
        if (logo) logo->stop();
        _stopFlg = 1;
    } else {
        if (_stopFlg == 1) {
            if (_anim->currentFrame() != _anim->totalFrames()) _anim->play();
            if (logo && logo->currentFrame() != logo->totalFrames()) logo->play();
            _stopFlg = 0;
        }
        if (_anim->currentFrame() == kPrivacyFrame)
            if (auto pri = animChild("priBtn")) pri->visible = true;
    }
    // 2. The logo's beats, each once and in order.
    if (logo && se_flg < 4 && logo->currentFrame() == kLogoBeats[se_flg]) {
        hub_.soundMaster.playSE(kLogoSounds[se_flg]);
        ++se_flg;
    }
    // 3.
    if (_anim->currentFrame() == kMusicFrame) hub_.soundMaster.playFadeBGM("select_bgm", 1000);
    // 4. Nothing else while the fade runs; a finished cover changes the scene.
    if (fade_pop && fade_pop->_is_stat() == 1) {
        fade_pop->_loop();
        if (ido_flg > 0 && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
            fade_pop->_end();
            hub_.sceneController.toScene(SceneClass::of<SelectScene>());
        }
        return;
    }
    // 5. Started by itself once enough time has passed.
    if (now() - autoStartCheckTime >= kAutoStartMs) next_btn();
    // The leave's snapshot drawn ahead once the title rests, unless an advert holds it.
    if (ido_flg == 0 && _stopFlg == 0) warmAtRest();
}

void TitleScene::next_btn(platform::Event*) {
    if (!_anim || _anim->currentFrame() != _anim->totalFrames() || ido_flg > 0) return;
    if (auto a = animClip("anim1")) a->stop();
    if (auto a = animClip("anim2")) a->stop();
    if (fade_pop) {
        fade_pop->_init(1);
        drawFadeSource();
        fade_pop->_open();
        setChildIndex(fade_pop, numChildren() - 1);
    }
    _anim->visible = false;
    ido_flg = 2;
    hub_.soundMaster.stopFadeBGM(1000);
    hub_.soundMaster.playSE("SE_KATI");
}

void TitleScene::_pri_btn(platform::Event*) {
    if (ido_flg > 0) return;
    MyUtil::webOpen(privacyPolicyAddress());
}

void TitleScene::_keyDown() {
    if (title_back_pop && title_back_pop->_is_stat() == 1) {
        title_back_pop->_no_btn();
        return;
    }
    TitleBackPop::openIn(*this, title_back_pop, kBackPopKind);
}

void TitleScene::_remove() {
    loop_.stop();
    snapshot_.reset();
    snapshotStep_ = 0;
    if (auto self = weak_from_this().lock()) hub_.myClickManager.removeEventListenerAll(self);
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void TitleScene::_delete() {
    _remove();
    if (fade_pop) {
        fade_pop->_remove();
        removeChild(fade_pop);
        fade_pop.reset();
    }
    if (title_back_pop) {
        title_back_pop->_remove();
        removeChild(title_back_pop);
        title_back_pop.reset();
    }
    if (_anim) {
        removeChild(_anim);
        _anim.reset();
    }
    removeChildren();
    // The runtime frees memory as it goes: nothing to collect.
}

void TitleScene::_taiki() {
    loop_.stop();
    snapshot_.reset();
    snapshotStep_ = 0;
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void TitleScene::_fukki() {
    loop_.start(*this);
}

void TitleScene::_chudan() {}
void TitleScene::_active() {}
