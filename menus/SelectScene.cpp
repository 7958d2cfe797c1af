/*
 * Runs the stage-select screen, from the saved state it reads when built to the fade that hands
 * over to another scene. The constructor copies the save into members and queues drawing work for
 * the frames under the curtain; _start then wires the touches, lays out the boxes and opens a fade
 * over a snapshot of the screen. From there play_loop checks, in a fixed order, the fade, the
 * unlock clips, the placement clip, the pop-ups' answers and the panel switch. Pop-ups leave their
 * answers as flags for that loop. A leave saves with _chudan, sets ido_flg and covers the screen,
 * and stepFade changes the scene when the cover is done.
 */
#include "menus/SelectScene.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "ads/VideoRewardsPlus.h"
#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "app/LanguageType.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/MyUtil.h"
#include "app/RenderThreads.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/SnapshotRenderer.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "app/Sutility.h"
#include "app/Tables.h"
#include "menus/HaitiAnime.h"
#include "menus/HakoMC.h"
#include "menus/KaihoPop.h"
#include "menus/NotEnoughKeyPop.h"
#include "menus/ReviewPop.h"
#include "menus/SelectStar.h"
#include "menus/StagePop.h"
#include "menus/TitleBackPop.h"
#include "menus/TitleScene.h"
#include "menus/ViewScene.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DrawingView.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/library/SvgDrawing.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "platform/storage/Value.h"
#include "play/GameScene.h"
#include "save/MyFileObject.h"

namespace {

// Columns read through stageTableInt: the difficulty is the number of stars to fill, the parts
// give the last index of the per-part records that playStage zeroes, and the unlock kind is the
// key kind (an index into kagi_su) that opens the stage.
constexpr int kDifficultyColumn = 3, kPartsColumn = 6, kUnlockKindColumn = 7;
// Cleared stages needed before each offer may appear, compared with clear_su when the scene is
// built.
constexpr int kReviewClears = 3, kAboutUsClears = 10, kEndCrossClears = 60;
constexpr int kEdgeLimit = 132, kEdgeMove = 100;
constexpr int kBackPopKind = 2;  // yes returns to the title
// Change per frame of the panel sliding out: from alpha 1 it is gone after about ten frames and
// about 100 units of travel.
constexpr double kSlideStep = 10, kFadeStep = 0.1;

// bindClasses runs for each scene built, on the one library that Main holds, so a symbol that
// already has its class is left as it is.
template <class T>
void bindOnce(platform::Library& library, const std::string& symbol) {
    if (!library.isBound(symbol)) library.bindClass(symbol, [] { return std::make_shared<T>(); });
}

// Accepts null so that the result of a child lookup can be passed on without a test.
void untouchable(platform::DisplayObject* o) {
    if (o) o->ignoreTouches();
}

// The running stage number as text, both arguments counting from 1: world 3, stage 2 gives "12".
std::string stageKey(int world, int stage) {
    return std::to_string((world - 1) * 5 + stage);
}

}  // namespace

// The order must match the buttons btn1 to btn6 of endcrossobj: each button's click key is its
// number, and _endcross_app opens the entry at that number minus one.
const std::array<std::string, 6> SelectScene::urls = {
    "https://play.example/store/apps/details?id=com.vorlin.app1",
    "https://play.example/store/apps/details?id=com.vorlin.app2",
    "https://play.example/store/apps/details?id=com.vorlin.app3",
    "https://play.example/store/apps/details?id=com.vorlin.app4",
    "https://play.example/store/apps/details?id=com.vorlin.app5",
    "https://play.example/store/apps/details?id=com.vorlin.app6",
};

void SelectScene::bindClasses(platform::Library& library) {
    bindOnce<HakoMC>(library, HakoMC::kClassName);
    bindOnce<SelectStar>(library, SelectStar::kClassName);
    bindOnce<HaitiAnime>(library, HaitiAnime::kClassName);
    bindOnce<KaihoPop>(library, KaihoPop::kClassName);
    bindOnce<NotEnoughKeyPop>(library, NotEnoughKeyPop::kClassName);
    bindOnce<StagePop>(library, StagePop::kClassName);
    bindOnce<ReviewPop>(library, ReviewPop::kClassName);
}

// Returns an empty tag only so that the call can stand as a constructor argument, which is
// evaluated before the constructor it is passed to starts on the base class.
SelectScene::ClassesBound SelectScene::bindMainClasses() {
    // Runs before the clip's base builds its timeline children, so the boxes and stars are built
    // as their classes.
    Main* m = Main::getInstance();
    if (m && m->library) bindClasses(*m->library);
    return {};
}

// Twenty stages to a panel: 20 gives 1, 21 and 40 give 2, 41 gives 3. Numbers outside 1 to 60 are
// not refused but fall to the first or last panel.
int SelectScene::pannelOf(int n) {
    if (n < 21) return 1;
    if (n > 40) return 3;
    return 2;
}

// Delegates just to get bindMainClasses run ahead of the base class; building the members in this
// constructor directly would bind the classes too late.
SelectScene::SelectScene() : SelectScene(bindMainClasses()) {}

// Main must exist by now, as main is used without a test below. The clips looked up by name may be
// missing, which is why later code tests each of them before use.
SelectScene::SelectScene(ClassesBound) : main(Main::getInstance()), hub_(Main::hub()) {
    headerMC = getChildByNameAs<platform::MovieClip>("headerMC");
    view_btn = getChildByNameAs<platform::MovieClip>("view_btn");
    moveBtn_1 = getChildByNameAs<platform::MovieClip>("moveBtn_1");
    moveBtn_2 = getChildByNameAs<platform::MovieClip>("moveBtn_2");
    index_mc = getChildByNameAs<platform::MovieClip>("index_mc");
    itiran_no = getChildByNameAs<platform::MovieClip>("itiran_no");
    tipspopwindow = getChildByNameAs<platform::MovieClip>("tipspopwindow");
    aboutusobj = getChildByNameAs<platform::MovieClip>("aboutusobj");
    endcrossobj = getChildByNameAs<platform::MovieClip>("endcrossobj");
    for (int p = 1; p <= MAX_PANNEL; ++p)
        itiran[p] = getChildByNameAs<platform::MovieClip>("itiran_" + std::to_string(p));
    // Nothing answers a touch of the backdrop, so it is not hit-tested at all.
    untouchable(getChildByName("page").get());

    // 1.
    fps = main->fps;
    fps_h = main->fps_h;
    fps_h_h = main->fps_h_h;
    fps_h_h_h = main->fps_h_h_h;
    fps_2 = main->fps_2;
    fps_3 = main->fps_3;
    fps_4 = main->fps_4;
    // Half of what the display has beyond a height of 1120: a height of 1280 gives 80. _start
    // moves the header and the view button up by it, within a limit.
    hosei = (main->displaynHeight - 1120) / 2;
    // 2.
    const platform::Value* record = &hub_.so.data;
    auto readInt = [record](const platform::Value& v) { return record ? v.toInt() : 0; };
    static const platform::Value none;
    const platform::Value& data = record ? *record : none;
    clear_world = readInt(data["clear_world"]);
    clear_stage = readInt(data["clear_stage"]);
    soundFlg = readInt(data["soundNg"]);
    // Key kinds, worlds and stages count from 1 in the save as in the members, so no index is
    // shifted when reading here or writing in _chudan.
    for (int k = 1; k <= kKinds; ++k) kagi_su[k] = readInt(data["kagi_su"][k]);
    for (int w = 1; w <= MAX_STAGE; ++w)
        for (int s = 1; s <= 5; ++s) {
            // Besides copying the states, this loop counts the cleared stages, and the offers and
            // the total on the view button below rest on that count, so it has to run before them.
            clear_data[w][s] = readInt(data["clear_data"][w][s]);
            if (clear_data[w][s] == kStateCleared) ++clear_su;
        }
    // 3.
    review_flg = readInt(data["reviewFlg"]) == 0 && clear_su >= kReviewClears ? 1 : 0;
    // Like its two neighbours, set only if the save does not mark the offer as answered and enough
    // stages are cleared. With 60 cleared and nothing answered, all three flags are 1. offers()
    // uses them up.
    endCross_flg = readInt(data["endCrossFlg"]) == 0 && clear_su >= kEndCrossClears ? 1 : 0;
    aboutus_flg = readInt(data["aboutusFlg"]) == 0 && clear_su >= kAboutUsClears ? 1 : 0;
    // 4.
    if (view_btn) {
        view_btn->gotoAndStop(StagePop::langType());
        if (auto t = view_btn->getChildByNameAs<platform::TextField>("kansei_do"))
            t->setText(MyUtil::Han2Zen(std::to_string(clear_su)) + "/６０");
    }
    // 5.
    for (int k = 1; k <= kKinds; ++k) setKeyText(k);
    // 6.
    if (auto sound = headerMC ? headerMC->getChildByNameAs<platform::MovieClip>("soundBtn") : nullptr)
        sound->gotoAndStop(soundFlg == 0 ? kSoundOnFrame : kSoundOffFrame);
    // 7.
    for (auto* panel : {tipspopwindow.get(), aboutusobj.get(), endcrossobj.get()})
        if (panel) panel->visible = false;
    // 8.
    initAdsOnce(*main);
    // Hidden under the curtain, which covers the whole display, until the start.
    visible = false;
    // Comes last because it reads the states and the visibility set above: the texts of the three
    // panels just hidden are left out. The scene's own hiding does not matter, as the search
    // starts from its children.
    queueAhead();
}

