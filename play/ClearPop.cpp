/*
 * Runs the end-of-stage pop-up as a chain of steps counted in calls of _loop. The constructor
 * finds the nested clips by name and leaves them resting, and _open fills in the stage's data.
 * _loop then plays the sounds, waits for the last frame, walks anim_step through the key's flight
 * and, once that is 0, brings in the buttons. A tap on close or retry goes through
 * showIntersitialOnRetry, which runs the choice at once or when the ad closes; the choice sets
 * close_flg for the owner and swaps the native ad for the banner.
 */
#include "play/ClearPop.h"

#include <cstdio>
#include <utility>

#include "ads/AdManager.h"
#include "app/LanguageManager.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/MyUtil.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "app/Sutility.h"
#include "app/Tables.h"
#include "platform/app/Runtime.h"
#include "platform/core/WeakBind.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"
#include "save/MyFileObject.h"

namespace {
std::string stageNoText(int n) {
    char no[16];
    std::snprintf(no, sizeof no, "No.%02d", n);
    return no;
}
}  // namespace

std::shared_ptr<ClearPop> ClearPop::create(int firstClear, int keyKind) {
    // AnimStar is bound before the pop-up is made, because the constructor picks up the nested key
    // clips by casting them to that type; a failed cast leaves get_key null and the flight is
    // skipped.
    AnimStar::bind(Main::hub().library);
    return createLibraryInstance<ClearPop>(kClassName, firstClear, keyKind);
}

std::shared_ptr<platform::DisplayObject> ClearPop::child(const std::string& path) const {
    const platform::DisplayObjectContainer* node = this;
    std::size_t from = 0;
    // For hukidasiMC._key_1 the first pass takes the ten characters before the dot; the second
    // starts at index 11 and returns what it finds for the rest. A middle name that is no
    // container makes the cast null, which ends the loop with null.
    while (node) {
        const std::size_t dot = path.find('.', from);
        auto found = node->getChildByName(path.substr(from, dot == std::string::npos ? dot : dot - from));
        if (!found || dot == std::string::npos) return found;
        node = dynamic_cast<const platform::DisplayObjectContainer*>(found.get());
        from = dot + 1;
    }
    return nullptr;
}

std::shared_ptr<platform::MovieClip> ClearPop::clip(const std::string& path) const {
    return std::dynamic_pointer_cast<platform::MovieClip>(child(path));
}

ClearPop::ClearPop(int firstClear, int keyKind) : clear_flg(firstClear), key_no(keyKind) {
    addFrameScript(kAdFrame, [this] { start_ad_rectan(); });
    addFrameScript(kLastFrame, [this] { stop(); });

    if (auto about = child("aboutusobj")) about->visible = false;
    const bool en = hub_.languageManager.langType == "en";
    if (auto t = getChildByName("_en")) t->visible = en;
    for (const char* n : {"_zh_1", "_zh_2", "_zh_3", "_zh_4"})
        if (auto t = getChildByName(n)) t->visible = !en;

    // Handlers on the touch targets; each runs only while the pop-up exists.
    addButton(child("closeBtn._anim._btn"), &ClearPop::_close_btn);
    addButton(child("retryBtn._anim._btn"), &ClearPop::_retry_btn);
    addButton(child("kamera_btn._anim._btn"), &ClearPop::_kamera_btn);
    addButton(child("aboutusobj.btn_yes"), &ClearPop::_aboutus_yes_btn);
    addButton(child("aboutusobj.alphabg"), &ClearPop::_aboutus_bg_btn);

    // The flying key is handed the position of the counter icon of its kind. Both are children of
    // hukidasiMC, so the icon's x and y can be used unconverted.
    get_key = std::dynamic_pointer_cast<AnimStar>(clip("hukidasiMC._key_mc"));
    if (get_key) {
        if (auto icon = clip("hukidasiMC._key_" + std::to_string(keyKind)))
            get_key->_init({icon->x, icon->y});
        get_key->_change_key(keyKind);
    }
    for (int k = 1; k <= 3; ++k) {
        auto icon = clip("hukidasiMC._key_" + std::to_string(k));
        if (!icon) continue;
        icon->gotoAndStop(1);
        if (auto star = std::dynamic_pointer_cast<AnimStar>(icon->getChildByName("_anim"))) {
            star->_change_key(k);
            star->visible = true;
        }
    }
    if (auto prize = clip("get_sho")) {
        prize->visible = false;
        prize->gotoAndStop(1);
        if (auto key = std::dynamic_pointer_cast<AnimStar>(clip("get_sho._anim._anim")))
            key->_change_key(keyKind);
    }
    gotoAndStop(2);
    for (const char* n : {"retryBtn", "closeBtn", "kamera_btn"})
        if (auto b = clip(n)) {
            b->gotoAndStop(2);
            b->visible = false;
        }
}

