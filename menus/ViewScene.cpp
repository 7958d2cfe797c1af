#include "menus/ViewScene.h"

#include <algorithm>
#include <vector>

#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/MyUtil.h"
#include "app/RenderThreads.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/SnapshotRenderer.h"
#include "app/SoundMaster.h"
#include "app/StageArtwork.h"
#include "app/StageBuilder.h"
#include "menus/HirakuHako.h"
#include "menus/MyMultiDraggable.h"
#include "menus/SelectScene.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DrawingView.h"
#include "platform/library/Library.h"
#include "platform/library/SvgDrawing.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "save/MyFileObject.h"

namespace {

// The widget's view bounds on a 640 x 1120 screen; they widen by the screen margins.
constexpr double kMinX = -120, kMaxX = 760, kMinY = -100, kMaxY = 1220;
// How the scene is drawn into the transition's snapshot (as FadePop::drawSnapshot draws it).
constexpr double kFadeOffset = 100, kFadeWidth = 880, kFadeHeight = 1320;

int now() {
    auto* rt = platform::Runtime::current();
    return rt ? rt->getTimer() : 0;
}

// The house's layers besides its shell (view.sym).
const char* const kLayers[] = {"floor_1", "floor_2", "roof",    "front_1",
                               "front_2", "front_3", "front_4", "front_5"};

// The SVG drawing shown by `object` (null when it shows none).
const platform::SvgDrawing* drawingOf(const std::shared_ptr<platform::DisplayObject>& object) {
    auto* view = dynamic_cast<platform::DrawingView*>(object.get());
    return view ? dynamic_cast<const platform::SvgDrawing*>(view->drawing.get()) : nullptr;
}

std::string markerName(int w, int s) {
    return "mc_" + std::to_string(w) + "_" + std::to_string(s);
}

void untouchable(const std::shared_ptr<platform::DisplayObject>& object, bool withChildren) {
    if (!object) return;
    if (withChildren)
        object->ignoreTouches();
    else
        object->mouseEnabled = false;
}

}  // namespace

ViewScene::SymbolsBound ViewScene::bindMarkerClass() {
    HirakuHako::bindSymbols(Main::hub().library);
    return {};
}

void ViewScene::prepareAhead() {
    auto& library = Main::hub().library;
    // The drawings the house clip shows (view.sym): the first call parses the house.
    auto shell =
        std::dynamic_pointer_cast<const platform::SvgDrawing>(library.drawing("view/house.svg#shell"));
    auto document = shell ? shell->document() : nullptr;
    if (!document) return;
    for (const char* id : kLayers) {
        if (document->hasInkBounds(id)) continue;
        document->inkBounds(id);
        return;
    }
}

ViewScene::ViewScene() : ViewScene(bindMarkerClass()) {}

ViewScene::ViewScene(SymbolsBound) : main_(Main::getInstance()), hub_(Main::hub()) {
    // 1. The screen margins.
    hosei = (main_->displaynHeight - Main::stageHeight) / 2;
    hosei_x = (main_->displayWidth - Main::stageWidth) / 2;
    zoomMc = getChildByNameAs<platform::MovieClip>("zoomMc");
    back_btn = getChildByName("back_btn");
    house_ = zoomMc ? zoomMc->getChildByNameAs<platform::MovieClip>("_anim") : nullptr;
    if (house_) {
        f_1 = house_->getChildByNameAs<platform::DisplayObjectContainer>("f_1");
        f_2 = house_->getChildByNameAs<platform::DisplayObjectContainer>("f_2");
        if (const auto* shell = drawingOf(house_->getChildByName("_haikei")); shell && shell->document()) {
            houseDocument_ = shell->document();
            houseReaders_ = readersOf(*houseDocument_, shell->id());
        }
    }
    // 2. The stage states and the markers (the click handlers follow in _start, once the scene
    // can be referred to weakly). The markers' images are made room by room while the reveal
    // hides the house (prepareStep).
    const platform::Value* record = &hub_.so.data;
    for (int w = 1; w <= MAX_STAGE; ++w) {
        for (int s = 1; s <= kObjects; ++s) {
            const int n = (w - 1) * kObjects + s;
            no_modosi[static_cast<std::size_t>(n)] = {w, s};
            const int state =
                record ? (*record)["clear_data"][static_cast<std::size_t>(w)][static_cast<std::size_t>(s)]
                             .toInt()
                       : 0;
            clear_data[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)] = state;
            std::shared_ptr<HirakuHako> mc;
            if (f_1) mc = f_1->getChildByNameAs<HirakuHako>(markerName(w, s));
            if (!mc && f_2) mc = f_2->getChildByNameAs<HirakuHako>(markerName(w, s));
            if (!mc) {
                platform::log("ViewScene: no marker " + markerName(w, s));
                continue;
            }
            mc->no = n;
            anim_mc[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)] = mc;
        }
    }
    // The house stays hidden until the reveal has ended (under the closing doors it would only
    // cost rasters of a house nobody sees), and rests closed until the start (whose snapshot is
    // drawn ahead: see _junbi).
    if (zoomMc) zoomMc->visible = false;
    if (house_) house_->stop();
    // 3. The pinch-zoom widget takes zoomMc's place and holds it.
    multiDraggable = std::make_shared<MyMultiDraggable>();
    multiDraggable->isOverMovingBoundAnimation = false;
    if (zoomMc && house_) multiDraggable->_initialize(zoomMc, house_->getBounds(zoomMc.get()));
    multiDraggable->MIN_Y = kMinY - hosei;
    multiDraggable->MAX_Y = kMaxY + hosei;
    multiDraggable->MIN_X = kMinX - hosei_x;
    multiDraggable->MAX_X = kMaxX + hosei_x;
    multiDraggable->SCALE_MAX = kTapScale;
    multiDraggable->SCALE_MAX_OVER = kPinchScaleMax;
    multiDraggable->SCALE_MIN = kHouseScale;
    multiDraggable->SCALE_MIN_OVER = kHouseScale;
    multiDraggable->_stop();
}