// A stage just cleared wins over the stage chosen last, and each pair counts only if both numbers
// are positive. Clear world 5, stage 2 is stage 22, so panel 2. placeStartPanel decides in the
// same order; if the two differed, the pictures made ahead would be those of the wrong panel.
int SelectScene::firstPanel(int clearWorld, int clearStage, const Main& main) {
    if (clearWorld > 0 && clearStage > 0) return pannelOf((clearWorld - 1) * 5 + clearStage);
    if (main.NEXT_WORLD > 0 && main.NEXT_STAGE > 0)
        return pannelOf((main.NEXT_WORLD - 1) * 5 + main.NEXT_STAGE);
    return 1;
}

// Makes some of the first panel's box pictures with no scene needed: being static, it takes the
// clears from the save and the chosen stage from Main instead of from members. What it leaves
// unmade is queued later by queueAhead.
void SelectScene::prepareAhead() {
    Main* m = Main::getInstance();
    if (!m) return;
    auto& hub = Main::hub();
    const platform::Value& data = hub.so.data;
    const int p = firstPanel(data["clear_world"].toInt(), data["clear_stage"].toInt(), *m);
    std::vector<std::shared_ptr<platform::BitmapData>> batch;
    // The limit counts only pictures that still have to be made, so those already made do not use
    // it up.
    for (int n = (p - 1) * kStagesPerPanel + 1;
         n <= p * kStagesPerPanel && int(batch.size()) < kPicturesInCurtain; ++n) {
        // The reverse of (w - 1) * 5 + s: 22 gives 21 / 5 + 1 = 5 and 21 % 5 + 1 = 2.
        const int w = (n - 1) / 5 + 1, s = (n - 1) % 5 + 1;
        // Variant 1 is the locked picture, 2 the one for other states. queueAhead asks by the same
        // rule, so it finds these pictures made and does not queue them again.
        auto picture =
            hub.bitmapDataMaster.getHako(w, s, data["clear_data"][w][s].toInt() == kStateLocked ? 1 : 2);
        if (picture && !picture->pixelsMade()) batch.push_back(picture);
    }
    // The batch is a local captured by reference, so this relies on the call returning only after
    // each index has run.
    onRenderThreads(int(batch.size()), [&batch](int i) { batch[std::size_t(i)]->pixels(); });
}

// Builds the list of work in the order it should run, then hands it to makeAhead through
// aheadJobs_. A job is either a text layout, a box picture that can run beside others and carries
// its panel, or a job marked alone, which gets a frame to itself.
void SelectScene::queueAhead() {
    std::vector<AheadJob> jobs;
    // The layouts of the texts shown under `root`; hidden ones, and the marks of the boxes, which
    // the start mostly hides, when they show.
    std::function<void(const std::shared_ptr<platform::DisplayObject>&)> texts =
        [&](const std::shared_ptr<platform::DisplayObject>& root) {
            if (!root || !root->visible || std::dynamic_pointer_cast<HakoMC>(root)) return;
            if (auto text = std::dynamic_pointer_cast<platform::TextField>(root)) {
                jobs.push_back({[text] { text->layout(); }});
            } else if (auto* c = dynamic_cast<platform::DisplayObjectContainer*>(root.get())) {
                for (const auto& child : c->children()) texts(child);
            }
        };
    BitmapDataMaster* bitmaps = &hub_.bitmapDataMaster;
    auto boxes = [&](int p) {
        for (int n = (p - 1) * kStagesPerPanel + 1; bitmaps && n <= p * kStagesPerPanel; ++n) {
            const int w = (n - 1) / 5 + 1, s = (n - 1) % 5 + 1;
            auto picture = bitmaps->getHako(w, s, clear_data[w][s] == kStateLocked ? 1 : 2);
            // Each picture is made from its own stage's drawing, sharing nothing.
            if (picture && !picture->pixelsMade())
                jobs.push_back({[picture] { picture->pixels(); }, true, p});
        }
    };
    // The panel that the start shows, then the next and the previous one.
    const int first = firstPanel(clear_world, clear_stage, *main);
    // The start's snapshot drawn ahead in steps through a cache of its own (the screen's stays as
    // it was: see SnapshotRenderer), its last step once the first panel's boxes are made; after a
    // first clear the placement clip's steps below draw it their way.
    const bool afterClear = clear_world > 0 && clear_stage > 0;
    if (!afterClear)
        for (int step = 0; step < kSnapshotSteps - 1; ++step) jobs.push_back(warmJob(step));
    // The start's snapshot shows the header, the buttons and the first panel with its boxes.
    for (const auto& child : children())
        if (std::find(itiran.begin(), itiran.end(), child) == itiran.end()) texts(child);
    // Wraps round at both ends: with three panels, a first panel of 1 gives 1, 2, 3 and a first
    // panel of 3 gives 3, 1, 2.
    for (int p : {first, first % MAX_PANNEL + 1, first == 1 ? MAX_PANNEL : first - 1}) {
        texts(itiran[p]);
        boxes(p);
        // After a first clear only (the placement clip is costly to draw; without it the start
        // costs little, and the extra renders change which frames of the curtain's turning wheel
        // the raster cache keeps, and so its picture), for the start: the placement clip, then the
        // scene shown under the curtain with what the start hides after its snapshot hidden (see
        // revealAhead).
        if (p == first && !afterClear) jobs.push_back(warmJob(kSnapshotSteps - 1));
        if (p != first || !afterClear) continue;
        // The placement clip must exist before revealAhead runs, since that searches it for large
        // drawings. Both come right after the first panel's texts and boxes and before the other
        // panels' work.
        jobs.push_back({[this] { makeHaiti(); }, false, 0, true});
        jobs.push_back({[this] { revealAhead(); }, false, 0, true});
    }
    if (jobs.empty()) return;
    // Stored in reverse, so that the next job is at the back and can be taken with pop_back: A, B,
    // C is kept as C, B, A. Whatever adds jobs later has to keep to this order.
    aheadJobs_.assign(std::make_move_iterator(jobs.rbegin()), std::make_move_iterator(jobs.rend()));
    // Held by the scene: the handler ends with it.
    ahead_ = subscribe(platform::events::ENTER_FRAME, [this](platform::Event&) { makeAhead(); });
}

void SelectScene::makeAhead() {
    // The frame that starts the screen has work enough of its own.
    if (std::exchange(startedThisFrame_, false)) return;
    // Texts one at a time and at most one handful of box pictures side by side (one picture once
    // the fade-in runs: the rest are needed only by a panel switch, after it), as many as start
    // within a small share of the frame.
    const auto start = std::chrono::steady_clock::now();
    // loop_ runs from _start on, so a running loop means the screen has started and each frame
    // gets one picture only.
    const int side = loop_.running() ? 1 : kPicturesSideBySide;
    bool pictures = false, first = true;
    // The clock is read only between batches, so a long job overruns the share rather than being
    // cut off.
    while (!aheadJobs_.empty() &&
           std::chrono::steady_clock::now() - start < std::chrono::microseconds(kAheadMicros)) {
        std::vector<AheadJob> batch;
        if (aheadJobs_.back().alone) {
            // A job marked alone runs only as the first of its frame and then ends the frame's
            // work; after any other job it waits for the next frame.
            if (!first) break;
            // Moved out and removed before it runs, because the job may itself add to aheadJobs_,
            // as revealAhead and readerJob do. A reference into the list could dangle, and a pop
            // afterwards would remove the wrong job.
            AheadJob job = std::move(aheadJobs_.back());
            aheadJobs_.pop_back();
            job.run();
            break;
        }
        first = false;
        if (aheadJobs_.back().sideBySide) {
            // Only one batch of pictures a frame: the second time pictures are next in line, the
            // frame's work ends.
            if (std::exchange(pictures, true)) break;
            while (int(batch.size()) < side && !aheadJobs_.empty() && aheadJobs_.back().sideBySide) {
                batch.push_back(std::move(aheadJobs_.back()));
                aheadJobs_.pop_back();
            }
        } else {
            batch.push_back(std::move(aheadJobs_.back()));
            aheadJobs_.pop_back();
        }
        onRenderThreads(int(batch.size()), [&batch](int i) { batch[std::size_t(i)].run(); });
    }
    // Tested after the jobs have run, so a last job that queued more work keeps the handler going.
    if (aheadJobs_.empty()) ahead_.reset();
}

