/*
 * Runs one puzzle stage, from building its pieces to leaving for another scene. The constructor
 * reads rules and saved progress and queues costly preparation, which _junbi works through and
 * _start completes. Touch handlers then choose, lift and release parts, while play_loop moves
 * flights, shakes and the tray and acts on flags left by the pop-ups. hame_no_arr holds the slot
 * of each placed part, back_arr the placing order, and move_no_arr the parts lifted during this
 * visit. A full count starts the clear; startExit saves, takes snapshots and fades before
 * changeScene.
 */
#include "play/GameScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "ads/VideoRewardsPlus.h"
#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "app/LanguageManager.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/RenderThreads.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/SnapshotRenderer.h"
#include "app/SoundMaster.h"
#include "app/Sutility.h"
#include "app/Tables.h"
#include "menus/SelectScene.h"
#include "menus/TitleBackPop.h"
#include "menus/TitleScene.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DrawingView.h"
#include "platform/display/EventType.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"
#include "platform/library/Library.h"
#include "platform/library/SvgDrawing.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "platform/storage/Value.h"
#include "play/BackPop.h"
#include "play/CatchParts.h"
#include "play/ClearMC.h"
#include "play/ClearPop.h"
#include "play/DogaGoPop.h"
#include "play/DogaPop.h"
#include "play/HintMC.h"
#include "play/MyScrollHorizontal.h"
#include "play/PartsHamari.h"
#include "play/ResetPop.h"
#include "play/RunnerTori.h"
#include "play/SlotSet.h"
#include "save/MyFileObject.h"

namespace {

using platform::Value;

int cellInt(const std::string& text) {
    return Value(text).toInt();
}

void noTouches(const std::shared_ptr<platform::DisplayObject>& o) {
    if (o) o->ignoreTouches();
}

std::shared_ptr<platform::DisplayObject> areaOf(const std::shared_ptr<platform::MovieClip>& holder) {
    return holder ? holder->getChildByName("_area") : nullptr;
}

// The parent check keeps a child that was removed or moved elsewhere from getting an index in a
// container that does not hold it. The child is already counted, so among 12 children the top
// index is 11.
void raise(platform::DisplayObjectContainer& parent, const std::shared_ptr<platform::DisplayObject>& child) {
    if (child && child->parentRaw() == &parent) parent.setChildIndex(child, parent.numChildren() - 1);
}

}  // namespace

void GameScene::bindSymbols(platform::Library& library) {
    CatchParts::bindSymbols(library);
    RunnerTori::bindSymbols(library);
    PartsHamari::bindSymbols(library);
}

int GameScene::now() {
    auto* rt = platform::Runtime::current();
    return rt ? rt->getTimer() : 0;
}

// Epoch milliseconds do not fit a 32-bit int, hence the double. Without a runtime it gives 0, as
// now() does.
double GameScene::wallClock() const {
    auto* rt = platform::Runtime::current();
    return rt ? double(rt->clock().epochMillis()) : 0;
}

// NEXT_WORLD and NEXT_STAGE must be set beforehand. A stage with an unusable part count still
// gives a complete object with empty lists, and _start sends it back to the selection.
GameScene::GameScene() : main(Main::getInstance()), hub_(Main::hub()) {
    bindChildren();
    // 1. Clocks, frame rates and the screen-edge offsets.
    backTimer = now();
    playTimer = wallClock();
    // The wall clock is read once and then carried on by the runtime timer: with a wall time of
    // 1,000,000 at timer 4,000 the offset is 996,000, so timer 9,000 gives 1,005,000.
    set_play_timer = playTimer - backTimer;
    fps = main->fps;
    fps_2 = main->fps_2;
    fps_3 = main->fps_3;
    // Half the surplus over the 640 by 1120 design: a height of 1280 gives 80, and a height of
    // 1000 gives -60, which moves the edge pieces inward.
    hosei = Value::doubleToInt((main->displaynHeight - 1120) / 2.0);
    hosei_x = Value::doubleToInt((main->displayWidth - 640) / 2.0);
    // 2, 3. Sound flag, reward time, the stage and its state (a stored 0 is played as 1).
    const Value& record = hub_.so.data;
    soundFlg = record["soundNg"].toInt();
    // A stored time that is not a number would make the comparison in doga_time_check false for
    // good, and the cooldown would not run out. Such a value is read as 0, a reward in the distant
    // past.
    const double rt = record["reward_time"].toNumber();
    reward_time = std::isfinite(rt) ? rt : 0;
    world_no = main->NEXT_WORLD;
    stage_no = main->NEXT_STAGE;
    clear_stat =
        record["clear_data"][std::size_t(std::max(world_no, 0))][std::size_t(std::max(stage_no, 0))].toInt();
    if (clear_stat == 0) clear_stat = 1;
    // 4. Part count and rules.
    max_parts = cellInt(stageCell(kColParts));
    // The count sizes the lists below. With 0 in place of a bad value they keep entry 0 alone,
    // readProgress and _chudan skip the stage, and scroll_init refuses it.
    if (max_parts < 1 || max_parts > kMaxParts) {
        platform::log("GameScene: content error: stage " + std::to_string(world_no) + "_" +
                      std::to_string(stage_no) + " has no usable part count (" + std::to_string(max_parts) +
                      ")");
        content_error = true;
        max_parts = 0;
    }
    // Parts and slots count from 1, so entry 0 is spare, except in back_arr, where it is the
    // number of placed parts. With three parts, back_arr {2, 3, 1, 0} means that part 3 was placed
    // first and part 1 after it.
    const std::size_t n = std::size_t(max_parts) + 1;
    hame_no_arr.assign(n, 0);
    back_arr.assign(n, 0);
    move_no_arr.assign(n, 0);
    yure_arr.assign(n, 0);
    rules = StageRules::fromCells(max_parts, [&](int part, int column) {
        return hub_.tables.getRuleData(world_no, stage_no, part, column);
    });
    // 5. The language frame.
    gotoAndStop(language());
    // 6. Number and name.
    const int stageNumber = (world_no - 1) * 5 + stage_no;
    // Each world has five stages, so world 3, stage 2 is number 12. World 1, stage 4 is number 4
    // and is shown as 04.
    std::string number = std::to_string(stageNumber);
    if (stageNumber < 10) number = "0" + number;
    if (no_txt) no_txt->setText("No." + number);
    if (heya_txt) heya_txt->setText(stageCell(kColName));
    // 7. Saved progress.
    readProgress();
    // 8. The tray's touch limit, from the container's designed place.
    if (container_smc) herf_limit = container_smc->y - container_smc->height() / 2;
    // 9. The sound switch.
    if (auto oto = band("otoBtn")) oto->gotoAndStop(soundFlg == 0 ? kSoundOnFrame : kSoundOffFrame);
    // Hidden under the curtain, which covers the whole display, until its pieces are made.
    visible = false;
    queueAhead();
}

void GameScene::queueAhead() {
    std::vector<AheadJob> jobs;
    // The stage's artwork (the first lookup builds the stage from its drawing).
    if (!content_error) {
        const std::string key = std::to_string(world_no) + "_" + std::to_string(stage_no);
        platform::Library* library = &hub_.library;
        // The optional tells a lookup not made yet from one that found no clip. scroll_init
        // accepts a stored null as the answer and does not look again.
        jobs.push_back({[this, library, key] { aheadOutline_ = library->createClip("anser_" + key); }, true});
        jobs.push_back({[this, library, key] { aheadStrip_ = library->createClip("runner_" + key); }, true});
    }
    // The texts shown, and for each drawing's document its smallest drawing shown, drawn on every
    // render thread at once so that each thread has a reader of the document of its own.
    std::set<std::pair<std::shared_ptr<const platform::SvgDocument>, std::string>> readers;
    // A std::function, because the lambda calls itself through this name. A hidden object ends its
    // branch, so work is queued only for what the first picture shows.
    std::function<void(const Object&)> walk = [&](const Object& o) {
        if (!o || !o->visible) return;
        if (auto text = std::dynamic_pointer_cast<platform::TextField>(o)) {
            jobs.push_back({[text] { text->layout(); }});
        } else if (auto view = std::dynamic_pointer_cast<platform::DrawingView>(o)) {
            auto* svg = dynamic_cast<const platform::SvgDrawing*>(view->drawing.get());
            if (svg && svg->document())
                readers.emplace(svg->document(), readersOf(*svg->document(), svg->id()));
        } else if (auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(o.get())) {
            for (const auto& child : c->children()) walk(child);
        }
    };
    for (const auto& child : children()) walk(child);
    // The set has merged repeats, so a document and id met in ten views give one job, and none if
    // there are enough handles already.
    for (const auto& [document, id] : readers)
        if (document->handleCount(id) < renderThreadCount()) jobs.push_back(readerJob(document, id));
    // Placed as the start places it, and shown under the curtain: the next render makes its first
    // picture. Then the start's snapshot drawn twice, so that the start finds its pictures made.
    jobs.push_back({[this] {
                        placeForScreen();
                        visible = true;
                    },
                    true});
    for (int i = 0; i < 2; ++i) jobs.push_back({[this] { drawSnapshot(false); }, true});
    // Jobs are taken from the back, so the list is stored reversed to run in the order written.
    // Placing has to run before the snapshots, which would otherwise show the pieces at their
    // design positions.
    aheadJobs_.assign(std::make_move_iterator(jobs.rbegin()), std::make_move_iterator(jobs.rend()));
}