void ClearPop::_open(int world, int stage) {
    world_ = world;
    stage_ = stage;
    current_stage = stage;
    stat = 1;
    gotoAndPlay(2);

    key_su = hub_.so.data["kagi_su"][static_cast<std::size_t>(key_no)].toInt();
    const std::string name = hub_.tables.getStageData(world, stage, 1);
    se_txt = hub_.tables.getStageData(world, stage, 14);
    if (auto noMc = clip("no_mc")) {
        if (auto f = noMc->getChildByNameAs<platform::TextField>("name_txt")) f->setText(name);
    }

    // Numbers run through the rooms, five stages to each: world 2, stage 3 gives 5 + 3 = 8, shown
    // as No.08.
    stageNo = (world - 1) * 5 + stage;
    main->VorlinEvent("Stage", std::to_string(stageNo), "success");
    hub_.adManager.vorlinAdjustEvent(StaticStringKey::FINISH_TOKEN);
    main->StageTime(stageNo);
    if (auto noMc = clip("no_mc"))
        if (auto f = noMc->getChildByNameAs<platform::TextField>("no_txt")) f->setText(stageNoText(stageNo));

    for (const char* n : {"retryBtn", "closeBtn", "kamera_btn"})
        if (auto b = clip(n)) {
            b->gotoAndStop(2);
            b->visible = false;
        }

    // A first clear shows the count without the earned key, and _loop adds it when the key lands:
    // a record of 4 reads 3, then 4. The record itself is not written here. On a repeat clear
    // anim_step starts at 0, so only the button delay is left after the last frame.
    if (clear_flg == 1) {
        anim_step = 1;
        key_su -= 1;
    } else {
        if (get_key) get_key->visible = false;
        anim_step = 0;
    }
    showKeyCounts();

    if (auto holder = clip("kanseiMC")) {
        holder->removeChildren();
        // Cleared before the lookup, so a missing symbol leaves null and not the object of an
        // earlier _open.
        end_mc = nullptr;
        const std::string sym = "clear_" + std::to_string(world) + "_" + std::to_string(stage);
        if (hub_.library.has(sym)) end_mc = hub_.library.createClip(sym);
        if (end_mc) {
            end_mc->x = 0;
            end_mc->y = 305;
            for (const char* n : {"_haikei", "_haikei2"})
                if (auto c = end_mc->getChildByName(n)) c->visible = false;
            holder->addChild(end_mc);
        }
    }

    const bool sinsa = hub_.adManager.sinsaCheck();
    if (auto dummy = child("ad_ura.ad_dummy")) dummy->visible = !sinsa;
    showNativeAd();
}

void ClearPop::showKeyCounts() {
    auto balloon = clip("hukidasiMC");
    if (!balloon) return;
    const platform::Value& record = hub_.so.data;
    for (int k = 1; k <= 3; ++k) {
        const int held = k == key_no ? key_su : record["kagi_su"][static_cast<std::size_t>(k)].toInt();
        if (auto f = balloon->getChildByNameAs<platform::TextField>("key_su_" + std::to_string(k)))
            f->setText(std::to_string(held));
    }
}

void ClearPop::showNativeAd() {
    hub_.adManager.hideBanner();
    // The readiness query comes first: when no ad is ready it starts a reload.
    if (!hub_.adManager.isNativeReady() || current_stage == SHOW_ABOUT_US_STAGE) return;
    auto slot = child("ad_mc");
    auto* rt = platform::Runtime::current();
    if (!slot || !rt) return;
    // Design coordinates to the screen's pixels: the visible area fills the screen.
    const platform::Rectangle b = slot->getBounds(nullptr);
    const platform::Rectangle view = rt->stage().visibleArea();
    // One scale, taken from the width, serves both axes. With a visible area 640 wide starting at
    // x -20 and a screen of 1280 pixels the scale is 2, and a slot at x 80 lands at (80 + 20) * 2
    // = 200. A zero width falls back to 1 instead of dividing by zero.
    const double scale = view.width > 0 ? rt->device().screenResolutionX / view.width : 1;
    hub_.adManager.showNative((b.x - view.x) * scale, (b.y - view.y) * scale, b.width * scale,
                              b.height * scale);
}