// Shows the scene under the curtain for the first time, with its costly parts hidden, and queues
// the jobs that bring them in over the following frames. Whatever is hidden is noted with its
// former state in revealHidden_ or heldBack_, from which endReveal restores it.
void SelectScene::revealAhead() {
    // What the start hides after its snapshot stays hidden; the placement clip's large drawings
    // show a frame each.
    revealHidden_.clear();
    heldBack_.clear();
    std::vector<std::shared_ptr<platform::DisplayObject>> hidden = {headerMC, view_btn, moveBtn_1, moveBtn_2,
                                                                    index_mc};
    // Slot 0 is skipped, as panels count from 1.
    hidden.insert(hidden.end(), itiran.begin() + 1, itiran.end());
    // The state is kept as found, so a panel that was hidden before is still hidden after
    // endReveal.
    for (const auto& o : hidden)
        if (o) revealHidden_.emplace_back(o, o->visible);
    std::function<void(const std::shared_ptr<platform::DisplayObject>&)> large =
        [&](const std::shared_ptr<platform::DisplayObject>& o) {
            if (!o || !o->visible) return;
            if (std::dynamic_pointer_cast<platform::DrawingView>(o)) {
                const platform::Rectangle b = o->getBounds(this);
                // Only visible drawings get here, hidden ones having returned above, so the state
                // to restore is always true.
                if (b.width * b.height > kLargeDrawingArea) heldBack_.emplace_back(o, true);
            } else if (auto* c = dynamic_cast<platform::DisplayObjectContainer*>(o.get())) {
                for (const auto& child : c->children()) large(child);
            }
        };
    large(haiti_anim);
    for (const auto& list : {&revealHidden_, &heldBack_})
        for (const auto& held : *list) held.first->visible = false;
    visible = true;
    // Next, a frame each: readers of the held-back drawings' documents for every render thread, the
    // held-back drawings one by one; then the start's snapshot drawn
    // ahead without what the reveal hid, then without the held-back drawings, with one more each
    // time, and once more with all, so that the start finds its pictures made.
    std::vector<AheadJob> next;
    // A set, so drawings that share a document and the same reader ids lead to one job, not
    // several.
    std::set<std::pair<std::shared_ptr<const platform::SvgDocument>, std::string>> readers;
    for (const auto& held : heldBack_)
        if (auto view = std::dynamic_pointer_cast<platform::DrawingView>(held.first))
            if (auto* svg = dynamic_cast<const platform::SvgDrawing*>(view->drawing.get()))
                if (svg->document()) readers.emplace(svg->document(), readersOf(*svg->document(), svg->id()));
    for (const auto& [document, id] : readers) next.push_back(readerJob(document, id));
    // Refers to heldBack_ by index, so the list must keep its contents until these jobs have run
    // or been dropped.
    for (std::size_t k = 0; k < heldBack_.size(); ++k)
        next.push_back({[this, k] { heldBack_[k].first->visible = heldBack_[k].second; }, false, 0, true});
    // With two drawings held back, k runs from 0 to 4: 0 leaves out both and the parts the start
    // hides, 1 leaves out both drawings, 2 only the second, 3 and 4 neither. Each run then puts
    // the drawings back as they were and hides the start's parts again, so the scene under the
    // curtain looks the same between the jobs.
    for (std::size_t k = 0; k <= heldBack_.size() + 2; ++k)
        next.push_back({[this, k] {
                            // First without what the start hides after its snapshot either.
                            if (k > 0) endReveal();
                            for (std::size_t i = k == 0 ? 0 : k - 1; i < heldBack_.size(); ++i)
                                heldBack_[i].first->visible = false;
                            drawFadeSource();
                            for (const auto& [o, was] : heldBack_) o->visible = was;
                            for (const auto& held : revealHidden_) held.first->visible = false;
                        },
                        false, 0, true});
    // Goes to the back of the reversed list, so these jobs run before those still queued for the
    // other panels.
    aheadJobs_.insert(aheadJobs_.end(), std::make_move_iterator(next.rbegin()),
                      std::make_move_iterator(next.rend()));
    if (!ahead_.active())
        ahead_ = subscribe(platform::events::ENTER_FRAME, [this](platform::Event&) { makeAhead(); });
}

// Spreads the making of readers over frames: one call of prepareReaders a run, and one run a frame
// as the job is marked alone. The captured shared pointer keeps the document alive while the job
// waits.
SelectScene::AheadJob SelectScene::readerJob(std::shared_ptr<const platform::SvgDocument> document,
                                             std::string id) {
    return {[this, document, id] {
                // Next in line again until done.
                if (!prepareReaders(*document, id, kReadersAtOnce))
                    aheadJobs_.push_back(readerJob(document, id));
            },
            false, 0, true};
}

// Marked alone, so _start drops it if it has not run by then, as it does the jobs of the reveal.
SelectScene::AheadJob SelectScene::warmJob(int step) {
    return {[this, step] { warmStartSnapshot(step); }, false, 0, true};
}

void SelectScene::warmStartSnapshot(int step) {
    // The panel and boxes as the start shows them (the start lays them out again, the same).
    if (step == kSnapshotSteps - 1) {
        // Without listeners: those are added by _start, which lays the boxes out again. The step
        // is queued only when no clear is waiting to be shown, so placeStartPanel makes no
        // placement clip here.
        layOutBoxes(false);
        writeIndex();
        placeStartPanel();
    }
    warmSnapshot(step);
}

// Draws a growing part of the scene into the renderer kept in snapshot_, so that a later real
// snapshot finds most of its work done. The same snapshot_ has to last through the steps;
// dropSnapshot makes them begin anew.
void SelectScene::warmSnapshot(int step) {
    auto* rt = platform::Runtime::current();
    if (!rt || !main || !main->bitmapDataMaster) return;
    if (!snapshot_) snapshot_ = std::make_shared<SnapshotRenderer>(rt->renderer().pool());
    // Only the last step draws the panels with the rest, so only then is the snapshot noted as
    // ready for the current panel.
    if (step == kSnapshotSteps - 1) warmedPanel_ = target_pannel;
    // First the backdrop alone, then all but the panels, then all.
    std::vector<std::shared_ptr<platform::DisplayObject>> leftOut;
    auto page = getChildByName("page");
    for (const auto& child : children()) {
        const bool panel = std::find(itiran.begin(), itiran.end(), child) != itiran.end();
        const bool drawn = step == 0 ? child == page : step == 1 ? !panel : true;
        if (!drawn) leftOut.push_back(child);
    }
    snapshot_->warm(*this, leftOut);
}

// Leaves the lists as they are, so it can run again after a job has hidden things once more, and
// does nothing if no reveal took place.
void SelectScene::endReveal() {
    for (const auto& list : {&revealHidden_, &heldBack_})
        for (const auto& [o, was] : *list) o->visible = was;
}

// Called both by the queue and by placeStartPanel; the first call makes the clip and the later one
// keeps it. It must run while clear_world and clear_stage are still set, because play_loop zeroes
// them when the clip starts.
void SelectScene::makeHaiti() {
    if (haiti_anim) return;
    haiti_anim = HaitiAnime::create();
    haiti_anim->scaleX = haiti_anim->scaleY = kHaitiScale;
    haiti_anim->x = kHaitiX;
    haiti_anim->y = kHaitiY;
    addChild(haiti_anim);
    haiti_anim->_move_naiso(clear_world, clear_stage);
}

// Runs one panel's outstanding box pictures at once, whatever time they take. The partition is
// stable, so the jobs that stay keep their reversed order; text layouts stay queued too, as they
// are not marked side by side.
void SelectScene::makeAheadNow(int panel) {
    auto mine = std::stable_partition(aheadJobs_.begin(), aheadJobs_.end(), [panel](const AheadJob& j) {
        return !j.sideBySide || j.panel != panel;
    });
    std::vector<AheadJob> batch(std::make_move_iterator(mine), std::make_move_iterator(aheadJobs_.end()));
    aheadJobs_.erase(mine, aheadJobs_.end());
    onRenderThreads(int(batch.size()), [&batch](int i) { batch[std::size_t(i)].run(); });
}

// The flag belongs to Main and not to the scene, so later scenes skip this. Without an ad manager
// it stays unset, and the next scene built tries again.
void SelectScene::initAdsOnce(Main& main) {
    if (Main::initOnceFlg || !main.adManager) return;
    main.adManager->initOnlineParam();
    main.adManager->initPlayableAdsOnlineParams();
    main.adManager->initIntersitial();
    main.adManager->initNative();
    Main::initOnceFlg = true;
}