// The job queues a copy of itself while prepareReaders reports readers still missing, which
// spreads one document over several frames. The copy goes to the back and so runs next, still
// ahead of the placing and the snapshots.
GameScene::AheadJob GameScene::readerJob(std::shared_ptr<const platform::SvgDocument> document,
                                         std::string id) {
    return {[this, document, id] {
                // A few side by side (exactly as many as are missing, at most kReadersAtOnce).
                if (!prepareReaders(*document, id, kReadersAtOnce))
                    aheadJobs_.push_back(readerJob(document, id));
            },
            true, true};
}

void GameScene::_junbi() {
    makeAhead();
}

void GameScene::makeAhead() {
    // One costly job a frame, or cheap ones that start within a small share of it.
    const auto start = std::chrono::steady_clock::now();
    bool first = true;
    // The time is tested between jobs, so one begun within the 2000 microseconds may overrun them.
    // A job marked alone waits for the next call if another has run in this one, and ends the call
    // when it is done.
    while (!aheadJobs_.empty() &&
           std::chrono::steady_clock::now() - start < std::chrono::microseconds(2000)) {
        if (aheadJobs_.back().alone && !first) break;
        AheadJob job = std::move(aheadJobs_.back());
        // Removed before it runs, because a reader job pushes its successor onto the same list; a
        // pop afterwards would take away the successor and leave the finished job.
        aheadJobs_.pop_back();
        job.run();
        if (job.alone) break;
        first = false;
    }
}

// Empties the queue in one go, for a start that comes before _junbi has worked through it. With
// nothing queued it only makes the scene visible.
void GameScene::makeAheadNow() {
    // The readers not made yet are made by the first picture that needs them.
    std::erase_if(aheadJobs_, [](const AheadJob& j) { return j.optional; });
    while (!aheadJobs_.empty()) {
        AheadJob job = std::move(aheadJobs_.back());
        aheadJobs_.pop_back();
        job.run();
    }
    visible = true;
}

GameScene::~GameScene() {
    loop_.stop();
}

void GameScene::bindChildren() {
    back_btn = getChildByName("back_btn");
    dogaBtn = getChildByNameAs<platform::MovieClip>("dogaBtn");
    modoruBtn = getChildByName("modoruBtn");
    menu_mc = getChildByNameAs<platform::MovieClip>("menu_mc");
    nukasi_mc = getChildByNameAs<platform::MovieClip>("nukasi_mc");
    no_txt = getChildByNameAs<platform::TextField>("no_txt");
    heya_txt = getChildByNameAs<platform::TextField>("heya_txt");
    nokori_txt = getChildByNameAs<platform::TextField>("nokori_txt");
    container_smc = getChildByNameAs<platform::MovieClip>("container_smc");
    mask_smc = getChildByNameAs<platform::MovieClip>("mask_smc");
    zoomTarget = getChildByNameAs<platform::MovieClip>("zoomTarget");
    mask_mc = getChildByNameAs<platform::MovieClip>("mask_mc");
    _sign = getChildByName("_sign");
    _bar = getChildByName("_bar");
    _left = getChildByName("_left");
    _right = getChildByName("_right");
    updown_btn_1 = getChildByName("updown_btn_1");
    updown_btn_2 = getChildByName("updown_btn_2");
    end_btn = getChildByName("end_btn");
}

// Looked up at each call instead of being kept, and null when either level above the button is
// missing.
GameScene::Clip GameScene::band(const std::string& name) const {
    if (!menu_mc) return nullptr;
    auto obi = menu_mc->getChildByNameAs<platform::MovieClip>("_obi");
    return obi ? obi->getChildByNameAs<platform::MovieClip>(name) : nullptr;
}

std::string GameScene::stageCell(int column) const {
    return hub_.tables.getStageData(world_no, stage_no, column);
}

std::string GameScene::language() const {
    return hub_.languageManager.langType;
}

void GameScene::playSE(const std::string& id) const {
    hub_.soundMaster.playSE(id);
}

void GameScene::readProgress() {
    if (max_parts == 0) return;
    const Value& stage = hub_.so.data["chudan_data"][std::size_t(world_no)][std::size_t(stage_no)];
    const Value& back = hub_.so.data["back_data"][std::size_t(world_no)][std::size_t(stage_no)];
    // The two lists are indexed differently: in hame_no_arr the index is a part and the value its
    // slot, in back_arr the index is a turn and the value the part placed then.
    for (int i = 0; i <= max_parts; ++i) {
        hame_no_arr[std::size_t(i)] = stage[std::size_t(i)].toInt();
        back_arr[std::size_t(i)] = back[std::size_t(i)].toInt();
    }
    // A record that no play of this stage can have left (a slot named twice, a part in a slot it
    // may not fill, an undo list that does not match) would send the undo and the restore to
    // absent slots: it is taken as an empty stage, the stage state kept.
    if (!rules.progressValid(hame_no_arr, back_arr)) {
        platform::log("GameScene: saved progress of stage " + std::to_string(world_no) + "_" +
                      std::to_string(stage_no) + " does not fit its rules; starting it empty");
        std::fill(hame_no_arr.begin(), hame_no_arr.end(), 0);
        std::fill(back_arr.begin(), back_arr.end(), 0);
    }
}

// --- start ---

void GameScene::_start() {
    // Done first, so that scroll_init can take over the finished clips and the fade's snapshot
    // finds its pictures made.
    makeAheadNow();
    // 1. Analytics.
    const std::string stageNumber = std::to_string((world_no - 1) * 5 + stage_no);
    main->VorlinEvent("Stage", stageNumber, "enter");
    main->enterTime = now();
    main->VorlinEvent("Ad", "hint_video", "impression");
    // 2.
    hub_.adManager.reloadBanner();
    // 3.
    loop_.start(*this);
    // 4, 5, 6.
    placeForScreen();
    // 7.
    registerTouches();
    for (const auto& t : {no_txt, heya_txt, nokori_txt}) noTouches(t);
    // 8. Silent: the scene has not started yet.
    nukasi_check(0);
    // 9.
    if (!scroll_init()) {
        // Back to the stage selection at the first frame, without a fade and without saving.
        content_error = true;
        // The loop was started above for this case too: its next turn reads both values and calls
        // changeScene, so _start needs no exit of its own.
        ido_flg = 1;
        return;
    }
    scroll->play_loop();
    // 10. The fade-in.
    fade_pop = FadePop::createIn(*this);
    fade_pop->_init(0);
    drawSnapshot(false);
    fade_pop->_open();
    // 11.
    hub_.soundMaster.playFadeBGM("select_bgm", 1000);
    // 12.
    doga_time_check();
    // 13.
    hub_.ad_fotter._start();
    // 14.
    _start_end = 1;
}

void GameScene::placeForScreen() {
    // The shifts below add to the present positions, so a second run would move the pieces twice.
    // The queue and _start both call this, and only the first call takes effect.
    if (std::exchange(placed_, true)) return;
    // 4.
    if (dogaBtn) dogaBtn->gotoAndStop(language());
    // 5. Screen-edge shift.
    for (const auto& o : {std::static_pointer_cast<platform::DisplayObject>(back_btn),
                          std::static_pointer_cast<platform::DisplayObject>(dogaBtn),
                          std::static_pointer_cast<platform::DisplayObject>(menu_mc)})
        if (o) o->y -= hosei;
    // The tray, its mask and its arrows share one shift, which keeps them aligned. With hosei at
    // 80 they go down 80, while the pieces of the top edge went up 80.
    for (const auto& o :
         {_left, _right, _sign, _bar, std::static_pointer_cast<platform::DisplayObject>(mask_smc),
          std::static_pointer_cast<platform::DisplayObject>(container_smc)})
        if (o) o->y += hosei;
    for (const auto& o : {std::static_pointer_cast<platform::DisplayObject>(menu_mc),
                          std::static_pointer_cast<platform::DisplayObject>(dogaBtn), modoruBtn,
                          std::static_pointer_cast<platform::DisplayObject>(nukasi_mc)})
        if (o) o->x += hosei_x;
    if (back_btn) back_btn->x -= hosei_x;
    // Widened by the margin of both sides: with hosei_x at 40, an area 640 wide becomes 720.
    for (const auto& holder : {zoomTarget, mask_mc, mask_smc, container_smc})
        if (auto area = areaOf(holder)) area->setWidth(area->width() + 2.0 * hosei_x);
    // 6.
    for (const auto& o : {updown_btn_1, updown_btn_2, end_btn})
        if (o) o->visible = false;
}