void ClearPop::_loop() {
    const int fps = main->fps;
    // Armed at frame 20 further down, this counts fps_3 calls before the object's own sound;
    // standing above the arming code, it starts counting on the next call. A se_txt of "0" means
    // no sound, and then the prize is not shown either.
    if (se_flg == 1) {
        if (++se_cnt >= main->fps_3) {
            if (se_txt != "0") {
                playSE("SE_" + se_txt);
                if (clear_flg == 1)
                    if (auto prize = clip("get_sho")) {
                        prize->visible = true;
                        prize->gotoAndPlay(1);
                        // The prize holds the earned key until the flying key takes its place.
                        if (anim_step == 1)
                            if (auto key = child("get_sho._anim._anim")) key->visible = true;
                    }
            }
            se_flg = 0;
        }
    }
    if (currentFrame() == kClearSoundFrame) {
        playSE("SE_CLEAR");
        se_flg = 1;
        se_cnt = 0;
    }
    if (auto prize = clip("get_sho"); prize && prize->currentFrame() == kPrizeSoundFrame) playSE("SE_OKU1");
    // The key's flight and the buttons wait for the last frame; until then neither of their
    // counters moves.
    if (currentFrame() != kLastFrame) return;

    switch (anim_step) {
        case 1:
            if (++anim_cnt == main->fps_2) {
                // The key in the prize is hidden as the flying one starts, so the two do not show
                // together. The flight is not advanced until step 3, after another fps calls.
                if (auto key = child("get_sho._anim._anim")) key->visible = false;
                if (get_key) get_key->_start({get_key->x, get_key->y}, 1);
                anim_step = 2;
                anim_cnt = 0;
            }
            break;
        case 2:
            if (++anim_cnt >= fps) {
                anim_step = clear_flg == 1 ? 3 : 0;
                anim_cnt = 0;
            }
            break;
        case 3:
            // Without a flying key the step must still fall to 0, or the buttons would never come.
            if (!get_key) {
                anim_step = 0;
                break;
            }
            get_key->_loop();
            if (get_key->_is_stat() == BaseStar::STAT_ARRIVED) {
                if (auto icon = clip("hukidasiMC._key_" + std::to_string(key_no))) icon->gotoAndPlay(1);
                get_key->_owari();
                key_su += 1;
                showKeyCounts();
                playSE("SE_COIN");
            }
            // The state is read afresh after _owari: arrival alone does not end the step, only the
            // parked state does, and the buttons wait for that.
            if (get_key->_is_stat() == BaseStar::STAT_PARKED) anim_step = 0;
            break;
        default:
            break;
    }
    // One more wait of fps calls, then the buttons play in; btn_anim_flg lets this happen once.
    // The about-us panel is set in the same step, shown for stage 5 and hidden for the others.
    if (anim_step == 0 && btn_anim_flg == 0) {
        if (++btn_anim_cnt >= fps) {
            btn_anim_flg = 1;
            if (auto about = child("aboutusobj")) about->visible = current_stage == SHOW_ABOUT_US_STAGE;
            for (const char* n : {"retryBtn", "closeBtn"})
                if (auto b = clip(n)) {
                    b->gotoAndPlay(2);
                    b->visible = true;
                }
            main->VorlinEvent("Stage", std::to_string(stageNo), "other");
        }
    }
}

bool ClearPop::choiceAccepted(const std::string& button) const {
    auto b = clip(button);
    // A button counts only when its clip has reached its last frame, so a tap during its entrance
    // is ignored. onSelect and onRetry set stat to 0, which refuses later taps on either.
    return stat == 1 && anim_step == 0 && b && b->currentFrame() == b->totalFrames();
}