ViewScene::~ViewScene() = default;

std::shared_ptr<HirakuHako> ViewScene::marker(int w, int s) const {
    if (w < 1 || w > MAX_STAGE || s < 1 || s > kObjects) return nullptr;
    return anim_mc[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)];
}

platform::Point ViewScene::stagePointOf(const platform::DisplayObject& object) const {
    return MyUtil::getGlobalPoint(object);
}

void ViewScene::buildRoom(int w) {
    // The room's stages not built yet, side by side on the band threads.
    StageBuilder::of(hub_.library).prefetch(w, w);
}

void ViewScene::showStages(int w, int first, int last) {
    const auto room = static_cast<std::size_t>(w);
    // The images made side by side on the band threads; the markers then find them made.
    auto& builder = StageBuilder::of(hub_.library);
    std::vector<std::shared_ptr<StageArtwork>> built;
    for (int s = first; s <= last; ++s)
        if (builder.hasDrawing(w, s))
            if (auto art = builder.stage(w, s)) built.push_back(std::move(art));
    onRenderThreads(static_cast<int>(built.size()), [&](int i) {
        StageArtwork& art = *built[static_cast<std::size_t>(i)];
        art.view(HirakuHako::imageOf(clear_data[room][static_cast<std::size_t>(art.stage())]));
    });
    for (int s = first; s <= last; ++s)
        if (auto mc = marker(w, s)) mc->_init(w, s, clear_data[room][static_cast<std::size_t>(s)]);
}

void ViewScene::prepareStep(int stages) {
    // Every room is built before any image is shown: a marker's first image lookup builds every
    // stage not built yet, all in one frame.
    if (builtRooms_ < MAX_STAGE) {
        buildRoom(++builtRooms_);
        return;
    }
    if (preparedRooms_ >= MAX_STAGE) return;
    const int w = preparedRooms_ + 1;
    const int last = std::min(kObjects, nextStage_ + stages - 1);
    showStages(w, nextStage_, last);
    nextStage_ = last + 1;
    if (nextStage_ > kObjects) {
        nextStage_ = 1;
        ++preparedRooms_;
    }
}

void ViewScene::prepareAll() {
    while (builtRooms_ < MAX_STAGE || preparedRooms_ < MAX_STAGE) prepareStep(kObjects);
}

void ViewScene::drawFadeSource() {
    SnapshotRenderer::draw(snapshotAhead_.get(), *this, hub_.bitmapDataMaster.fade_sorce.get());
}