void GameScene::registerTouches() {
    auto& clicks = hub_.myClickManager;
    // Needs a shared_ptr that owns the scene, which does not exist yet during construction; that
    // is why the listeners are registered from _start.
    auto self = sharedAs<GameScene>();
    if (!self) return;
    clicks.addEventListenerDownUp(self, platform::bindWeakEvent(self, &GameScene::_down),
                                  platform::bindWeakEvent(self, &GameScene::_up));
    clicks.addEventListenerMove(self, platform::bindWeakEvent(self, &GameScene::_move));
    // An out event is handled as a release, so a drag that ends this way still sends its part to a
    // slot or back to the tray.
    clicks.addEventListenerOut(self, platform::bindWeakEvent(self, &GameScene::_up));
    auto click = [&](const Object& o, void (GameScene::*handler)(platform::Event*)) {
        if (o) clicks.addEventListener(o, platform::bindWeakEvent(self, handler));
    };
    click(back_btn, &GameScene::_back_btn);
    click(band("hirakuBtn"), &GameScene::_hiraku_btn);
    click(band("otoBtn"), &GameScene::_sound_btn);
    click(band("resetBtn"), &GameScene::_reset_btn);
    click(dogaBtn, &GameScene::_doga_btn);
    click(modoruBtn, &GameScene::_parts_return_btn);
    click(updown_btn_1, &GameScene::_updown_btn);
    click(updown_btn_2, &GameScene::_updown_btn);
    click(end_btn, &GameScene::_end_btn);
    // The keys let one handler serve both buttons: _updown_btn takes 1 as the next stage and
    // another key as the one before.
    if (updown_btn_1) clicks.setKey(updown_btn_1, 1);
    if (updown_btn_2) clicks.setKey(updown_btn_2, 2);
}

bool GameScene::scroll_init() {
    auto fail = [this](const std::string& what) {
        platform::log("GameScene: content error: stage " + std::to_string(world_no) + "_" +
                      std::to_string(stage_no) + " " + what + "; back to the stage selection");
        return false;
    };
    if (content_error) return false;
    platform::Library& library = hub_.library;
    if (!container_smc || !mask_smc || !zoomTarget || !mask_mc) return fail("has no play screen");
    const std::string key = std::to_string(world_no) + "_" + std::to_string(stage_no);
    // The strip and the outline first (made ahead when they could be): nothing is built for a stage
    // whose artwork is incomplete.
    auto strip =
        aheadStrip_ ? *std::exchange(aheadStrip_, std::nullopt) : library.createClip("runner_" + key);
    if (!strip) return fail("has no tray strip runner_" + key);
    auto outline =
        aheadOutline_ ? *std::exchange(aheadOutline_, std::nullopt) : library.createClip("anser_" + key);
    if (!outline) return fail("has no outline anser_" + key);
    runner_parts.assign(std::size_t(max_parts) + 1, nullptr);
    ans_parts.assign(std::size_t(max_parts) + 1, nullptr);
    ans_kage.assign(std::size_t(max_parts) + 1, nullptr);
    ans_kage2.assign(std::size_t(max_parts) + 1, nullptr);
    def_pos.assign(std::size_t(max_parts) + 1, {});
    def_kage_pos.assign(std::size_t(max_parts) + 1, {});
    for (int k = 1; k <= max_parts; ++k) {
        const auto i = std::size_t(k);
        const std::string n = std::to_string(k);
        runner_parts[i] = strip->getChildByName("parts_" + n);
        if (!runner_parts[i]) return fail("has no tray part parts_" + n);
        ans_parts[i] = outline->getChildByName("ans_" + n);
        if (!ans_parts[i]) return fail("has no slot graphic ans_" + n);
        // Shadows are optional, unlike the two graphics above. The second shadow is looked up only
        // for a slot that has the first.
        ans_kage[i] = outline->getChildByName("kage_" + n);
        if (ans_kage[i]) ans_kage2[i] = outline->getChildByName("kage_" + n + "_2");
        // The resting places are kept because a shake writes x and y as resting place plus offset,
        // so the offsets of successive frames do not add up.
        def_pos[i] = {ans_parts[i]->x, ans_parts[i]->y};
        if (ans_kage[i]) def_kage_pos[i] = {ans_kage[i]->x, ans_kage[i]->y};
    }

    // 1.
    if (scroll) {
        scroll->destroyContainer();
        scroll.reset();
    }
    // 2.
    auto trayArea = areaOf(container_smc);
    noTouches(mask_smc);
    noTouches(areaOf(mask_smc));
    noTouches(trayArea);
    container_smc->hitArea = trayArea;
    if (trayArea) trayArea->visible = false;
    mask_smc->visible = false;
    container_smc->mask = mask_smc;
    // 3.
    scroll = std::make_unique<MyScrollHorizontal>(container_smc, main->myClickManager);
    for (const auto& o : {_sign, _bar, _left, _right}) noTouches(o);
    scroll->toUseDepthMeter(_sign, _bar, _left, _right);
    scroll->_start();
    scroll->checkMySize();
    scroll->OrderDepth(1);
    // 4.
    scroll_target = strip;
    // The x is half the 640 design width plus the side margin, left of the container's origin:
    // hosei_x at 40 gives -360.
    scroll->_entry_free(strip, strip->height(), -320 - hosei_x, kStripY);
    scroll->OrderDepth(1);
    // 5.
    anser_target = outline;
    outline->x = kOutlineX;
    outline->y = kOutlineY;
    zoomTarget->addChild(outline);
    noTouches(mask_mc);
    noTouches(zoomTarget);
    if (auto area = areaOf(zoomTarget)) area->visible = false;
    mask_mc->visible = false;
    zoomTarget->mask = mask_mc;
    // 6. The pools.
    bindSymbols(library);
    // Several parts can be in the air at once, one clip each. The pool's size is therefore their
    // limit, and parts_get gives up when no clip is idle.
    for (int i = 0; i < kCatchPool; ++i) {
        auto c = CatchParts::create();
        c->x = kParkX;
        c->y = kParkY;
        c->visible = false;
        noTouches(c);
        addChild(c);
        catch_parts.push_back(c);
    }
    for (int i = 0; i < effect_num; ++i) {
        auto h = PartsHamari::create();
        auto t = RunnerTori::create();
        for (const auto& e : {std::static_pointer_cast<platform::MovieClip>(h),
                              std::static_pointer_cast<platform::MovieClip>(t)}) {
            e->x = kParkX;
            e->y = kParkY;
            e->visible = false;
            noTouches(e);
            addChild(e);
            // isFree tests for the last frame, so a new effect resting on another one would count
            // as busy and be passed over.
            e->gotoAndStop(e->totalFrames());
        }
        effect_hamari.push_back(h);
        effect_catch.push_back(t);
    }
    // 7 was done above; 8, 9.
    restore();
    return true;
}

// A part shows either in the tray or through its slot. With hame_no_arr {0, 2, 0, 0}, part 1 is
// missing from the tray, slot 2 is shown, and parts 2 and 3 wait in the tray.
void GameScene::restore() {
    const SlotSet filled = SlotSet::fromHameNoArr(hame_no_arr);
    for (int k = 1; k <= max_parts; ++k) setSlotShown(k, filled.contains(k));
    for (int p = 1; p <= max_parts; ++p)
        if (runner_parts[std::size_t(p)])
            runner_parts[std::size_t(p)]->visible = hame_no_arr[std::size_t(p)] == 0;
    setCounter();
}

void GameScene::setSlotShown(int k, bool shown) {
    const auto i = std::size_t(k);
    if (i >= ans_parts.size()) return;
    for (const auto& o : {ans_parts[i], ans_kage[i], ans_kage2[i]})
        if (o) o->visible = shown;
}

// A part counts from its release, so the number rises while the part is still flying to its slot.
std::string GameScene::counterText() const {
    return std::to_string(back_arr.empty() ? 0 : back_arr[0]) + "/" + std::to_string(max_parts);
}