std::shared_ptr<platform::TextField> SelectScene::headerText(const std::string& name) const {
    return headerMC ? headerMC->getChildByNameAs<platform::TextField>(name) : nullptr;
}

// The text does not follow kagi_su by itself, so this has to be called after each change of a
// count.
void SelectScene::setKeyText(int kind) {
    if (auto t = headerText("kagi_txt_" + std::to_string(kind)))
        t->setText("×" + std::to_string(kagi_su[kind]));
}

void SelectScene::writeIndex() {
    if (!index_mc) return;
    if (auto t = index_mc->getChildByNameAs<platform::TextField>("index_txt"))
        t->setText(std::to_string(target_pannel) + "/" + std::to_string(MAX_PANNEL));
}

int SelectScene::stageTableInt(int world, int stage, int column) const {
    return platform::Value(hub_.tables.getStageData(world, stage, column)).toInt();
}

// The stars lie in itiran_no, apart from the panels, and are shared by them: position is the place
// on the panel, 1 to 20, not the stage number. They therefore have to be set anew whenever another
// panel is shown.
std::shared_ptr<SelectStar> SelectScene::star(int position, int j) const {
    if (!itiran_no) return nullptr;
    return itiran_no->getChildByNameAs<SelectStar>("no_" + std::to_string(position) + "_" +
                                                   std::to_string(j));
}

// Position is the place on the panel and n the stage shown there, looked up in no_modosi, which
// layOutBoxes must have filled. A difficulty of 2 fills stars 1 and 2 and leaves the third as it
// was, so old stars have to be emptied first; more than 3 fills three.
void SelectScene::fillStars(int position, int n) {
    if (n < 1 || n > kStages) return;
    const auto [w, s] = no_modosi[n];
    const int d = stageTableInt(w, s, kDifficultyColumn);
    for (int j = 1; j <= d && j <= 3; ++j) {
        if (auto st = star(position, j))
            st->_change_star(SelectStar::FILLED);
        else
            platform::log("SelectScene: no star no_" + std::to_string(position) + "_" + std::to_string(j));
    }
}

void SelectScene::emptyStars(int position) {
    for (int j = 1; j <= 3; ++j)
        if (auto st = star(position, j)) st->_change_star(SelectStar::EMPTY);
}

// For panel 2, first is 20, so place 1 shows the stars of stage 21. It only fills and does not
// empty, which suits the start; a panel switch empties the stars in moveTo.
void SelectScene::zizen_henko() {
    const int first = (target_pannel - 1) * kStagesPerPanel;
    for (int k = 1; k <= kStagesPerPanel; ++k) fillStars(k, first + k);
}

// Jumps to the panel of stage n without a slide. The old panel has to be parked before
// target_pannel changes; if both are the same panel, it is parked and then put straight back.
void SelectScene::zizen_ido(int n) {
    if (auto shown = itiran[target_pannel]) {
        shown->visible = false;
        shown->x = kParkedX;
        shown->y = kPanelY;
    }
    target_pannel = pannelOf(n);
    if (auto panel = itiran[target_pannel]) {
        panel->visible = true;
        panel->x = kPanelX;
        panel->y = kPanelY;
    }
    zizen_henko();
    writeIndex();
}

void SelectScene::_start() {
    visible = true;
    // The next makeAhead clears this and returns at once, leaving the frame to the work below.
    startedThisFrame_ = true;
    // What was made ahead for the start only is not made now; what the reveal hid shows again.
    std::erase_if(aheadJobs_, [](const AheadJob& j) { return j.alone; });
    endReveal();
    // The lists can be emptied only now that the jobs marked alone are gone, since those of the
    // reveal reach into heldBack_ by index.
    revealHidden_.clear();
    heldBack_.clear();
    auto self = sharedAs<SelectScene>();
    // 1, 2, 3.
    main->VorlinEvent("Behavior", "level_list", "impression");
    hub_.adManager.initBanner();
    loop_.start(*this);
    // 4.
    const int up = hosei >= kEdgeLimit ? kEdgeMove : hosei;
    // Relative to where the timeline placed them, so it must happen once per scene. A hosei of 80
    // moves them by 80, one of 140 by only 100.
    if (headerMC) headerMC->y -= up;
    if (view_btn) view_btn->y -= up;
    // 5.
    if (auto* clicks = main->myClickManager.get()) {
        if (moveBtn_1) {
            clicks->addEventListener(moveBtn_1, platform::bindWeakEvent(self, &SelectScene::_move_btn));
            // The key is what keyOf returns for a tap; moveTo uses it both as the direction and as
            // the new move_stat.
            clicks->setKey(moveBtn_1, MOVE_PREV);
        }
        if (moveBtn_2) {
            clicks->addEventListener(moveBtn_2, platform::bindWeakEvent(self, &SelectScene::_move_btn));
            clicks->setKey(moveBtn_2, MOVE_NEXT);
        }
        if (headerMC) {
            if (auto sound = headerMC->getChildByName("soundBtn"))
                clicks->addEventListener(sound, platform::bindWeakEvent(self, &SelectScene::_sound_btn));
            if (auto osusume = headerMC->getChildByName("osusumeBtn")) osusume->visible = false;
        }
        if (view_btn)
            clicks->addEventListener(view_btn, platform::bindWeakEvent(self, &SelectScene::_view_btn));
        if (tipspopwindow)
            if (auto yes = tipspopwindow->getChildByName("yes_btn"))
                clicks->addEventListener(yes, platform::bindWeakEvent(self, &SelectScene::_tips_yes));
        if (aboutusobj) {
            if (auto yes = aboutusobj->getChildByName("btn_yes"))
                clicks->addEventListener(yes, platform::bindWeakEvent(self, &SelectScene::_aboutus_yes));
            if (auto bg = aboutusobj->getChildByName("alphabg"))
                clicks->addEventListener(bg, platform::bindWeakEvent(self, &SelectScene::_aboutus_bg));
        }
        if (endcrossobj) {
            if (auto back = endcrossobj->getChildByName("backbutton"))
                clicks->addEventListener(back, platform::bindWeakEvent(self, &SelectScene::_endcross_back));
            for (int i = 1; i <= int(urls.size()); ++i)
                if (auto b = endcrossobj->getChildByName("btn" + std::to_string(i))) {
                    clicks->addEventListener(b, platform::bindWeakEvent(self, &SelectScene::_endcross_app));
                    clicks->setKey(b, i);
                }
        }
    }
    // 6.
    layOutBoxes(true);
    // 7.
    writeIndex();
    // 8.
    placeStartPanel();
    // The snapshot shows the panel's boxes: what the frames before have not made yet is made now.
    makeAheadNow(target_pannel);
    // 9.
    fade_pop = FadePop::createIn(*this);
    // 0 is the fade into the screen, 1 in coverFade the fade out of it; stepFade tells them apart
    // when the fade ends.
    fade_pop->_init(0);
    // Drawn while the header, the buttons and the panel are still shown. showScreen(false) below
    // hides them behind the fade, and they come back when stepFade sees it end; hiding them first
    // would leave them out of the picture.
    drawFadeSource();
    // What it made is kept for the snapshots of the leave (see warmAtRest).
    warmedPanel_ = snapshot_ ? target_pannel : 0;
    fade_pop->_open();
    showScreen(false);
    // 10.
    untouchable(itiran_no.get());
    untouchable(index_mc.get());
    // 11, 12, 13.
    hub_.soundMaster.playFadeBGM(SoundMaster::kMusicId, 1000);
    hub_.ad_fotter._start();
    Sutility::getLoginBounus(main);
    // 14.
    rewardSuccFlg = false;
    for (auto* panel : {tipspopwindow.get(), aboutusobj.get(), endcrossobj.get()})
        if (panel) panel->visible = false;
    // 15.
    initVorlinCross();
}