void ViewScene::_junbi() {
    // The snapshot draws the house on every render thread at once, each with a handle of its own:
    // they are parsed here, one a frame, rather than all in that frame.
    const std::size_t threads = renderThreadCount();
    if (houseDocument_ && houseDocument_->handleCount(houseReaders_) < threads) {
        prepareLayerReaders();
        houseDocument_->prepareHandle(threads, houseReaders_);
        return;
    }
    // The start's snapshot shows the scene as it rests until then (the house closed, not moved):
    // drawn here, a step a frame, the start only uses it. Its own cache keeps the extra renders from
    // changing what the renderer's cache holds later, and with it the pixels of the opening's glide.
    if (!startSnapshot_) {
        drawStartSnapshot();
        return;
    }
    snapshotAhead_.reset();
    if (builtRooms_ < MAX_STAGE) buildRoom(++builtRooms_);
}

void ViewScene::prepareLayerReaders() {
    // Each layer that has readers of its own (parsed from its own text, a fraction of the house's)
    // gets one more, up to kLayerReaders, side by side on the render threads; so does the shell
    // while it has none (its extent was recorded with the house's own reader), so that its readers
    // take as many frames as with that one.
    std::vector<std::pair<std::string, std::size_t>> missing;
    for (const char* id : kLayers)
        if (houseDocument_->standsAlone(id) && houseDocument_->handleCount(id) < kLayerReaders)
            missing.emplace_back(id, kLayerReaders);
    if (houseDocument_->standsAlone(houseReaders_) && houseDocument_->handleCount(houseReaders_) == 0)
        missing.emplace_back(houseReaders_, renderThreadCount());
    onRenderThreads(int(missing.size()), [&](int i) {
        const auto& [id, count] = missing[std::size_t(i)];
        houseDocument_->prepareHandle(count, id);
    });
    // The house's own reader recorded the layers' extents; from here they draw with theirs.
    houseDocument_->releaseWholeHandles();
}

void ViewScene::drawSnapshotBand(int band, int bands) {
    auto* target = hub_.bitmapDataMaster.fade_sorce.get();
    if (!target) return;
    const double h = kFadeHeight / bands;
    const platform::Rectangle clip{0, band * h, kFadeWidth, h};
    target->draw(*this, platform::Matrix::translation(kFadeOffset, kFadeOffset), &clip, true);
}

void ViewScene::drawStartSnapshot() {
    auto* rt = platform::Runtime::current();
    if (!rt) {
        startSnapshot_ = true;
        drawFadeSource();
        return;
    }
    if (!snapshotAhead_) snapshotAhead_ = std::make_unique<SnapshotRenderer>(rt->renderer().pool());
    // As _start has it when it draws: the back button moved by the margins, the house shown.
    if (back_btn) {
        back_btn->y -= hosei;
        back_btn->x -= hosei_x;
    }
    if (zoomMc) zoomMc->visible = true;
    if (snapshotStep_ < int(kSnapshotShown.size()) && house_) {
        // Drawn ahead in steps, more of the house each time, through a cache of its own.
        const auto& parts = house_->children();
        const std::size_t shown = std::size_t(kSnapshotShown[std::size_t(snapshotStep_)]);
        snapshotAhead_->warm(*this,
                             std::vector<std::shared_ptr<platform::DisplayObject>>(
                                 parts.begin() + std::ptrdiff_t(std::min(shown, parts.size())), parts.end()));
        ++snapshotStep_;
    } else {
        drawFadeSource();
        startSnapshot_ = true;
    }
    if (zoomMc) zoomMc->visible = false;
    if (back_btn) {
        back_btn->y += hosei;
        back_btn->x += hosei_x;
    }
}

std::array<double, 4> ViewScene::widgetPlace() const {
    const auto& w = *multiDraggable;
    return {w.x, w.y, w.scaleX, w.scaleY};
}

bool ViewScene::markersStill() const {
    // The transition too stays hidden until the cover starts.
    if (fade_pop && fade_pop->visible) return false;
    for (const auto& room : anim_mc)
        for (const auto& mc : room)
            if (mc && mc->_is_anim()) return false;
    return true;
}

void ViewScene::closingBand(int band) {
    if (band == 0) {
        closingBands_ = 0;
        closingPlace_ = widgetPlace();
    }
    if (closingBands_ != band || widgetPlace() != closingPlace_ || !markersStill()) {
        closingBands_ = -1;
        return;
    }
    drawSnapshotBand(band, kCloseBands);
    ++closingBands_;
}