void GameScene::setCounter() {
    if (nokori_txt) nokori_txt->setText(counterText());
}

// Adds the offsets of the two containers around the slot, giving the scene coordinates that the
// flying parts use. Only positions are summed, so it holds as long as neither container is scaled
// or turned.
platform::Point GameScene::slotPosition(int k) const {
    const auto& slot = ans_parts.at(std::size_t(k));
    return {slot->x + anser_target->x + zoomTarget->x, slot->y + anser_target->y + zoomTarget->y};
}

// Includes the strip's present offset, so the result holds for the scroll position at the time of
// the call. A return flight can rely on it because playStep stops the tray while a part is in the
// air.
platform::Point GameScene::trayPosition(int p) const {
    const auto& part = runner_parts.at(std::size_t(p));
    return {part->x + scroll_target->x + container_smc->x, part->y + scroll_target->y + container_smc->y};
}

// --- frame loop ---

void GameScene::play_loop(platform::Event&) {
    // 1. The fade; while leaving nothing else runs.
    if (fade_pop && fade_pop->_is_stat() == 1) fade_pop->_loop();
    // An exit waits here until its fade rests in mode 1. A content error changes the scene at
    // once, since no fade was made for it.
    if (ido_flg > 0) {
        exitSnapshot_.reset();
        // startExit has drawn its snapshots by now, so the hidden pieces can give up their
        // rasters. The flag limits this to once per exit.
        if (hiddenForExit_) releaseHidden();
        if (content_error) {
            changeScene();
        } else if (fade_pop && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
            fade_pop->_end();
            changeScene();
        }
        return;
    }
    // 2. The video cooldown clock.
    if (doga_time_flg == 0) {
        // Offset plus timer gives the present wall time. This loop stops advancing it when the
        // cooldown is over, until the flag goes back to 0.
        playTimer = set_play_timer + now();
        if (now() - backTimer > 1000) doga_time_check();
    }
    // 3. DogaPop's play request (its play button is never wired).
    if (doga_pop && doga_pop->play_flg == 1) {
        doga_pop->play_flg = 0;
        hub_.adManager.getkeyRewardFlag = 0;
        requestHintVideo();
    }
    // 4. Reset.
    if (reset_pop && reset_pop->close_flg == ResetPop::CLOSE_YES) {
        reset_pop->close_flg = ResetPop::CLOSE_NONE;
        // Comes before startExit, whose _chudan saves these arrays. The play scene opened by exit
        // 2 then reads an empty stage, while the stage state is kept.
        clearProgress();
        startExit(2, true, reset_pop->_haikei, true);
        return;
    }
    // 5. Back to the selection.
    if (back_pop && back_pop->close_flg == BackPop::CLOSE_YES) {
        back_pop->close_flg = BackPop::CLOSE_NONE;
        startExit(1, true, back_pop->_haikei, true);
        return;
    }
    // 6, 7. The clear.
    if (clear_flg == 1) {
        clearAnimationStep();
        return;
    }
    // Both clear states return before playStep, so flights, shakes and the tray stand still from
    // the clear on.
    if (clear_flg == 2) {
        clearPopStep();
        return;
    }
    // 8.
    playStep();
}

void GameScene::changeScene() {
    // play_loop can come here on several frames until the next scene takes over, but the request
    // must go out once.
    if (sceneAsked_) return;
    sceneAsked_ = true;
    hub_.sceneController.checkInterMovie();
    // Exit 2 opens a new play scene for NEXT_WORLD and NEXT_STAGE, 3 goes to the title, and other
    // values to the stage selection.
    if (ido_flg == 2)
        hub_.sceneController.toScene(SceneClass::of<GameScene>(), true);
    else if (ido_flg == 3)
        hub_.sceneController.toScene(SceneClass::of<TitleScene>(), false);
    else
        hub_.sceneController.toScene(SceneClass::of<SelectScene>(), clear_flg == 0);
}

void GameScene::playStep() {
    if (!scroll) return;
    // Flights, in pool order.
    for (int i = 0; i < kCatchPool; ++i) {
        const int s = catch_parts[std::size_t(i)]->stat;
        if (s == CatchParts::kReturning || s == CatchParts::kUniting) gotoTargetPos(i);
    }
    // The tray is frozen while any part is held or flying.
    _move_flg = 0;
    for (const auto& c : catch_parts)
        if (c->stat > CatchParts::kIdle) _move_flg = 1;
    // Stopping wins over starting. The tray runs again only with no part in the air and no touch
    // resting on it; during a scrolling drag, _move has already started it.
    if (_move_flg == 1)
        scroll->_stop();
    else if (down_start == 0)
        scroll->_start();
    // The hold.
    if (move_type == 0 && down_start == 1 && horyu_no != 0 && now() - move_time >= kHoldMs) parts_get();
    // The shakes.
    for (int k = 1; k <= max_parts; ++k) {
        auto& left = yure_arr[std::size_t(k)];
        if (left <= 0) continue;
        --left;
        // Runs forward while the counter runs down: a new shake reads entry 1 first and entry
        // kShakeFrames last, so both tables must reach that index. The last entry also decides
        // where the slot comes to rest.
        const std::size_t entry = std::size_t(kShakeFrames - left);
        const double dx = MOVE_YURE_X[entry], dy = MOVE_YURE_Y[entry];
        const auto i = std::size_t(k);
        ans_parts[i]->x = def_pos[i].x + dx;
        ans_parts[i]->y = def_pos[i].y + dy;
        for (const auto& kage : {ans_kage[i], ans_kage2[i]}) {
            if (!kage) continue;
            kage->x = def_kage_pos[i].x + dx;
            kage->y = def_kage_pos[i].y + dy;
        }
    }
    // The rise of the held part.
    if (catch_move > 0 && touch_catch != kNoCatch) {
        auto& c = *catch_parts[std::size_t(touch_catch)];
        // The rise takes one step a frame until catch_move reaches the lift height. With a step of
        // 10 and a height of 35, it starts at 10 from the pick-up and goes 20, 30, 40, then 0 ends
        // it.
        c.y -= catch_speed;
        catch_move += catch_speed;
        if (catch_move >= catch_h_harf) catch_move = 0;
    }
    // The hint marker's blink.
    if (hint_mc) hint_mc->_loop();
    scroll->play_loop();
}

// --- touch play ---

bool GameScene::_return_check() const {
    // True refuses the input because an exit, the clear, a fade, an advert or an open pop-up has
    // the screen. _keyDown makes its own checks instead, since it has to close those pop-ups.
    if (ido_flg > 0 || clear_flg > 0) return true;
    if (fade_pop && fade_pop->_is_stat() > 0) return true;
    const auto& ads = hub_.adManager;
    if (ads._is_disp_interAdMC() || ads._is_disp_jishaWall() || ads._is_disp_jishaZengamen()) return true;
    if (clear_pop && clear_pop->_is_stat() == 1) return true;
    if (back_pop && back_pop->_is_stat() == 1) return true;
    if (reset_pop && reset_pop->_is_stat() == 1) return true;
    if (doga_pop && doga_pop->_is_stat() == 1) return true;
    if (dogago_pop && dogago_pop->_is_stat() == 1) return true;
    return false;
}

void GameScene::_down(platform::Event* e) {
    if (_return_check() || !e || !scroll) return;
    horyu_no = 0;
    touch_pos = {e->stageX, e->stageY};
    // A part flying back to the tray is caught anywhere on the screen.
    for (int i = 0; i < kCatchPool; ++i) {
        auto& c = *catch_parts[std::size_t(i)];
        // A part flying into a slot is not caught, because it may already be entered in
        // hame_no_arr and back_arr, and those entries would stay behind.
        if (c.stat != CatchParts::kReturning || !c.getBounds(this).contains(touch_pos.x, touch_pos.y))
            continue;
        // The part changes from flying to held in the same clip. move_no_arr still marks it as out
        // of the tray, so there is nothing to book. Where two returning parts overlap, the one
        // earlier in the pool is taken.
        c.stat = CatchParts::kHeld;
        touch_catch = i;
        horyu_no = c._my_no();
        c.y -= catch_speed;
        catch_move = catch_speed;
        move_type = 1;
        return;
    }
    if (touch_pos.y < herf_limit) return;
    if (scroll->loop_ovement_y() != 0) return;
    down_start = 1;
    move_type = 0;
    move_time = now();
    scroll->_stop();
    horyu_no = 0;
    // Both lists are needed: a part restored from saved progress has only its hame_no_arr entry
    // set, while a held or returning part has only its move_no_arr entry.
    auto inTray = [this](int p) {
        return hame_no_arr[std::size_t(p)] == 0 && move_no_arr[std::size_t(p)] == 0;
    };
    // The lowest-numbered part within the pick radius, else the first whose box holds the touch.
    for (int p = 1; p <= max_parts && horyu_no == 0; ++p) {
        if (!inTray(p)) continue;
        const platform::Point at = trayPosition(p);
        // Squares are compared, which saves the root: with a radius of 50, offsets of 30 and 40
        // give 2500 and still count as inside.
        const double dx = at.x - touch_pos.x, dy = at.y - touch_pos.y;
        if (dx * dx + dy * dy <= _length * _length) horyu_no = p;
    }
    for (int p = 1; p <= max_parts && horyu_no == 0; ++p) {
        if (inTray(p) && runner_parts[std::size_t(p)]->getBounds(this).contains(touch_pos.x, touch_pos.y))
            horyu_no = p;
    }
}

