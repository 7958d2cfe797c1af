/*
 * Runs a scene change as a grid of falling snapshot tiles with a notice clip on top. The mode set
 * by _init decides how _open arms the tiles and how _loop ends, so _init comes first, then the
 * drawing of the snapshot, then _open, then _loop once a frame. The tiles are built by the first
 * _open and kept in mcList; later calls re-arm the same objects, which lets a leave replay the
 * steps recorded by the enter before it. The pictures live in the hub's bitmap cache and are
 * released when the last tile stops.
 */
#include "app/FadePop.h"

#include <algorithm>

#include "app/BitmapDataMaster.h"
#include "app/FadeMc.h"
#include "app/LanguageManager.h"
#include "app/LanguageType.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "app/RenderThreads.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"
#include "platform/library/Library.h"

void FadePop::bindSymbols(platform::Library& library) {
    if (!library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<FadePop>(); });
    // A factory takes no arguments, so this one passes zeros; _open makes its tiles directly, with
    // their real index, place and delay.
    if (!library.isBound(FadeMc::kClassName))
        library.bindClass(FadeMc::kClassName, [] { return std::make_shared<FadeMc>(0, 0, 0, 0, 0, 0, 0); });
}

std::shared_ptr<FadePop> FadePop::create() {
    bindSymbols(Main::hub().library);
    return createLibraryInstance<FadePop>(kClassName);
}

std::shared_ptr<FadePop> FadePop::createIn(platform::DisplayObjectContainer& scene) {
    auto pop = create();
    pop->x = -100;
    pop->y = -100;
    scene.addChild(pop);
    return pop;
}

namespace {
const platform::Rectangle kSnapshotClip{0, 0, BitmapDataMaster::kSnapshotWidth,
                                        BitmapDataMaster::kSnapshotHeight};
}

void FadePop::drawSnapshot(platform::DisplayObject& scene, platform::BitmapData* target) {
    if (!target) return;
    // The shift puts scene point (-100, -100) on snapshot pixel (0, 0); _open undoes it when it
    // places the tiles.
    target->draw(scene, platform::Matrix::translation(100, 100), &kSnapshotClip, true);
}

void FadePop::drawSnapshot(platform::Renderer& renderer, platform::DisplayObject& scene,
                           platform::BitmapData* target) {
    if (!target) return;
    target->draw(renderer, scene, platform::Matrix::translation(100, 100), &kSnapshotClip, true);
}

int FadePop::startDelay(int row, int column) {
    const int k = (kRows - 1) - row;  // rows counted from the bottom
    const int h = std::min(column, (kColumns - 1) - column);
    // Even k counts inwards from the edge, odd k outwards. The bottom row (k = 0) gives 1, 2, 3, 4
    // for columns 0 to 3, the row above gives 8, 7, 6, 5, and the top row ends at 40. Columns c
    // and 7 - c share a delay, so tiles start in pairs.
    return k % 2 == 0 ? 4 * k + h + 1 : 4 * k + 4 - h;
}

FadePop::FadePop() {
    // Either lookup can come back null when the artwork is missing, so later uses of yokoku_pop
    // test it first.
    dummy = getChildByName("dummy");
    yokoku_pop = getChildByNameAs<platform::MovieClip>("yokoku_pop");
    mcList.reserve(kTiles);
    pointList.reserve(kTiles);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) no_list[r * kColumns + c] = startDelay(r, c);
}

std::shared_ptr<platform::MovieClip> FadePop::letters() const {
    if (!yokoku_pop) return nullptr;
    auto anim = yokoku_pop->getChildByNameAs<platform::DisplayObjectContainer>("_anim");
    return anim ? anim->getChildByNameAs<platform::MovieClip>("mozi_anim") : nullptr;
}

void FadePop::raise(const std::shared_ptr<platform::DisplayObject>& child) {
    if (child && child->parentRaw() == this) setChildIndex(child, numChildren() - 1);
}

void FadePop::_init(int mode) {
    // Hidden until _open, the interval in which the owner draws the scene into the snapshot.
    visible = false;
    mode_flg = mode;
    bmpList_length = 0;
    auto mozi = letters();
    if (mode == 0) {
        if (yokoku_pop) {
            // On an enter the notice rests on this frame until _loop plays it on from frame 8,
            // once enough tiles have landed.
            yokoku_pop->gotoAndStop(6);
            yokoku_pop->visible = true;
        }
        if (mozi) {
            if (hub_.languageManager.langType == LanguageType::ENGLISH)
                for (const char* layer : {"_z", "_h", "_m", "_x"})
                    if (auto l = mozi->getChildByName(layer)) l->visible = false;
            mozi->visible = true;
            mozi->gotoAndPlay(1);
        }
    } else {
        if (yokoku_pop) {
            yokoku_pop->visible = true;
            yokoku_pop->gotoAndPlay(2);
        }
        if (mozi) {
            mozi->visible = false;
            mozi->gotoAndStop(1);
        }
    }
}