void ViewScene::_start() {
    // 1.
    hub_.adManager.reloadBanner();
    loop_.start(*this);
    // 2. The back button at the corner of the visible area; the touch handlers.
    if (back_btn) {
        back_btn->y -= hosei;
        back_btn->x -= hosei_x;
    }
    if (!handlersAdded_) {
        handlersAdded_ = true;
        auto self = sharedAs<ViewScene>();
        auto& clicks = hub_.myClickManager;
        if (back_btn) clicks.addEventListener(back_btn, platform::bindWeakEvent(self, &ViewScene::_back));
        clicks.addEventListenerDown(self, platform::bindWeakEvent(self, &ViewScene::_touch));
        std::weak_ptr<ViewScene> weak = self;
        for (int w = 1; w <= MAX_STAGE; ++w) {
            for (int s = 1; s <= kObjects; ++s) {
                auto mc = marker(w, s);
                if (!mc) continue;
                std::weak_ptr<HirakuHako> weakMc = mc;
                clicks.addEventListener(mc, [weak, weakMc](platform::Event&) {
                    auto scene = weak.lock();
                    auto m = weakMc.lock();
                    if (scene && m) scene->_touch_mc(m);
                });
            }
        }
    }
    // 3. The house rests closed.
    if (house_) house_->gotoAndStop(1);
    coverRooms(f_1, roomsCovered_[0], true);
    coverRooms(f_2, roomsCovered_[1], true);
    // 4.
    setMoveAssist_in(kHouseScale);
    // 5. The reveal, with the house hidden while the tiles fall.
    if (!fade_pop) fade_pop = FadePop::createIn(*this);
    fade_pop->_init(0);
    if (zoomMc) zoomMc->visible = true;
    // Drawn ahead unless the scene started without waiting (nothing in it has changed since).
    if (!startSnapshot_) drawFadeSource();
    fade_pop->_open();
    if (zoomMc) zoomMc->visible = false;
    // 6. Taps go through the floors, the house and its roof and walls to the markers.
    untouchable(f_1, false);
    untouchable(f_2, false);
    untouchable(house_, false);
    if (house_) {
        for (int i = 1; i <= 6; ++i) untouchable(house_->getChildByName("ie_" + std::to_string(i)), true);
    }
    // Of the house only the markers take touches: its shell and floor drawings are not hit-tested
    // (a press there lands on the backdrop, in the scene all the same), which spares hit-testing
    // drawings several times the screen's size.
    if (house_) untouchable(house_->getChildByName("_haikei"), true);
    for (const auto& floor : {f_1, f_2}) {
        if (!floor) continue;
        for (const auto& child : floor->children())
            if (!dynamic_cast<HirakuHako*>(child.get())) untouchable(child, true);
    }
    // 7.
    hub_.soundMaster.playFadeBGM("select_bgm", 1000);
    hub_.ad_fotter._start();
}

void ViewScene::play_loop(platform::Event&) {
    // What the start's snapshot was drawn ahead with goes after the start's frame.
    snapshotAhead_.reset();
    // 1. Nothing else while the transition runs.
    if (fade_pop && fade_pop->_is_stat() == 1) {
        // The glide's first frame painted ahead over the reveal's frames.
        if (!glidePrepared_ && fade_pop->_is_mode() == 0) {
            glidePrepared_ = true;
            prepareGlideFrame(0);
        } else {
            prepareStep(kStagesPerStep);
        }
        fade_pop->_loop();
        if (fade_pop->_is_stat() == 0) {
            if (fade_pop->_is_mode() == 1 && ido_flg == 2) {
                fade_pop->_end();
                hub_.sceneController.toScene(SceneClass::of<SelectScene>(), true);
            } else if (fade_pop->_is_mode() == 0 && zoomMc) {
                prepareAll();
                zoomMc->visible = true;
            }
        }
        return;
    }
    // 2. The house clip's frames (every marker shows its image by now).
    prepareAll();
    if (house_) {
        const int f = house_->currentFrame();
        if (f >= kShowUpstairsFrame) coverRooms(f_2, roomsCovered_[1], false);
        if (f >= kShowDownstairsFrame) coverRooms(f_1, roomsCovered_[0], false);
        if (f == kOpenSoundFrame || f == kCloseSoundFrame) {
            hub_.soundMaster.playSE("SE_KAIHEI");
        } else if (f == kOpenFrame) {
            if (move_stop == 1 && ido_flg != 2) {
                move_stop = 0;
                multiDraggable->_start();
            }
        } else if (f == house_->totalFrames() && ido_flg == 2) {
            if (fade_pop) {
                fade_pop->_init(1);
                // Drawn ahead in the last frames unless something moved meanwhile.
                const bool ahead =
                    closingBands_ == kCloseBands && widgetPlace() == closingPlace_ && markersStill();
                if (!ahead) drawFadeSource();
                fade_pop->_open();
                setChildIndex(fade_pop, numChildren() - 1);
            }
            // Hidden from now on: the house's rasters and spare handles go (several MB each), and the
            // stages' box pictures, while the next scene is made.
            if (zoomMc) {
                zoomMc->visible = false;
                if (auto* rt = platform::Runtime::current()) rt->renderer().releaseRasters(*zoomMc);
            }
            if (houseDocument_) houseDocument_->releaseSpareHandles();
            StageBuilder::of(hub_.library).releaseViewPictures();
            return;
        } else if (ido_flg == 2 && f >= kLastCloseKey && f >= house_->totalFrames() - kCloseBands) {
            closingBand(f - (house_->totalFrames() - kCloseBands));
        }
    }
    // 3. The widget settles by itself only while no glide drives it.
    if (moveAssistFlg == 0) {
        multiDraggable->play_loop();
    } else {
        multiDraggable->moment_clear();
    }
    // 4. and 5.
    if (moveAssistFlg == 1) glideStep();
    if (moveAssistFlg == 2) {
        moveAssistFlg = 0;
        if (ido_flg != 2 && in_flg == 0) {
            if (auto mc = marker(_touch_world_no, _touch_stage_no)) mc->_start();
        } else {
            in_flg = 0;
            if (house_) {
                house_->gotoAndPlay(1);
                if (ido_flg == 2) house_->gotoAndPlay(kCloseFrom);
            }
        }
    }
    // 6.
    for (int w = 1; w <= MAX_STAGE; ++w)
        for (int s = 1; s <= kObjects; ++s)
            if (auto mc = marker(w, s)) mc->_loop();
    // 7. A tap survives only a frame without drag or pinch.
    if (multiDraggable->isZoom() || multiDraggable->isMove()) is_click = 0;
    if (is_click != 0) {
        const int n = is_click;
        is_click = 0;
        tapGlide(n);
    }
    // 8.
    multiDraggable->flgReset();
}