// Passing no event keeps _hiraku_btn from playing the button sound. A menu that is already sliding
// is left to finish.
void GameScene::closeMenuSilently() {
    if (menu_mc && menu_mc->currentFrame() == kMenuOpenFrame) _hiraku_btn();
}

void GameScene::_move(platform::Event* e) {
    if (_return_check() || !e || !scroll) return;
    const double px = e->stageX, py = e->stageY;
    // move_type is 0 while the touch is undecided, 1 once a part is lifted and 2 while the tray
    // scrolls. Once decided, it keeps its value until the touch ends.
    if (move_type == 0) {
        auto startScroll = [this] {
            move_type = 2;
            if (_move_flg == 0) scroll->_start();
            closeMenuSilently();
        };
        if (horyu_no == 0) {
            startScroll();
            return;
        }
        const int elapsed = now() - move_time;
        const double dy = std::fabs(touch_pos.y - py), dx = std::fabs(touch_pos.x - px);
        // The drag's angle atan2(dy, dx) is 45 degrees or more exactly when dy >= dx.
        const bool vertical = dy >= dx;
        // After the waiting time, a steep drag lifts the part and a flat one scrolls: 12 across
        // and 30 down lifts, 30 across and 12 down scrolls, and 5 across and 8 down decides
        // nothing yet. A steep move of 200 or more is left to the hold check in playStep.
        if (vertical && elapsed >= kDecideMs && dy > 10 && dy < 200)
            parts_get();
        else if (!vertical && elapsed >= kDecideMs && dx > 10)
            startScroll();
        return;
    }
    if (move_type == 1 && touch_catch != kNoCatch) {
        auto& c = *catch_parts[std::size_t(touch_catch)];
        // The drag takes over from the rise, whose height its aim already includes. The part
        // trails toward a point catch_h_harf above the finger; if kEase were 0.5, a gap of 40
        // would shrink to 20 and then 10.
        catch_move = 0;
        c.x += (px - c.x) * kEase;
        c.y += (py - c.y - catch_h_harf) * kEase;
    }
}

// Both callers make sure that horyu_no is not 0, since it indexes the part lists here. touch_pos
// is still the first touch, so the part appears where the finger went down, not where it has moved
// to.
void GameScene::parts_get() {
    move_type = 1;
    if (scroll) scroll->_stop();
    int index = -1;
    for (int i = 0; i < kCatchPool && index < 0; ++i)
        if (catch_parts[std::size_t(i)]->stat == CatchParts::kIdle) index = i;
    // The part stays in the tray. move_type is already 1, but touch_catch is not set here, so the
    // moves that follow have nothing to drag.
    if (index < 0) {
        touch_pos = {0, 0};
        return;
    }
    playSE("SE_PATI");
    touch_catch = index;
    auto& c = *catch_parts[std::size_t(index)];
    c._start(world_no, stage_no, horyu_no, rules.rule(horyu_no).daburi);
    c.x = touch_pos.x;
    c.y = touch_pos.y - catch_speed;
    catch_move = catch_speed;
    closeMenuSilently();
    for (const auto& t : effect_catch)
        if (t->isFree()) {
            t->playAt(touch_pos.x, touch_pos.y);
            break;
        }
    move_no_arr[std::size_t(horyu_no)] = 1;
    runner_parts[std::size_t(horyu_no)]->visible = false;
    // The lift grows with the picture, with kMinLift as the floor for small ones. It is read after
    // _start because the clip is reused and may have carried another part before.
    catch_h_harf = std::max(kMinLift, kLiftShare * c.imageHeight());
}

void GameScene::_up(platform::Event*) {
    down_start = 0;
    move_type = 0;
    if (_return_check()) {
        // A part held when a pop-up opened would stay in the air for the rest of the visit, the
        // tray frozen under it: it goes back to the tray as a release without a slot does.
        if (touch_catch != kNoCatch) {
            auto& c = *catch_parts[std::size_t(touch_catch)];
            c.out_flg = 0;
            c._return(trayPosition(c._my_no()));
            catch_move = 0;
            touch_catch = kNoCatch;
        }
        return;
    }
    if (touch_catch == kNoCatch || horyu_no == 0) return;
    catch_move = 0;
    auto& c = *catch_parts[std::size_t(touch_catch)];
    const int P = c._my_no();
    const SlotSet filled = SlotSet::fromHameNoArr(hame_no_arr);
    // The rules choose the slot; the callbacks tell them which slots exist and which are near the
    // drop. Nearness is tested on each axis by itself, so the accepted area is a square: with
    // hantei_size at 40, offsets of 39 and 39 match.
    const auto match = rules.matchDrop(
        P, filled, [this](int s) { return ans_parts[std::size_t(s)] != nullptr; },
        [this, &c](int s) {
            const platform::Point at = slotPosition(s);
            return std::abs(Value::doubleToInt(c.x - at.x)) < hantei_size &&
                   std::abs(Value::doubleToInt(c.y - at.y)) < hantei_size;
        });
    if (match.slot > 0) {
        // An accepted part is booked now and not on landing, so a second part let go meanwhile
        // sees the slot as filled. Placing part 2 turns back_arr {1, 3, 0, 0} into {2, 3, 2, 0}. A
        // refused part flies to the slot too, but is not booked and turns back there.
        if (!match.refused) {
            hame_no_arr[std::size_t(P)] = match.slot;
            back_arr[0] += 1;
            back_arr[std::size_t(back_arr[0])] = P;
        }
        c._union(slotPosition(match.slot), match.slot);
        c.out_flg = match.refused ? 1 : 0;
        setCounter();
    } else {
        if (c.y < sakaime_line) playSE("SE_OSENAI");
        c.out_flg = 0;
        c._return(trayPosition(P));
    }
    touch_catch = kNoCatch;
}

void GameScene::gotoTargetPos(int index) {
    auto& c = *catch_parts.at(std::size_t(index));
    const bool intoSlot = c.stat == CatchParts::kUniting;
    // flightStep moves the part and gives false until it has arrived, so the rest runs once for
    // each flight.
    if (!c.flightStep(intoSlot ? kIntoSlotShare : kBackShare)) return;
    const int p = c._my_no();
    // A refused part starts its way back in the same clip, which is why it is not parked here. Its
    // second arrival takes the tray branch below.
    if (intoSlot && c.out_flg == 1) {
        playSE("SE_BOIN");
        c._return(trayPosition(p));
        shake(c.union_no);
        return;
    }
    if (intoSlot) {
        placedArrival(c);
    } else {
        c.out_flg = 0;
        // The tray shows the part again only on arrival; at the release it would be seen twice, in
        // the tray and in the air.
        move_no_arr[std::size_t(p)] = 0;
        runner_parts[std::size_t(p)]->visible = true;
    }
    // Parked last, because placedArrival still reads union_no and endPoint from the clip.
    c.park(kParkX, kIdleY);
}

void GameScene::placedArrival(CatchParts& c) {
    // The first placed part raises the stage from 1 to 2, while a cleared stage keeps its 3.
    if (clear_stat < 2) clear_stat = 2;
    c.out_flg = 0;
    playSE("SE_KATI");
    setSlotShown(c.union_no, true);
    if (hint_mc) hint_mc->_close(c.union_no);
    for (const auto& h : effect_hamari)
        if (h->isFree()) {
            h->playAt(c.endPoint.x, c.endPoint.y);
            break;
        }
    if (back_arr[0] >= max_parts)
        clear_start();
    else
        nukasi_check(c.union_no);
}

// A slot that is already shaking starts over. The range check protects yure_arr, which has
// max_parts + 1 entries.
void GameScene::shake(int slot) {
    for (int k : rules.shakeSlots(slot, SlotSet::fromHameNoArr(hame_no_arr)))
        if (k >= 1 && k <= max_parts) yure_arr[std::size_t(k)] = kShakeFrames;
}