// Connects stage numbers and boxes: button_mc gives the box for a number, no_modosi the world and
// stage. It can run twice, ahead for the snapshot and in _start, and only the call with listen
// adds touch handlers.
void SelectScene::layOutBoxes(bool listen) {
    auto self = sharedAs<SelectScene>();
    for (int p = 1; p <= MAX_PANNEL; ++p) {
        auto panel = itiran[p];
        if (!panel) {
            platform::log("SelectScene: no panel itiran_" + std::to_string(p));
            continue;
        }
        panel->visible = false;
        for (int w = 1; w <= MAX_STAGE; ++w) {
            // A world's boxes are looked for on a panel only if its first box is there, which
            // skips the worlds that belong to the other panels.
            if (!panel->getChildByName("btn_" + std::to_string(w) + "_1")) continue;
            for (int s = 1; s <= 5; ++s) {
                auto box =
                    panel->getChildByNameAs<HakoMC>("btn_" + std::to_string(w) + "_" + std::to_string(s));
                if (!box) continue;
                const int n = (w - 1) * 5 + s;
                button_mc[n] = box;
                no_modosi[n] = {w, s};
                if (listen && box->hako_mc && main->myClickManager) {
                    hub_.myClickManager.addEventListener(
                        box->hako_mc, platform::bindWeakEvent(self, &SelectScene::_select_btn));
                    // The handler and the number sit on the clip inside the box, not on the box;
                    // _select_btn gets n back through keyOf. Box btn_5_2 carries 22.
                    hub_.myClickManager.setKey(box->hako_mc, n);
                }
                box->_init(w, s, clear_data[w][s]);
            }
        }
    }
}

void SelectScene::placeStartPanel() {
    if (clear_world > 0 && clear_stage > 0) {
        makeHaiti();
        zizen_ido((clear_world - 1) * 5 + clear_stage);
    } else if (main->NEXT_WORLD > 0 && main->NEXT_STAGE > 0) {
        zizen_ido((main->NEXT_WORLD - 1) * 5 + main->NEXT_STAGE);
    } else {
        // Neither a clear nor a chosen stage: panel 1 is shown where the timeline has it, without
        // the parking and placing of zizen_ido.
        target_pannel = 1;
        if (itiran[1]) itiran[1]->visible = true;
        zizen_henko();
        writeIndex();
    }
}

// Raw pointers, valid only while the members hold the clips, and null where a clip is missing. The
// panels are not among them, as only one of those may be shown at a time.
std::array<platform::DisplayObject*, 5> SelectScene::screenParts() const {
    return {headerMC.get(), view_btn.get(), moveBtn_1.get(), moveBtn_2.get(), index_mc.get()};
}

// Showing brings back only the current panel, while hiding covers all of them, so no other panel
// can appear after a fade.
void SelectScene::showScreen(bool shown) {
    for (auto* o : screenParts())
        if (o) o->visible = shown;
    if (shown) {
        if (auto panel = itiran[target_pannel]) panel->visible = true;
    } else {
        for (int p = 1; p <= MAX_PANNEL; ++p)
            if (itiran[p]) itiran[p]->visible = false;
    }
}

// Draws the scene as it is visible at this moment, so callers set the visibility first. The second
// picture is used only for a leave through the stage pop-up. snapshot_ may be null here, if
// nothing was drawn ahead.
void SelectScene::drawFadeSource(bool second) {
    if (!main || !main->bitmapDataMaster) return;
    auto& target = second ? hub_.bitmapDataMaster.fade_sorce2 : hub_.bitmapDataMaster.fade_sorce;
    SnapshotRenderer::draw(snapshot_.get(), *this, target.get());
}

// One step a frame towards the leave's snapshot, reached only when play_loop has not returned
// early. It stops once warmedPanel_ equals the current panel and resumes after a switch.
void SelectScene::warmAtRest() {
    // Anything moving would make the snapshot out of date: a panel switch, the unlock clips, a
    // leave, or a placement clip waiting or running.
    const bool still = move_stat == MOVE_NONE && kaiho_anim_stat == 0 && ido_flg == IDO_NONE &&
                       clear_world <= 0 && (!haiti_anim || haiti_anim->stat == 0);
    if (!still || (snapshot_ && warmedPanel_ == target_pannel)) return;
    // Once made, a panel switched to is the one step left.
    if (snapshot_ && warmedPanel_ > 0) restStep_ = kSnapshotSteps - 1;
    warmSnapshot(restStep_);
    restStep_ = std::min(restStep_ + 1, kSnapshotSteps - 1);
}

// Resets the step counters with the renderer; otherwise warmAtRest would take the new one for
// already filled and skip the early steps.
void SelectScene::dropSnapshot() {
    snapshot_.reset();
    snapshotSpent_ = false;
    warmedPanel_ = 0;
    restStep_ = 0;
}

// Starts the fade out of the screen. It must be called while the screen, and for an overlay the
// stage pop-up, are still visible, since they are drawn before being hidden. Callers may set
// ido_flg before or after, as stepFade reads it only in a later frame.
void SelectScene::coverFade(int overlay) {
    if (!fade_pop) return;
    fade_pop->_init(1);
    if (overlay == 0) {
        drawFadeSource();
    } else if (stage_pop) {
        // The tiles fall from the screen without the pop-up's backdrop; the backdrop's picture is
        // laid over them and fades out.
        auto backdrop = stage_pop->getChildByName("_haikei");
        if (backdrop) backdrop->visible = false;
        drawFadeSource();
        if (backdrop) backdrop->visible = true;
        drawFadeSource(true);
    }
    // Its rasters go in the next frame (they take a while to free).
    snapshotSpent_ = snapshot_ != nullptr;
    fade_pop->_open(overlay);
    // Pop-ups may have been added after the fade, so it is moved to the front to cover them too.
    setChildIndex(fade_pop, numChildren() - 1);
    showScreen(false);
    screenLeft_ = true;
}

// Runs in the frame after coverFade has hidden the parts, once per leave, as the flag is cleared
// first.
void SelectScene::releaseScreen() {
    screenLeft_ = false;
    auto* rt = platform::Runtime::current();
    if (!rt) return;
    for (auto* o : screenParts())
        if (o) rt->renderer().releaseRasters(*o);
    for (int p = 1; p <= MAX_PANNEL; ++p)
        if (itiran[p]) rt->renderer().releaseRasters(*itiran[p]);
}

// Runs once a frame. Each early return holds back all the steps after it, so a pop-up's answer or
// an earned video reward waits until a fade, an unlock or a waiting placement clip is through. The
// two clean-ups come first because the fade started by coverFade would otherwise return before
// them.
void SelectScene::play_loop(platform::Event&) {
    if (snapshotSpent_) dropSnapshot();
    if (screenLeft_) releaseScreen();
    // 1.
    if (stepFade()) return;
    // 2.
    if (kaiho_anim_stat > 0) {
        stepUnlockAnimation();
        return;
    }
    // 3.
    if (clear_world > 0 && clear_stage > 0) {
        // Counts only frames after the opening fade, since stepFade returns earlier while it runs.
        if (++haiti_delay >= fps_h) {
            hub_.soundMaster.stopFadeBGM(500);
            if (haiti_anim) haiti_anim->_start();
            // Zeroing the pair ends this branch, and the next _chudan saves the zeros, so the same
            // clear is not shown again on a later visit.
            clear_world = 0;
            clear_stage = 0;
        }
        return;
    }
    // 4.
    if (title_back_pop && title_back_pop->close_flg == TitleBackPop::CLOSE_YES) {
        // The answer is reset as it is read, here as with the other pop-ups, so that one tap acts
        // only once.
        title_back_pop->close_flg = TitleBackPop::CLOSE_NONE;
        _chudan();
        hub_.soundMaster.stopFadeBGM(1000);
        ido_flg = IDO_TITLE;
        coverFade();
    }
    // 5.
    if (notenoughkey_pop && notenoughkey_pop->play_flg == 1) playKeyVideo();
    // 6.
    if (haiti_anim && haiti_anim->stat > 0 && haiti_anim->currentFrame() == haiti_anim->totalFrames()) {
        // The offers come here because stepFade leaves them out when there is a placement clip.
        haiti_anim->_owari();
        hub_.soundMaster.playFadeBGM(SoundMaster::kMusicId, 1000);
        offers();
    }
    // 7.
    if (kaiho_pop && kaiho_pop->close_flg > 0 && unlockByKey()) return;
    // 8.
    if (stage_pop && stage_pop->close_flg > 0) playStage();
    // 9.
    if (rewardSuccFlg && unlockByVideo()) return;
    // 10.
    if (move_stat > MOVE_NONE) stepPanelSwitch();
    // The leave's snapshot drawn ahead while the screen stands still.
    warmAtRest();
}

// Tells whether a fade was running when the frame began, so it still returns true in the frame
// where the fade ends, and the rest of play_loop starts one frame later.
bool SelectScene::stepFade() {
    if (!fade_pop || fade_pop->_is_stat() != 1) return false;
    fade_pop->_loop();
    // _is_stat is read again after _loop, so this holds only in the frame where a fade out has
    // just finished, and the scene changes once.
    if (ido_flg > IDO_NONE && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
        fade_pop->_end();
        if (ido_flg == IDO_PLAY)
            hub_.sceneController.toScene(SceneClass::of<GameScene>(), false);
        else if (ido_flg == IDO_VIEW)
            hub_.sceneController.toScene(SceneClass::of<ViewScene>(), true);
        else
            hub_.sceneController.toScene(SceneClass::of<TitleScene>(), true);
    } else if (fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 0) {
        showScreen(true);
        if (!haiti_anim) offers();
    }
    return true;
}