void ViewScene::coverRooms(const std::shared_ptr<platform::DisplayObjectContainer>& floor, bool& covered,
                           bool cover) {
    if (!floor || cover == covered || !house_) return;
    if (cover) {
        // Only while every wall and the roof show, opaque and in place (the closed house's frames).
        if (house_->currentFrame() >= kShowUpstairsFrame) return;
        for (int i = 1; i <= 6; ++i) {
            auto wall = house_->getChildByName("ie_" + std::to_string(i));
            if (!wall || !wall->visible || wall->alpha < 1) return;
        }
    }
    covered = cover;
    // The markers stay: their images are made and drawn as before.
    for (const auto& child : floor->children())
        if (child && !dynamic_cast<HirakuHako*>(child.get())) child->visible = !cover;
}

void ViewScene::glideStep() {
    ++loop_cnt;
    if (loop_cnt > loop_num) {
        moveAssistFlg = 2;
        moveX = moveY = moveScale = 0;
        assistLocal = {};
        return;
    }
    glideMove();
    // The opening glide's last frame painted ahead over its last steps.
    if (in_flg == 1 && ido_flg != 2 && loop_cnt == loop_num - kLastFrameAhead) prepareGlideFrame(loop_num);
}

void ViewScene::glideMove() {
    auto& w = *multiDraggable;
    w.x += moveX;
    w.y += moveY;
    const platform::Point before = zoomMc ? zoomMc->localToGlobal(assistLocal) : platform::Point{};
    w.scaleX += moveScale;
    w.scaleY += moveScale;
    const platform::Point after = zoomMc ? zoomMc->localToGlobal(assistLocal) : platform::Point{};
    w.x -= after.x - before.x;
    w.y -= after.y - before.y;
}

void ViewScene::prepareGlideFrame(int step) {
    auto* rt = platform::Runtime::current();
    if (!rt || !zoomMc || moveAssistFlg != 1 || step < loop_cnt) return;
    // The house as the glide shows it at that step (the same moves from here): the renderer paints
    // its rasters over the next frames, so that the frame showing it finds them made.
    auto& w = *multiDraggable;
    const std::array<double, 4> now = widgetPlace();
    const bool shown = zoomMc->visible;
    zoomMc->visible = true;
    for (int i = loop_cnt; i < step; ++i) glideMove();
    rt->renderer().prepareStage(rt->stage());
    w.x = now[0];
    w.y = now[1];
    w.scaleX = now[2];
    w.scaleY = now[3];
    zoomMc->visible = shown;
}