// --- the blocked-order warning and undo ---

void GameScene::nukasi_check(int slot) {
    // Slot 0 asks for a full look: the warning is taken down and comes back only if a slot is
    // blocked, as after an undo. Another number is the slot just filled, and then a warning
    // already up is left as it is.
    if (slot == 0) {
        nukasi_flg = 0;
        if (nukasi_mc) nukasi_mc->visible = false;
    } else if (nukasi_flg == 1) {
        return;
    }
    if (back_arr.empty() || back_arr[0] == 0) return;
    const SlotSet filled = SlotSet::fromHameNoArr(hame_no_arr);
    const int blocked = slot == 0 ? rules.blockedSlot(filled) : rules.blockedSlotAfter(slot, filled);
    if (blocked == 0) return;
    nukasi_flg = 1;
    if (nukasi_mc) {
        nukasi_mc->gotoAndStop(language());
        nukasi_mc->visible = true;
    }
    if (_start_end == 1) playSE("SE_TUTI");
}

void GameScene::_parts_return_btn(platform::Event*) {
    if (_return_check()) return;
    // A full stage is on its way to the clear, which would go on with a part missing if one were
    // taken back now.
    if (back_arr[0] >= max_parts) return;
    // A tap while the last placed part is still flying would spend the event, the sound and the ad
    // and take nothing back: it is ignored until the part has arrived.
    if (back_arr[0] > 0) {
        const int last = back_arr[std::size_t(back_arr[0])];
        const int slot = hame_no_arr[std::size_t(last)];
        if (slot < 1 || slot > max_parts || !ans_parts[std::size_t(slot)]->visible) return;
    }
    main->VorlinEvent("Stage", std::to_string((world_no - 1) * 5 + stage_no), "back");
    playSE("SE_OSENAI");
    // With nothing placed, a tap still gives its event and sound; only the advert and the undo are
    // left out.
    if (back_arr[0] == 0) return;
    AdManager& ads = hub_.adManager;
    auto self = sharedAs<GameScene>();
    // When an advert shows, the undo is handed over as its callback. Otherwise another one is
    // loaded and the undo runs at once, so both ways lead to chexiao_btn_func.
    if (self && ads.showIntersitial(platform::bindWeak(self, &GameScene::chexiao_btn_func))) {
        main->interAdRecordTime();
        return;
    }
    ads.loadIntersitial();
    chexiao_btn_func();
}

// The conditions are tested again because this may run as the advert's callback, some time after
// the tap. The newest part goes back: back_arr {2, 3, 1, 0} becomes {1, 3, 0, 0}, and the
// hame_no_arr entry of part 1 returns to 0.
void GameScene::chexiao_btn_func() {
    const int count = back_arr.empty() ? 0 : back_arr[0];
    if (count <= 0 || ido_flg > 0 || clear_flg > 0) return;
    const int P = back_arr[std::size_t(count)];
    const int S = hame_no_arr[std::size_t(P)];
    if (S < 1 || S > max_parts || !ans_parts[std::size_t(S)]->visible) return;
    back_arr[0] = count - 1;
    setCounter();
    setSlotShown(S, false);
    runner_parts[std::size_t(P)]->visible = true;
    move_no_arr[std::size_t(P)] = 0;
    hame_no_arr[std::size_t(P)] = 0;
    back_arr[std::size_t(count)] = 0;
    // After an undo the hinted slot may no longer be the next to fill, so an open hint is closed
    // whichever slot it marks.
    if (hint_mc && hint_mc->_is_stat() == 1) hint_mc->_close(hint_mc->select_parts);
    // Comes after the arrays are settled, because the check reads them and may take the warning
    // down if the undo freed the slot.
    nukasi_check(0);
}

void GameScene::_doga_btn(platform::Event*) {
    if (_return_check()) {
        platform::log("GameScene: hint refused by the input gate");
        return;
    }
    main->VorlinEvent("Ad", "hint_video", "click");
    main->VorlinEvent("Stage", std::to_string((world_no - 1) * 5 + stage_no), "hint");
    playSE("SE_BUTTON");
    const int hintShown = hint_mc && hint_mc->_is_stat() == 1 ? 1 : 0;
    if (requestHintVideo()) return;
    if (!doga_pop) {
        doga_pop = DogaPop::create();
        doga_pop->x = 0;
        doga_pop->y = 0;
        addChild(doga_pop);
    }
    doga_pop->_open(hintShown);
    // The pop-up is made once and kept, so on a later opening it may lie under pieces added since.
    raise(*this, doga_pop);
}

bool GameScene::requestHintVideo() {
    AdManager& ads = hub_.adManager;
    auto self = sharedAs<GameScene>();
    if (!self || !ads.isVideoReady()) return false;
    ads.getkeyRewardFlag = 0;
    hub_.videoRewards.playAd("hint_video", platform::bindWeak(self, &GameScene::_rewardEnd), {}, {}, self);
    return true;
}

void GameScene::_rewardEnd(bool earned) {
    if (!earned) {
        platform::log("GameScene: the hint video closed without its reward");
        return;
    }
    // 1.
    playTimer = wallClock();
    // Kept in the save data as well as in the member, so the cooldown carries over to the next
    // play scene, whose constructor reads it.
    hub_.so.data.set("reward_time", playTimer);
    reward_time = playTimer;
    // 2.
    if (doga_pop) {
        doga_time_flg = 0;
        doga_time_check();
        doga_pop->visible = false;
        doga_pop->_close_btn();
    }
    // 3. With no slot to hint (only while an empty slot is blocked), the warning says why.
    const int slot = _next_parts();
    if (slot < 1 || slot > max_parts || !anser_target) {
        nukasi_flg = 1;
        if (nukasi_mc) {
            nukasi_mc->gotoAndStop(language());
            nukasi_mc->visible = true;
        }
        playSE("SE_TUTI");
        return;
    }
    // 4.
    if (!hint_mc) {
        hint_mc = HintMC::create(world_no, stage_no);
        hint_mc->x = 2000;
        hint_mc->y = 2000;
        // As a child of the outline, the hint can use def_pos directly, without the offsets that
        // slotPosition adds.
        anser_target->addChild(hint_mc);
    }
    hint_mc->_open(slot);
    hint_mc->x = def_pos[std::size_t(slot)].x;
    hint_mc->y = def_pos[std::size_t(slot)].y;
    raise(*anser_target, hint_mc);
    // 5.
    if (!dogago_pop) {
        dogago_pop = DogaGoPop::create();
        dogago_pop->x = 0;
        dogago_pop->y = 0;
        addChild(dogago_pop);
    }
    dogago_pop->_open(world_no, stage_no, slot);
    raise(*this, dogago_pop);
}

int GameScene::_next_parts() const {
    return rules.nextParts(SlotSet::fromHameNoArr(hame_no_arr));
}

void GameScene::doga_time_check() {
    // Milliseconds become seconds: a reward 90,000 ms ago gives 90, and the pop-up shows NEXT_DOGA
    // less 90. When the time is up, its _loop gets an empty text, which brings the state text
    // back.
    const double elapsed = (playTimer - reward_time) / 1000;
    const bool open = doga_pop && doga_pop->_is_stat() == 1;
    if (elapsed > NEXT_DOGA) {
        doga_time_flg = 1;
        if (open) doga_pop->_loop();
    } else {
        doga_time_flg = 0;
        if (open) doga_pop->_loop(Sutility::secHenkan(NEXT_DOGA - elapsed));
    }
}

// --- menu, sound, pop-ups ---

void GameScene::_hiraku_btn(platform::Event* e) {
    if (_return_check() || !menu_mc) return;
    if (e) playSE("SE_BUTTON");
    const int f = menu_mc->currentFrame();
    auto arrow = band("yazirusi_mc");
    // Both ends of the timeline count as closed: frame 1 before the first opening, the last frame
    // after a closing. Between them only kMenuOpenFrame reacts, so a tap during the slide does
    // nothing.
    if (f == 1 || f == menu_mc->totalFrames()) {
        menu_mc->gotoAndPlay(kMenuOpeningFrame);
        if (arrow) arrow->gotoAndStop(2);
    } else if (f == kMenuOpenFrame) {
        menu_mc->gotoAndPlay(kMenuClosingFrame);
        if (arrow) arrow->gotoAndStop(1);
    }
}