// Called when the screen first comes to rest: after the opening fade, or after the placement clip
// if there is one. Each flag is cleared as it is used, so an offer does not open twice in one
// visit.
void SelectScene::offers() {
    // 1.
    if (review_flg == 1) {
        review_flg = 0;
        if (!review_pop) {
            review_pop = ReviewPop::create();
            review_pop->x = 0;
            review_pop->y = 0;
            addChild(review_pop);
        }
    }
    // 2.
    if (endCross_flg == 1) {
        endCross_flg = 0;
    } else if (aboutus_flg == 1) {
        aboutus_flg = 0;
        if (aboutusobj) aboutusobj->visible = true;
    }
}

// --- Unlocking -------------------------------------------------------------------------------

bool SelectScene::addUnlockClips(int n, int kind, int keyFrame, int boxFrame) {
    // target_pannel must be the panel holding stage n, because the clips are added to it at
    // offsets from the box. Nothing is added unless the box, the panel and both clips are there;
    // on false the caller goes straight to the fade.
    auto box = button_mc[n];
    auto panel = itiran[target_pannel];
    Main* m = main;
    auto keyClip = m && m->library ? m->library->createClip("kaihoAnim_" + std::to_string(kind)) : nullptr;
    auto boxClip = m && m->library ? m->library->createClip("kaihoAnim_0") : nullptr;
    if (!box || !panel || !keyClip || !boxClip) {
        platform::log("SelectScene: the unlock of stage " + std::to_string(n) +
                      " has no box or no unlock clip; it goes on without its animation");
        return false;
    }
    keyClip->x = box->x + kKeyClipDX;
    keyClip->y = box->y + kKeyClipDY;
    keyClip->gotoAndStop(keyFrame);
    boxClip->x = box->x + kBoxClipDX;
    boxClip->y = box->y + kBoxClipDY;
    // A boxFrame of 0 stands for the last frame, on which the video unlock starts because it plays
    // no opening.
    boxClip->gotoAndStop(boxFrame > 0 ? boxFrame : boxClip->totalFrames());
    untouchable(keyClip.get());
    untouchable(boxClip.get());
    panel->addChild(keyClip);
    // Added after the key clip, so the box clip lies over it.
    panel->addChild(boxClip);
    kaiho_anim_mc[1] = keyClip;
    kaiho_anim_mc[0] = boxClip;
    return true;
}

// Spends one key on the stage confirmed in kaiho_pop and saves. True means the unlock has begun
// and play_loop stops for this frame; false means that no key was spent and no state changed.
bool SelectScene::unlockByKey() {
    // 1.
    kaiho_pop->close_flg = KaihoPop::CLOSE_NONE;
    kaiho_world = kaiho_pop->my_world;
    kaiho_stage = kaiho_pop->my_stage;
    main->VorlinEvent("Stage", stageKey(kaiho_world, kaiho_stage), "select");
    main->NEXT_WORLD = kaiho_world;
    main->NEXT_STAGE = kaiho_stage;
    // 2.
    const int kind = kaiho_pop->siyo_key;
    // Needs at least one key of the kind: a count of 1 goes on and ends at 0, a count of 0 is
    // refused.
    if (kind < 1 || kind > kKinds || kagi_su[kind] - 1 < 0) return false;
    if (kaiho_world < 1 || kaiho_world > MAX_STAGE || kaiho_stage < 1 || kaiho_stage > 5) return false;
    const int n = (kaiho_world - 1) * 5 + kaiho_stage;
    // 0 is the state of a stage that is open but not cleared.
    clear_data[kaiho_world][kaiho_stage] = 0;
    if (auto box = button_mc[n]; box && box->kagi_mc) box->kagi_mc->visible = false;
    kagi_su[kind] -= 1;
    setKeyText(kind);
    // Saved before the clips play, with the spent key and the opened stage in the same flush, so
    // quitting during the animation cannot keep one without the other.
    _chudan();
    if (addUnlockClips(n, kind, 1, kBoxStartFrame)) {
        kaiho_anim_stat = 1;
    } else {
        // With no clips, stepUnlockAnimation never gets to redraw the box, so it is done here.
        if (auto box = button_mc[n]) box->_init(kaiho_world, kaiho_stage, 0);
        startUnlockFade();
    }
    return true;
}

// Stage 1 waits until kaiho_pop has run to its last frame, then starts the key clip. Stage 2 opens
// the box when the key clip reaches its turning frame, and ends in the fade once the box clip
// stands on its last frame.
void SelectScene::stepUnlockAnimation() {
    auto keyClip = kaiho_anim_mc[1];
    auto boxClip = kaiho_anim_mc[0];
    if (kaiho_anim_stat == 1) {
        if (!kaiho_pop || kaiho_pop->currentFrame() == kaiho_pop->totalFrames()) {
            kaiho_anim_stat = 2;
            if (keyClip) keyClip->gotoAndPlay(1);
            hub_.soundMaster.playSE("SE_KAGI");
        }
        return;
    }
    if (kaiho_anim_stat != 2) return;
    // The isPlaying test keeps the box clip from being started again while it is already running.
    if (keyClip && keyClip->currentFrame() == kKeyTurnFrame && boxClip && !boxClip->isPlaying()) {
        boxClip->gotoAndPlay(kBoxStartFrame);
        const int n = (kaiho_world - 1) * 5 + kaiho_stage;
        if (n >= 1 && n <= kStages && button_mc[n]) button_mc[n]->_init(kaiho_world, kaiho_stage, 0);
    }
    // A missing box clip ends the animation at once. Otherwise kaiho_anim_stat would stay above 0,
    // and with it _return_check would go on refusing touches.
    if (!boxClip || boxClip->currentFrame() == boxClip->totalFrames()) startUnlockFade();
}

// Leads to the play scene; both ways of unlocking have already put the stage into main->NEXT_WORLD
// and NEXT_STAGE.
void SelectScene::startUnlockFade() {
    kaiho_anim_stat = 0;
    coverFade();
    hub_.soundMaster.stopFadeBGM(1000);
    ido_flg = IDO_PLAY;
}

void SelectScene::playKeyVideo() {
    // 1.
    notenoughkey_pop->play_flg = 0;
    // Cleared before the video starts, so that a result left from an earlier one cannot unlock
    // this stage.
    rewardSuccFlg = false;
    // 2, 3.
    if (notenoughkey_pop->yesClickFlag == NotEnoughKeyPop::OFFER_PLAYABLE) {
        main->VorlinEvent("Stage", stageKey(target_world, target_stage), "select");
    } else if (notenoughkey_pop->yesClickFlag == NotEnoughKeyPop::OFFER_VIDEO) {
        main->VorlinEvent("Stage", stageKey(target_world, target_stage), "select");
        hub_.adManager.getkeyRewardFlag = 1;
        // Kept apart from target_world and target_stage, which change when another box is tapped,
        // so the reward goes to the stage the video was offered for.
        video_world = target_world;
        video_stage = target_stage;
        if (main->videoRewards) {
            auto self = sharedAs<SelectScene>();
            hub_.videoRewards.playAd("key_video", platform::bindWeak(self, &SelectScene::_rewardEnd),
                                     platform::bindWeak(self, &SelectScene::_rewardFailEnd),
                                     platform::bindWeak(self, &SelectScene::_rewardAdPlayFail),
                                     std::weak_ptr<const void>(self));
        }
    }
}

// The unlock earned by a video: it spends no key and shows the clips at their end instead of
// playing them. True stops play_loop for this frame, false lets it go on.
bool SelectScene::unlockByVideo() {
    // 1.
    rewardSuccFlg = false;
    const int world = video_world, stage = video_stage;
    // Only a stage still locked is opened. Without this test a stage cleared in the meantime would
    // be set back to 0 and lose its clear.
    if (world < 1 || world > MAX_STAGE || stage < 1 || stage > 5 ||
        clear_data[world][stage] != kStateLocked) {
        platform::log(
            "SelectScene: a key video was rewarded for a stage that is not locked; nothing unlocked");
        return false;
    }
    main->NEXT_WORLD = world;
    main->NEXT_STAGE = stage;
    kaiho_world = world;
    kaiho_stage = stage;
    // 2, 3.
    const int kind = stageTableInt(world, stage, kUnlockKindColumn);
    const int n = (world - 1) * 5 + stage;
    clear_data[world][stage] = 0;
    if (auto box = button_mc[n]; box && box->kagi_mc) box->kagi_mc->visible = false;
    _chudan();
    // 4, 5.
    const bool clips = addUnlockClips(n, kind, kKeyEndFrame, 0);
    // Redrawn at once in either case, because here the box does not wait for the key to turn.
    if (auto box = button_mc[n]) box->_init(world, stage, 0);
    if (clips)
        kaiho_anim_stat = 2;
    else
        startUnlockFade();
    return true;
}