void FadePop::_open(int overlay) {
    stat = 1;
    visible = true;
    x = 0;
    BitmapDataMaster& cache = hub_.bitmapDataMaster;
    const bool first = mcList.empty();
    // The tiles are cut from the snapshot side by side on the render threads (each writes its own
    // picture; the snapshot, made before, is only read). Each reaches one pixel beyond its cell on
    // every side, so neighbours overlap.
    if (cache.fade_sorce) cache.fade_sorce->pixels();
    onRenderThreads(kTiles, [&cache](int i) {
        const int r = i / kColumns, c = i % kColumns;
        // Tile 9 (row 1, column 1) cuts 112 x 134 pixels from (109, 131), one pixel outside its
        // 110 x 132 cell at (110, 132).
        cache.setFadeBmp(i, platform::Rectangle{kPitchX * c - 1, kPitchY * r - 1, kTileWidth, kTileHeight},
                         platform::Point{0, 0});
    });
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int i = r * kColumns + c;
            ++bmpList_length;
            if (first) {
                // The snapshot's 100-pixel shift is taken off x here, because x is now 0, but not
                // off y, because the pop-up itself stays at y = -100. Changing either position
                // moves the tiles off the picture they cover.
                const platform::Point rest{kPitchX * c - 101, kPitchY * r - 1};
                pointList.push_back(rest);
                auto tile = std::make_shared<FadeMc>(i, rest.x, rest.y, 0, 0, no_list[i], mode_flg);
                addChild(tile);
                mcList.push_back(tile);
                ++mc_length;
            } else if (i < static_cast<int>(mcList.size())) {
                // _update ignores the two zeros and starts from where the tile stands, so a leave
                // after an enter begins at the resting place.
                mcList[i]->_update(0, 0, no_list[i], mode_flg, i);
            }
        }
    }
    // Cut: the snapshot's pixels (4.6 MB) are not needed until the next transition draws it.
    loopsSinceCut_ = 0;
    if (overlay > 0) {
        if (fade_bmp) removeChild(fade_bmp);
        fade_bmp = std::make_shared<platform::Bitmap>(cache.fade_sorce2, true);
        fade_bmp->mouseEnabled = false;
        // Shown for five frames: a kept copy of it would hold three times its pixels meanwhile.
        fade_bmp->cachedCopies = false;
        fade_bmp->x = -100;
        fade_bmp->y = 0;
        addChild(fade_bmp);
        fade_cnt = 0;
    }
    // 64 of the 80 tiles.
    fade_line = static_cast<int>(kTiles * 0.8);
    // New tiles and the overlay were added above the notice clip, so it is brought back to the
    // top.
    raise(yokoku_pop);
}

void FadePop::_loop() {
    // The snapshot goes in the frame after the cut, which is the transition's costliest.
    if (loopsSinceCut_ >= 0 && ++loopsSinceCut_ == 2) {
        // _open sets the count to 0, so the second _loop after a cut gets here; -1 stops the
        // counting until the next _open.
        loopsSinceCut_ = -1;
        if (auto& snapshot = hub_.bitmapDataMaster.fade_sorce) snapshot->revertToMaker();
    }
    if (fade_bmp && fade_cnt < kOverlaySteps) {
        ++fade_cnt;
        fade_bmp->alpha -= 0.2;
        if (fade_cnt == kOverlaySteps) {
            // Hidden before alpha returns to 1, so the overlay does not flash back; fade_cnt then
            // keeps this block from running again.
            fade_bmp->visible = false;
            fade_bmp->alpha = 1;
        }
    }
    int finished = 0;
    for (const auto& tile : mcList) {
        tile->_loop();
        // A tile that lands in this very frame is already counted, and one that has stopped
        // returns from its _loop at once.
        if (tile->_is_stat() == 0) ++finished;
    }
    // With no tiles, 0 equals 0 and the transition counts as finished.
    const bool all = finished == static_cast<int>(mcList.size());
    if (mode_flg == 0) {
        // Equality starts the clip once: on an enter the tiles land two per frame, so the count
        // passes through 64 for a single frame. The last pair waits 41 frames and falls for 15,
        // which makes 56.
        if (finished == fade_line && yokoku_pop) yokoku_pop->gotoAndPlay(8);
        if (all) {
            stat = 0;
            visible = false;
            x = 3000;
            // Nothing shows the tiles and snapshots until the next transition draws them anew.
            hub_.bitmapDataMaster.releaseFadePictures();
            if (yokoku_pop) {
                yokoku_pop->gotoAndStop(1);
                yokoku_pop->visible = false;
            }
            if (auto mozi = letters()) mozi->stop();
        }
    } else if (all) {
        // The mode stays 1 until _end, so the owner can tell a finished leave from a finished
        // enter.
        stat = 0;
        // Every tile has fallen away and the overlay has faded: the pictures show no more.
        hub_.bitmapDataMaster.releaseFadePictures();
    }
}

void FadePop::_remove() {
    BasePop::_remove();
    for (const auto& tile : mcList) {
        tile->_remove();
        removeChild(tile);
    }
    // With the list empty, a later _open builds its tiles afresh.
    mcList.clear();
    pointList.clear();
    if (fade_bmp) {
        removeChild(fade_bmp);
        fade_bmp.reset();
    }
}