void GameScene::_sound_btn(platform::Event*) {
    if (_return_check()) return;
    auto oto = band("otoBtn");
    // The switch rests on one of these two frames, so a tap while it is still turning is ignored
    // and soundFlg stays in step with the picture.
    if (!oto || (oto->currentFrame() != kSoundOffFrame && oto->currentFrame() != kSoundOnFrame)) return;
    playSE("SE_SWICH");
    SoundMaster& sound = hub_.soundMaster;
    if (soundFlg == 1) {
        soundFlg = 0;
        sound.volOnBGM();
        sound.volOnSE();
        oto->gotoAndPlay(kSoundOffFrame);
    } else {
        soundFlg = 1;
        sound.volOffBGM();
        sound.volOffSE();
        oto->gotoAndPlay(kSoundOffStartFrame);
    }
    main->setSoundNg(soundFlg);
}

void GameScene::_back_btn(platform::Event*) {
    if (_return_check()) return;
    if (!back_pop) {
        back_pop = BackPop::create(world_no, stage_no, clear_stat);
        back_pop->x = 0;
        back_pop->y = 0;
        addChild(back_pop);
    }
    back_pop->_open(counterText());
    raise(*this, back_pop);
}

void GameScene::_reset_btn(platform::Event*) {
    if (_return_check()) return;
    if (!reset_pop) {
        reset_pop = ResetPop::create(world_no, stage_no);
        reset_pop->x = 0;
        reset_pop->y = 0;
        addChild(reset_pop);
    }
    raise(*this, reset_pop);
    reset_pop->_open();
}

void GameScene::_updown_btn(platform::Event* e) {
    if (_return_check() || !e) return;
    int w = world_no, s = stage_no;
    if (hub_.myClickManager.getKey(*e) == 1) {
        // Twelve worlds of five stages form a ring: after world 12, stage 5 comes world 1, stage
        // 1, since 12 % 12 + 1 is 1, and the step back from there leads to world 12, stage 5
        // again.
        if (++s > 5) s = 1, w = w % 12 + 1;
    } else {
        if (--s < 1) s = 5, w = w == 1 ? 12 : w - 1;
    }
    main->NEXT_WORLD = w;
    main->NEXT_STAGE = s;
    // A cleared stage would open with its parts already placed, so its saved lists are set to 0
    // first. Its clear_data entry stays 3, so another clear books no second key.
    if (hub_.so.data["clear_data"][std::size_t(w)][std::size_t(s)].toInt() == 3) {
        const int n = std::clamp(cellInt(hub_.tables.getStageData(w, s, kColParts)), 0, kMaxParts);
        for (const char* key : {"chudan_data", "back_data"}) {
            auto& list = hub_.so.data.at(key).at(std::size_t(w)).at(std::size_t(s));
            for (int i = 0; i <= n; ++i) list.set(std::size_t(i), 0);
        }
    }
    startExit(2, true, nullptr, false);
}

void GameScene::_end_btn(platform::Event*) {
    if (_return_check()) return;
    for (int k = 1; k <= max_parts; ++k) {
        setSlotShown(k, true);
        runner_parts[std::size_t(k)]->visible = false;
    }
    // The clear as a real last part gives it: the stage raised to cleared, so that the key of a
    // first clear is booked once only.
    clear_start();
    if (clear_target) {
        for (const char* name : {"_anim1", "_anim2"})
            if (auto anim = clear_target->getChildByNameAs<platform::MovieClip>(name)) anim->gotoAndStop(1);
    }
}

void GameScene::_keyDown() {
    // One press closes one pop-up, the first found open in this order. With none open the press
    // goes to _back_btn, whose own check refuses it during the clear.
    if ((fade_pop && fade_pop->_is_stat() > 0) || ido_flg > 0) return;
    if (doga_pop && doga_pop->_is_stat() == 1) {
        doga_pop->_close_btn();
        return;
    }
    if (dogago_pop && dogago_pop->_is_stat() == 1) {
        dogago_pop->_next_btn();
        return;
    }
    if (reset_pop && reset_pop->_is_stat() == 1) {
        reset_pop->_close_btn();
        return;
    }
    if (back_pop && back_pop->_is_stat() == 1) {
        back_pop->_close_btn();
        return;
    }
    if (title_back_pop && title_back_pop->_is_stat() == 1) {
        title_back_pop->_no_btn();
        return;
    }
    // Until the clear pop-up rests on its last frame, the press falls through to _back_btn and is
    // refused there.
    if (clear_pop && clear_pop->_is_stat() == 1 && clear_pop->currentFrame() == clear_pop->totalFrames()) {
        // The advert stops while the title question is open; clearPopStep starts it again after a
        // no.
        clear_pop->stop_ad_rectan();
        TitleBackPop::openIn(*this, title_back_pop, 2);
        return;
    }
    _back_btn();
}

// --- exits ---

void GameScene::clearProgress() {
    std::fill(back_arr.begin(), back_arr.end(), 0);
    std::fill(hame_no_arr.begin(), hame_no_arr.end(), 0);
}

// The first bitmap serves the entry and the plain exits, the second only an exit through a pop-up.
// exitSnapshot_ is null unless drawExitAhead has prepared one.
void GameScene::drawSnapshot(bool second) {
    auto& target = second ? hub_.bitmapDataMaster.fade_sorce2 : hub_.bitmapDataMaster.fade_sorce;
    SnapshotRenderer::draw(exitSnapshot_.get(), *this, target.get());
}

void GameScene::drawExitAhead(int step) {
    auto* rt = platform::Runtime::current();
    if (!rt) return;
    // Made at the first step and kept, so that what the steps prepare is still there when
    // drawSnapshot uses it. play_loop drops it once the exit is under way.
    if (!exitSnapshot_) exitSnapshot_ = std::make_unique<SnapshotRenderer>(rt->renderer().pool());
    if (step == 0 && clear_pop)
        exitSnapshot_->warm(*this, {clear_pop});
    else
        exitSnapshot_->warm(*this);
}

// The order matters: progress is saved, the snapshots are taken while the pieces still show, and
// only then are the pieces hidden behind the fade. flg is the destination that changeScene reads.
void GameScene::startExit(int flg, bool fadeMusic, const Clip& popBackdrop, bool twoSnapshots) {
    ido_flg = flg;
    _chudan();
    if (fadeMusic) hub_.soundMaster.stopFadeBGM(1000);
    if (!fade_pop) fade_pop = FadePop::createIn(*this);
    fade_pop->_init(1);
    if (twoSnapshots) {
        // The first picture is taken without the pop-up's backdrop and the second with it, so it
        // has to be shown again in between.
        if (popBackdrop) popBackdrop->visible = false;
        drawSnapshot(false);
        if (popBackdrop) popBackdrop->visible = true;
        drawSnapshot(true);
        fade_pop->_open(1);
    } else {
        drawSnapshot(false);
        fade_pop->_open();
    }
    raise(*this, fade_pop);
    all_visible(1);
}

// all_visible and releaseHidden share this list, so the pieces that give up their rasters are the
// ones that were hidden. Entries may be null, which both callers test.
std::vector<GameScene::Object> GameScene::exitHidden() const {
    return {modoruBtn, menu_mc, dogaBtn, nukasi_mc,  no_txt,   heya_txt,      nokori_txt, _left,   _bar,
            _right,    _sign,   mask_mc, zoomTarget, mask_smc, container_smc, back_btn,   clear_mc};
}

void GameScene::all_visible(int) {
    for (const auto& o : exitHidden())
        if (o) o->visible = false;
    if (clear_pop) clear_pop->all_visible();
    hiddenForExit_ = true;
}

void GameScene::releaseHidden() {
    hiddenForExit_ = false;
    auto* rt = platform::Runtime::current();
    if (!rt) return;
    for (const auto& o : exitHidden())
        if (o) rt->renderer().releaseRasters(*o);
    if (clear_pop) rt->renderer().releaseRasters(*clear_pop);
}

void GameScene::_chudan() {
    // A stage that could not be built must not overwrite its saved record with empty arrays.
    if (content_error || max_parts == 0) return;
    auto& data = hub_.so.data;
    auto& chudan = data.at("chudan_data").at(std::size_t(world_no)).at(std::size_t(stage_no));
    auto& back = data.at("back_data").at(std::size_t(world_no)).at(std::size_t(stage_no));
    for (int i = 0; i <= max_parts; ++i) {
        chudan.set(std::size_t(i), hame_no_arr[std::size_t(i)]);
        back.set(std::size_t(i), back_arr[std::size_t(i)]);
    }
    data.at("clear_data").at(std::size_t(world_no)).set(std::size_t(stage_no), clear_stat);
    // Flushed once at the end, so placements, undo order and stage state are written out together.
    hub_.so.flush();
}

void GameScene::_active() {
    playTimer = set_play_timer + now();
}