void SelectScene::playStage() {
    const int world = stage_pop->my_world, stage = stage_pop->my_stage;
    target_world = world;
    target_stage = stage;
    // 1.
    main->VorlinEvent("Stage", stageKey(world, stage), "select");
    main->NEXT_WORLD = world;
    main->NEXT_STAGE = stage;
    // 2.
    if (world >= 1 && world <= MAX_STAGE && stage >= 1 && stage <= 5 &&
        clear_data[world][stage] == kStateCleared) {
        // A cleared stage starts over, so its part records are zeroed from 0 up to and including
        // parts: 8 parts means 9 entries. A stage not yet cleared keeps its records.
        const int parts = stageTableInt(world, stage, kPartsColumn);
        auto& chudan = hub_.so.data.at("chudan_data").at(world).at(stage);
        auto& back = hub_.so.data.at("back_data").at(world).at(stage);
        for (int k = 0; k <= parts; ++k) {
            chudan.set(k, 0);
            back.set(k, 0);
        }
    }
    // 3.
    stage_pop->close_flg = StagePop::CLOSE_NONE;
    // Its flush also writes the records zeroed just above.
    _chudan();
    // 4.
    coverFade(1);
    hub_.soundMaster.stopFadeBGM(1000);
    ido_flg = IDO_PLAY;
}

// --- Panel switch ----------------------------------------------------------------------------

void SelectScene::_move_btn(platform::Event* event) {
    moveTo(keyOf(event));
}

// Starts a switch that stepPanelSwitch carries out frame by frame. The panels form a ring: next
// from 3 gives 3 % 3 + 1 = 1, previous from 1 gives 3. A button of 0, meaning no key was found, is
// refused.
void SelectScene::moveTo(int button) {
    if (_return_check() || (button != MOVE_PREV && button != MOVE_NEXT)) return;
    // 1.
    hub_.soundMaster.playSE("SE_SWICH");
    before_pannel = target_pannel;
    // 2.
    if (button == MOVE_NEXT)
        target_pannel = target_pannel % MAX_PANNEL + 1;
    else
        target_pannel = target_pannel == 1 ? MAX_PANNEL : target_pannel - 1;
    // 3.
    move_stat = button;
    // The new panel waits hidden at its final place and is shown only when the old one has faded
    // out.
    if (auto panel = itiran[target_pannel]) {
        panel->visible = false;
        panel->x = kPanelX;
        panel->y = kPanelY;
    }
    writeIndex();
    // Panel 2 covers the stages 21 to 40.
    move_min_no = (target_pannel - 1) * kStagesPerPanel + 1;
    move_max_no = move_min_no + kStagesPerPanel - 1;
    // 4.
    for (int k = 1; k <= kStagesPerPanel; ++k) {
        if (auto box = button_mc[move_min_no + k - 1])
            box->_reset();
        else
            platform::log("SelectScene: no box for stage " + std::to_string(move_min_no + k - 1));
        // Copied for each switch because stepPanelSwitch counts these down.
        move_dalay[k] = MOVE_DALAY[k];
        emptyStars(k);
    }
    // 5.
    if (auto pressed = button == MOVE_PREV ? moveBtn_1 : moveBtn_2) pressed->gotoAndPlay(2);
}

// First slides out and fades the old panel, then shows the new one and lets its boxes start one
// after another, each after its own delay.
void SelectScene::stepPanelSwitch() {
    if (move_stat == MOVE_PREV || move_stat == MOVE_NEXT) {
        auto old = itiran[before_pannel];
        if (!old) {
            // Without an old panel there is nothing to slide, so the boxes start right away.
            move_stat = MOVE_BOUNCE;
            if (auto panel = itiran[target_pannel]) panel->visible = true;
            return;
        }
        // The previous button pushes the old panel to the right, the next button to the left.
        old->x += move_stat == MOVE_PREV ? kSlideStep : -kSlideStep;
        old->alpha -= kFadeStep;
        if (old->alpha < 0) {
            old->x = kParkedX;
            old->visible = false;
            // Opaque again while parked, so the panel can be seen when its turn comes back.
            old->alpha = 1;
            if (auto panel = itiran[target_pannel]) panel->visible = true;
            move_stat = MOVE_BOUNCE;
        }
        return;
    }
    if (move_stat != MOVE_BOUNCE) return;
    bool landed = false;
    bool allDone = true;
    for (int n = move_min_no; n <= move_max_no; ++n) {
        const int k = n - move_min_no + 1;
        auto box = button_mc[n];
        if (!box) continue;
        if (box->_is_stat() == HakoMC::STAT_REST) {
            // Counted down only while the box rests: a delay of 3 starts it in the third frame of
            // this phase, and its stars are filled in the same frame.
            if (--move_dalay[k] <= 0) {
                fillStars(k, n);
                box->_start();
                // One sound a frame at most, even if several boxes start together. se_no goes
                // round from 1 to 5, so the sounds take turns.
                if (!landed) {
                    hub_.soundMaster.playSE("SE_OKU" + std::to_string(se_no));
                    se_no = se_no % 5 + 1;
                    landed = true;
                }
            }
        }
        box->_loop();
        // A box still waiting is not done either, so the switch ends only after each box has
        // started and finished. Missing boxes were skipped above and do not hold it up.
        if (box->_is_stat() != HakoMC::STAT_DONE) allDone = false;
    }
    if (allDone) move_stat = MOVE_NONE;
}

// --- Touches ---------------------------------------------------------------------------------

bool SelectScene::_return_check() const {
    // True means the touch is to be ignored: the scene is being left, an unlock or a panel switch
    // is running, a fade is on, or one of the ad manager's own displays is up.
    if (ido_flg > IDO_NONE || kaiho_anim_stat > 0 || move_stat > MOVE_NONE) return true;
    if (fade_pop && fade_pop->_is_stat() == 1) return true;
    AdManager* ads = &hub_.adManager;
    return ads && (ads->_is_disp_interAdMC() || ads->_is_disp_jishaWall() || ads->_is_disp_jishaZengamen());
}

// Returns 0 when no number is found, which moveTo, selectStage and _endcross_app each refuse.
int SelectScene::keyOf(const platform::Event* event) const {
    if (!event || !main || !main->myClickManager) return 0;
    // The number is tagged on the object that has the handler; the object hit may lie inside it.
    for (auto* o : {event->currentTarget.get(), event->target.get()}) {
        // Climbs from the object through its parents and passes over entries whose key is 0, so a
        // numbered parent is still found.
        for (platform::DisplayObject* at = o; at; at = at->parentRaw()) {
            auto entry = hub_.myClickManager.entryOf(at->shared_from_this());
            if (entry && entry->key != 0) return entry->key;
        }
    }
    return 0;
}

void SelectScene::_select_btn(platform::Event* event) {
    selectStage(keyOf(event));
}

// Opens the pop-up that fits the stage: not enough keys, unlock with a key, or play. It only opens
// them; play_loop acts on the answers.
void SelectScene::selectStage(int n) {
    if (_return_check() || n < 1 || n > kStages || !main) return;
    const auto [world, stage] = no_modosi[n];
    // World 0 marks a number for which layOutBoxes found no box.
    if (world < 1) return;
    // 1.
    main->VorlinEvent("Stage", std::to_string(n), "click");
    const int state = clear_data[world][stage];
    // 2.
    if (state == kStateLocked) {
        const int kind = stageTableInt(world, stage, kUnlockKindColumn);
        // A kind outside the known range counts as having no key, which keeps the index within
        // kagi_su.
        const int count = kind >= 1 && kind <= kKinds ? kagi_su[kind] : 0;
        if (count <= 0) {
            // playKeyVideo reads these later. The unlock pop-up below does not need them, since it
            // keeps its own my_world and my_stage.
            target_world = world;
            target_stage = stage;
            if (!notenoughkey_pop) {
                notenoughkey_pop = NotEnoughKeyPop::create();
                addChild(notenoughkey_pop);
            }
            notenoughkey_pop->_open(world, stage, kind, count);
            // Pop-ups are made at first use and then reused, so each opening moves this one in
            // front of any added since.
            setChildIndex(notenoughkey_pop, numChildren() - 1);
        } else {
            if (!kaiho_pop) {
                kaiho_pop = KaihoPop::create();
                addChild(kaiho_pop);
            }
            kaiho_pop->_open(world, stage, kind, count);
            setChildIndex(kaiho_pop, numChildren() - 1);
        }
        return;
    }
    // 3.
    target_world = world;
    target_stage = stage;
    if (!stage_pop) {
        stage_pop = StagePop::create();
        addChild(stage_pop);
    }
    stage_pop->_open(world, stage, state);
    setChildIndex(stage_pop, numChildren() - 1);
}