void ViewScene::setMoveAssist_in(double scale) {
    move_stop = 1;
    multiDraggable->_stop();
    in_flg = 1;
    auto center = zoomMc ? zoomMc->getChildByName("_center") : nullptr;
    const platform::Point p = center ? stagePointOf(*center) : goal_p;
    assistLocal = zoomMc ? zoomMc->globalToLocal(p) : p;
    auto& w = *multiDraggable;
    assist_pt = {w.x + (goal_p.x - p.x), w.y + (goal_p.y - p.y)};
    assist_scale = scale;
    loop_num = ido_flg == 2 ? kExitFrames : kEntryFrames;
    moveX = (assist_pt.x - w.x) / loop_num;
    moveY = (assist_pt.y - w.y) / loop_num;
    moveScale = (assist_scale - w.scaleX) / loop_num;
    moveAssistFlg = 1;
    loop_cnt = 0;
}

void ViewScene::_touch_mc(const std::shared_ptr<HirakuHako>& mc) {
    if (!house_ || house_->currentFrame() != kOpenFrame || ido_flg == 2 || !mc) return;
    if (is_click == 0) is_click = mc->no;
}

void ViewScene::tapGlide(int n) {
    main_->VorlinEvent("Behavior", "progress_" + std::to_string(n), "click");
    if (now() - touch_time > kQuickTapMs) return;
    if (n < 1 || n > MAX_STAGE * kObjects) return;
    const auto [w, s] = no_modosi[static_cast<std::size_t>(n)];
    auto mc = marker(w, s);
    if (!mc || mc->_is_anim()) return;
    _touch_world_no = w;
    _touch_stage_no = s;
    platform::Point p = stagePointOf(*mc);
    p.y -= mc->getBounds(this).height / 2;
    assistLocal = zoomMc ? zoomMc->globalToLocal(p) : p;
    auto& wd = *multiDraggable;
    assist_pt = {wd.x + (goal_p.x - p.x), wd.y + (goal_p.y - p.y)};
    assist_scale = kTapScale;
    auto steps = [&](int frames) {
        loop_num = frames;
        moveX = (assist_pt.x - wd.x) / loop_num;
        moveY = (assist_pt.y - wd.y) / loop_num;
        moveScale = (assist_scale - wd.scaleX) / loop_num;
    };
    steps(kTapFrames);
    if (moveX < kSmallStep && moveY < kSmallStep) steps(kShortTapFrames);
    moveAssistFlg = 1;
    loop_cnt = 0;
}

void ViewScene::_touch(platform::Event*) {
    touch_time = now();
}

void ViewScene::_back(platform::Event*) {
    if (!house_ || house_->currentFrame() != kOpenFrame || ido_flg == 2) return;
    hub_.soundMaster.stopFadeBGM(1000);
    ido_flg = 2;
    if (back_btn) back_btn->visible = false;
    setMoveAssist_in(kHouseScale);
}

void ViewScene::_keyDown() {
    if ((fade_pop && fade_pop->_is_stat() == 1) || ido_flg == 2) return;
    _back();
}

void ViewScene::_remove() {
    loop_.stop();
    snapshotAhead_.reset();
    if (auto self = weak_from_this().lock()) hub_.myClickManager.removeEventListenerAll(self);
    multiDraggable->_remove();
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void ViewScene::_delete() {
    for (auto& room : anim_mc)
        for (auto& mc : room)
            if (mc) mc->_remove();
    for (auto& room : anim_mc) room.fill(nullptr);
    no_modosi.fill({0, 0});
    assistLocal = assist_pt = goal_p = {};
    if (fade_pop) {
        fade_pop->_remove();
        removeChild(fade_pop);
        fade_pop.reset();
    }
    removeChildren();
    // The house's spare handles go (several MB each); another visit parses them again.
    if (houseDocument_) houseDocument_->releaseSpareHandles();
    // Likewise the stages' box pictures: another visit makes them again as it shows the rooms.
    StageBuilder::of(hub_.library).releaseViewPictures();
    // The runtime frees memory as it goes: nothing to collect.
}

void ViewScene::_taiki() {
    loop_.stop();
    snapshotAhead_.reset();
    hub_.adManager._adStopAll();
    hub_.soundMaster.stopBGM();
}

void ViewScene::_fukki() {
    loop_.start(*this);
}

void ViewScene::_chudan() {
    platform::log("ViewScene: suspended");
}

void ViewScene::_active() {
    platform::log("ViewScene: resumed");
}