// --- the clear ---

void GameScene::clear_start() {
    // 1.
    hub_.soundMaster.stopFadeBGM(1000);
    // 2.
    if (!clear_mc) {
        clear_mc = ClearMC::create();
        clear_mc->x = kBannerX;
        clear_mc->y = kBannerY;
        noTouches(clear_mc);
        addChild(clear_mc);
    }
    // 3, 4.
    if (anser_target) anser_target->visible = false;
    // The clear artwork takes the outline's place at the same coordinates. If the library has
    // none, the outline is shown again below, so the picture does not vanish.
    if (!clear_target && zoomTarget) {
        clear_target =
            hub_.library.createClip("clear_" + std::to_string(world_no) + "_" + std::to_string(stage_no));
        if (clear_target) {
            clear_target->x = kOutlineX;
            clear_target->y = kOutlineY;
            noTouches(clear_target);
            zoomTarget->addChild(clear_target);
            clear_target->gotoAndStop(1);
        }
    }
    if (!clear_target && anser_target) anser_target->visible = true;
    // 5, 6. The first clear books the key of the stage's kind once.
    const int kind = cellInt(stageCell(kColKeyKind));
    int first = 0;
    if (clear_stat < 3) {
        first = 1;
        clear_stat = 3;
        auto& data = hub_.so.data;
        // Stars and keys grow differently: a stage of difficulty 3 adds 3 to clear_star, while a
        // stage of kind 2 adds 1 to kagi_su[2].
        data.set("clear_star", data["clear_star"].toInt() + cellInt(stageCell(kColDifficulty)));
        data.set("clear_world", world_no);
        data.set("clear_stage", stage_no);
        if (kind >= 1 && kind <= 3)
            data.at("kagi_su").set(std::size_t(kind), data["kagi_su"][std::size_t(kind)].toInt() + 1);
        else
            platform::log("GameScene: content error: stage " + std::to_string(world_no) + "_" +
                          std::to_string(stage_no) + " names no key kind");
    }
    // 7.
    _chudan();
    // 8.
    if (!clear_pop) {
        // The pop-up gets a kind from 1 to 3 whatever the table holds: 0 becomes 1 and 5 becomes
        // 3.
        clear_pop = ClearPop::create(first, std::clamp(kind, 1, 3));
        clear_pop->x = 0;
        clear_pop->y = 0;
        addChild(clear_pop);
    }
    // 9.
    clear_flg = 1;
}

void GameScene::clearAnimationStep() {
    if (!clear_mc) return;
    // The banner's timeline is the clock. The tests are for equality, so a step happens only on a
    // turn that finds the banner on exactly that frame.
    const int frame = clear_mc->currentFrame();
    if (frame == clear_mc->totalFrames()) {
        // Counts the turns on the last frame: with fps_3 at 90, the pop-up would open on the 90th.
        // Setting clear_flg to 2 then hands over to clearPopStep.
        if (++clear_cnt >= fps_3) {
            if (clear_target) Sutility::childStop(*clear_target);
            Sutility::childStop(*clear_mc);
            hub_.ad_fotter._stop();
            if (clear_pop) clear_pop->_open(world_no, stage_no);
            clear_flg = 2;
        }
    } else if (frame == kBannerSparkle) {
        playSE("SE_KIRAKIRA");
    } else if (frame == kBannerFirework1 || frame == kBannerFirework2) {
        playSE("SE_HANABI");
    } else if (frame == kBannerObjectPlays) {
        if (clear_target) clear_target->gotoAndPlay(1);
    } else if (frame == kBannerFirework3) {
        playSE("SE_HANABI");
        for (const auto& o :
             {std::static_pointer_cast<platform::DisplayObject>(dogaBtn),
              std::static_pointer_cast<platform::DisplayObject>(menu_mc), modoruBtn, back_btn})
            if (o) o->visible = false;
    }
    if (auto k1 = clear_mc->getChildByNameAs<platform::MovieClip>("k1");
        k1 && k1->currentFrame() == kPopperCrackFrame)
        playSE("SE_CRACK");
}

// Runs when the clear pop-up has fully opened and again from _delete. The pointers are emptied, so
// the second call finds nothing to remove.
void GameScene::dropClearPieces() {
    if (clear_mc) {
        removeChild(clear_mc);
        clear_mc.reset();
    }
    if (clear_target) {
        if (zoomTarget) zoomTarget->removeChild(clear_target);
        clear_target.reset();
    }
}

void GameScene::clearPopStep() {
    if (!clear_pop) return;
    clear_pop->_loop();
    // While a choice waits for its advert to close, the exit's snapshot is drawn ahead, so that the
    // exit finds its pictures made.
    if (clear_pop->intersitialCloseCallback) {
        // exitAhead_ counts the turns of one wait. If kExitAheadFrom were 5 and kExitAheadSteps 3,
        // turns 5, 6 and 7 would draw steps 0, 1 and 2. The end of the wait sets it back to 0.
        if (exitAhead_ >= kExitAheadFrom && exitAhead_ < kExitAheadFrom + kExitAheadSteps)
            drawExitAhead(exitAhead_ - kExitAheadFrom);
        ++exitAhead_;
    } else {
        exitAhead_ = 0;
    }
    if (clear_mc && clear_pop->currentFrame() == clear_pop->totalFrames()) dropClearPieces();
    if (title_back_pop) {
        auto& flg = title_back_pop->close_flg;
        if (flg == TitleBackPop::CLOSE_YES) {
            flg = TitleBackPop::CLOSE_NONE;
            startExit(3, true, nullptr, false);
            return;
        }
        if (flg == TitleBackPop::CLOSE_NO) {
            // The value 4 marks a no whose closing is still playing. The advert returns only when
            // the question has reached its last frame.
            flg = 4;
            title_back_pop->_no_btn();
        } else if (flg == 4 && title_back_pop->currentFrame() == title_back_pop->totalFrames()) {
            flg = TitleBackPop::CLOSE_NONE;
            clear_pop->start_ad_rectan();
        }
    }
    if (clear_pop->close_flg > 0) {
        const int flg = clear_pop->close_flg;
        // A retry empties the stage before startExit saves it; other choices keep the placed parts
        // on record. The choice was copied to flg because it is also the exit's destination and
        // close_flg is reset first.
        if (flg == ClearPop::CLOSE_RETRY) clearProgress();
        clear_pop->close_flg = ClearPop::CLOSE_NONE;
        startExit(flg, false, nullptr, false);
    }
}

// --- lifecycle ---

void GameScene::_remove() {
    // Ends what could still call into the scene, the loop and the touch listeners, along with
    // adverts and music. The pieces stay until _delete.
    loop_.stop();
    exitSnapshot_.reset();
    if (auto self = weak_from_this().lock()) hub_.myClickManager.removeEventListenerAll(self);
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void GameScene::_delete() {
    // Each piece leaves its parent while the pointers are still set, and removeChildren at the end
    // takes what the artwork itself placed. With the lists emptied, setSlotShown does nothing and
    // counterText counts 0.
    for (const auto& c : catch_parts) {
        c->_remove();
        removeChild(c);
    }
    catch_parts.clear();
    for (const auto& h : effect_hamari) removeChild(h);
    for (const auto& t : effect_catch) removeChild(t);
    effect_hamari.clear();
    effect_catch.clear();
    if (hint_mc) {
        hint_mc->_remove();
        hint_mc->removeFromParent();
        hint_mc.reset();
    }
    dropClearPieces();
    if (anser_target) {
        anser_target->removeFromParent();
        anser_target.reset();
    }
    // Generic because the pop-ups have different types, and by reference so that the reset empties
    // the member itself and not a copy.
    auto drop = [this](auto& pop) {
        if (!pop) return;
        pop->_remove();
        removeChild(pop);
        pop.reset();
    };
    drop(back_pop);
    drop(reset_pop);
    drop(doga_pop);
    drop(dogago_pop);
    drop(clear_pop);
    drop(title_back_pop);
    drop(fade_pop);
    if (scroll) {
        scroll->_remove();
        scroll.reset();
    }
    scroll_target.reset();
    for (auto* list : {&runner_parts, &ans_parts, &ans_kage, &ans_kage2}) list->clear();
    def_pos.clear();
    def_kage_pos.clear();
    hame_no_arr.clear();
    back_arr.clear();
    move_no_arr.clear();
    yure_arr.clear();
    removeChildren();
}

// Unlike _remove, this leaves the touch listeners registered, since _fukki only starts the loop
// again.
void GameScene::_taiki() {
    loop_.stop();
    exitSnapshot_.reset();
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void GameScene::_fukki() {
    loop_.start(*this);
}