void SelectScene::_sound_btn(platform::Event*) {
    if (_return_check() || !headerMC || !main) return;
    auto sound = headerMC->getChildByNameAs<platform::MovieClip>("soundBtn");
    // Taps count only while the button rests on its on or off frame; during the turn between them
    // they are ignored.
    if (!sound || (sound->currentFrame() != kSoundOffFrame && sound->currentFrame() != kSoundOnFrame)) return;
    auto* sm = main->soundMaster.get();
    if (sm) sm->playSE("SE_SWICH");
    // Reversed from what one might expect: 1 means the sound is off.
    if (soundFlg == 1) {
        soundFlg = 0;
        if (sm) {
            sm->volOnBGM();
            sm->volOnSE();
        }
        sound->gotoAndPlay(kSoundOffFrame);
    } else {
        soundFlg = 1;
        if (sm) {
            sm->volOffBGM();
            sm->volOffSE();
        }
        sound->gotoAndPlay(kSoundTurningOffFrame);
    }
    main->setSoundNg(soundFlg);
}

void SelectScene::_view_btn(platform::Event*) {
    if (_return_check() || !main) return;
    main->VorlinEvent("Behavior", "progress", "click");
    hub_.soundMaster.playSE("SE_BUTTON");
    // With both at 0 and no new clear, the next start falls back to panel 1, unless they are set
    // again before then.
    main->NEXT_WORLD = 0;
    main->NEXT_STAGE = 0;
    _chudan();
    hub_.soundMaster.stopFadeBGM(1000);
    ido_flg = IDO_VIEW;
    coverFade();
}

void SelectScene::_tips_yes(platform::Event*) {
    if (tipspopwindow) tipspopwindow->visible = false;
}

void SelectScene::_aboutus_yes(platform::Event*) {
    if (aboutusobj) aboutusobj->visible = false;
    // Keeps a later scene from offering this again. It is only set in the save data here and is
    // written by the next flush, such as the one in _chudan.
    hub_.so.data.set("aboutusFlg", 1);
}

void SelectScene::_aboutus_bg(platform::Event*) {
    MyUtil::webOpen(StaticStringKey::PUBLISHER_SITE);
}

void SelectScene::_endcross_back(platform::Event*) {
    if (endcrossobj) endcrossobj->visible = false;
    hub_.so.data.set("endCrossFlg", 1);
}

void SelectScene::_endcross_app(platform::Event* event) {
    const int i = keyOf(event);
    if (i >= 1 && i <= int(urls.size())) MyUtil::webOpen(urls[i - 1]);
}

// The back key closes one open pop-up a press, the first in this order, or asks about returning to
// the title if none is open. During a fade, a leave or an unlock it does nothing.
void SelectScene::_keyDown() {
    // 1.
    if ((fade_pop && fade_pop->_is_stat() == 1) || ido_flg > IDO_NONE || kaiho_anim_stat > 0) return;
    // 2.
    if (stage_pop && stage_pop->_is_stat() == 1) {
        stage_pop->_close_btn();
    } else if (kaiho_pop && kaiho_pop->_is_stat() == 1) {
        kaiho_pop->_close_btn();
    } else if (review_pop && review_pop->_is_stat() == 1) {
        review_pop->_close_btn();
    } else if (title_back_pop && title_back_pop->_is_stat() == 1) {
        title_back_pop->_no_btn();
    } else if (notenoughkey_pop && notenoughkey_pop->_is_stat() == 1) {
        notenoughkey_pop->_close_btn();
    } else {
        // 3.
        TitleBackPop::openIn(*this, title_back_pop, kBackPopKind);
    }
}

// --- The key video's answers -----------------------------------------------------------------

void SelectScene::showTips(const std::string& zh, const std::string& en) {
    if (!tipspopwindow) return;
    if (auto t = tipspopwindow->getChildByNameAs<platform::TextField>("tips_label")) {
        t->setText(zh);
        // Any language other than English keeps the first text.
        if (StagePop::langType() == LanguageType::ENGLISH) t->setText(en);
    }
    tipspopwindow->visible = true;
}

// Only records the result: play_loop does the unlocking in a later frame, through unlockByVideo,
// when nothing else is running. A video that ends without a reward changes nothing and shows no
// tip.
void SelectScene::_rewardEnd(bool earned) {
    rewardSuccFlg = earned;
}

void SelectScene::_rewardFailEnd() {
    rewardSuccFlg = false;
    showTips(REWARD_FAIL_ZH, REWARD_FAIL_EN);
}

void SelectScene::_rewardAdPlayFail() {
    rewardSuccFlg = false;
    showTips(PLAY_FAIL_ZH, PLAY_FAIL_EN);
}

void SelectScene::_playableRewardSucc() {
    rewardSuccFlg = true;
}

void SelectScene::_playableRewardFailed() {
    rewardSuccFlg = false;
    showTips(PLAYABLE_FAIL_ZH, PLAYABLE_FAIL_EN);
}

void SelectScene::_playableShowFailed() {
    rewardSuccFlg = false;
    showTips(PLAYABLE_FAIL_ZH, PLAYABLE_FAIL_EN);
}

// --- Cross promotion, lifecycle --------------------------------------------------------------

void SelectScene::initVorlinCross() {
    const std::string gmg = main->GetOnlineParam("gmg_switch", "false");
    if (gmg == "false") return;
    const std::string cross = main->GetOnlineParam("cross_param", "");
    // show_cross belongs to Main, so the event is sent once and not again for each scene.
    if (Main::show_cross && !cross.empty()) {
        main->UmengEvent("gmg_show", "succ");
        Main::show_cross = false;
    }
}

// Writes the members back over the save and flushes it. Changes to the key counts, the stage
// states or the pending clear live only in the members until this runs, so it is called before
// each leave.
void SelectScene::_chudan() {
    if (!main || !main->so) return;
    auto& data = hub_.so.data;
    data.set("clear_world", clear_world);
    data.set("clear_stage", clear_stage);
    auto& keys = data.at("kagi_su");
    for (int k = 1; k <= kKinds; ++k) keys.set(k, kagi_su[k]);
    auto& states = data.at("clear_data");
    for (int w = 1; w <= MAX_STAGE; ++w) {
        auto& room = states.at(w);
        for (int s = 1; s <= 5; ++s) room.set(s, clear_data[w][s]);
    }
    // Also writes what others have put into the save data meanwhile, such as the flags of answered
    // offers.
    hub_.so.flush();
}

// Ends everything that could still call into the scene: the loop, the queued jobs, which hold a
// plain this, and the touch handlers.
void SelectScene::_remove() {
    loop_.stop();
    dropSnapshot();
    ahead_.reset();
    aheadJobs_.clear();
    // lock gives null when no shared pointer owns the scene, where shared_from_this would throw.
    if (auto self = weak_from_this().lock()) hub_.myClickManager.removeEventListenerAll(self);
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

// Stops the scene through _remove first, so no frame or touch comes in while the members are
// emptied below.
void SelectScene::_delete() {
    _remove();
    for (auto& box : button_mc) {
        if (box) box->_remove();
        box.reset();
    }
    no_modosi = {};
    for (auto& clip : kaiho_anim_mc) {
        // These clips are children of a panel, not of the scene, so they are taken from whatever
        // parent they have.
        if (clip) clip->removeFromParent();
        clip.reset();
    }
    for (auto& panel : itiran) {
        if (panel) removeChild(panel);
        panel.reset();
    }
    for (int k = 1; k <= kStagesPerPanel; ++k)
        for (int j = 1; j <= 3; ++j)
            if (auto st = star(k, j)) st->_remove();
    // Taken as auto because the members have different types. The pop-up is stopped while still in
    // the scene, then taken out, then released.
    auto drop = [this](auto& pop) {
        if (!pop) return;
        pop->_remove();
        removeChild(pop);
        pop.reset();
    };
    drop(stage_pop);
    drop(kaiho_pop);
    drop(notenoughkey_pop);
    drop(review_pop);
    drop(title_back_pop);
    drop(fade_pop);
    drop(haiti_anim);
    removeChildren();
    // The runtime frees memory as it goes: nothing to collect.
}

// Pauses without taking the scene apart: unlike _remove it keeps the touch handlers, so _fukki
// need only restart the loop. The dropped queue is not rebuilt, while warmAtRest builds the
// snapshot again from its first step.
void SelectScene::_taiki() {
    loop_.stop();
    dropSnapshot();
    ahead_.reset();
    aheadJobs_.clear();
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void SelectScene::_fukki() {
    loop_.start(*this);
}

void SelectScene::_active() {}