void ClearPop::_close_btn(platform::Event*) {
    if (!choiceAccepted("closeBtn")) return;
    main->VorlinEvent("Stage", std::to_string(stageNo), "end");
    main->VorlinEvent("Stage", std::to_string(stageNo), "other_click");
    playSE("SE_BUTTON");
    showIntersitialOnRetry([this] { onSelect(); });
}

void ClearPop::_retry_btn(platform::Event*) {
    if (!choiceAccepted("retryBtn")) return;
    main->VorlinEvent("Stage", std::to_string(stageNo), "end");
    playSE("SE_BUTTON");
    showIntersitialOnRetry([this] { onRetry(); });
}

void ClearPop::_kamera_btn(platform::Event*) {
    playSE("SE_BUTTON");
    main->VorlinEvent("Stage", std::to_string(stageNo), "end");
}

void ClearPop::_aboutus_yes_btn(platform::Event*) {
    if (auto about = child("aboutusobj")) about->visible = false;
    hub_.so.data.set("aboutusFlg", 1);
}

void ClearPop::_aboutus_bg_btn(platform::Event*) {
    MyUtil::webOpen(StaticStringKey::PUBLISHER_SITE);
}

void ClearPop::showIntersitialOnRetry(std::function<void()> step) {
    // Stored before the ad is asked for, so a close reported from inside the call would find it.
    // The step captures a plain this, but it lives in the pop-up's own member, and the ad manager
    // gets only a weak binding to the pop-up.
    intersitialCloseCallback = std::move(step);
    auto self = sharedAs<ClearPop>();
    const bool shown =
        self && hub_.adManager.showIntersitial(platform::bindWeak(self, &ClearPop::onIntersitalClose));
    if (!shown) {
        // No ad came up: a load is started for a later request and the choice takes effect at
        // once.
        hub_.adManager.loadIntersitial();
        auto run = std::move(intersitialCloseCallback);
        intersitialCloseCallback = nullptr;
        if (run) run();
        return;
    }
    main->interAdRecordTime();
}

void ClearPop::onIntersitalClose() {
    // The step runs once, however often the close is reported.
    auto run = std::move(intersitialCloseCallback);
    intersitialCloseCallback = nullptr;
    if (run) run();
    // After a teardown the ad manager and the music are left alone. Otherwise the next
    // interstitial is loaded, and the music resumes if soundNg reads 0.
    if (takenDown()) return;
    hub_.adManager._videoEnd();
    hub_.adManager.loadIntersitial();
    if (hub_.so.data["soundNg"].toInt() == 0) hub_.soundMaster.rePlayBGM();
}

void ClearPop::onSelect() {
    stat = 0;
    close_flg = CLOSE_SELECT;
    stop_ad_rectan();
}

void ClearPop::onRetry() {
    stat = 0;
    close_flg = CLOSE_RETRY;
    stop_ad_rectan();
}

void ClearPop::stop_ad_rectan() {
    if (takenDown()) return;
    hub_.adManager.hideNative();
    hub_.adManager.showBanner();
    nativeHidden_ = true;
    // A shown native ad is spent: the readiness query starts loading the next one, so that
    // start_ad_rectan finds it ready.
    hub_.adManager.isNativeReady();
}

void ClearPop::start_ad_rectan() {
    // At the opening (frame 10) the native ad is shown by _open itself; after stop_ad_rectan it
    // comes back as _open showed it.
    if (!nativeHidden_) return;
    nativeHidden_ = false;
    showNativeAd();
}

void ClearPop::all_visible() {
    if (end_mc) Sutility::childStop(*end_mc);
    if (auto halo = clip("goko_mc")) halo->stop();
    visible = false;
}

void ClearPop::_remove() {
    BasePop::_remove();
    if (get_key) get_key->_remove();
    // These paths mirror the constructor's: a key clip set up there has to be torn down here as
    // well.
    for (int k = 1; k <= 3; ++k)
        if (auto icon = clip("hukidasiMC._key_" + std::to_string(k)))
            if (auto star = std::dynamic_pointer_cast<AnimStar>(icon->getChildByName("_anim")))
                star->_remove();
    if (auto key = std::dynamic_pointer_cast<AnimStar>(clip("get_sho._anim._anim"))) key->_remove();
    if (end_mc) end_mc->removeFromParent();
}
