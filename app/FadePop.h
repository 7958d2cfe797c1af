#pragma once
// The scene transition: the snapshot in the bitmap cache's fade_sorce cut into 8 x 10 tiles that
// fall into place from above when a scene enters and fall away downwards, the bottom row first,
// when it leaves, while the notice clip `yokoku_pop` comes and goes over them.
//
// The owning scene places it at (-100, -100) on top of its display, calls _init(mode), draws itself
// into fade_sorce (translated by (+100, +100)), calls _open() and then _loop() on every frame while
// _is_stat() is 1; after a leave (_is_mode() 1, _is_stat() 0) it calls _end() and changes scene.
// An enter lasts 56 frames whatever the frame rate. No buttons, no sounds.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/BasePop.h"
#include "platform/display/Point.h"

class FadeMc;
namespace platform {
class BitmapData;
class Bitmap;
class Library;
class Renderer;
}  // namespace platform

class FadePop : public BasePop {
  public:
    static constexpr const char* kClassName = "FadePop";
    static constexpr int kColumns = 8, kRows = 10;
    static constexpr int kTiles = kColumns * kRows;
    static constexpr double kPitchX = 110, kPitchY = 132;  // snapshot 880 x 1320 / 8 x 10
    static constexpr int kTileWidth = 112, kTileHeight = 134;
    static constexpr int kOverlaySteps = 5;

    // Binds FadePop and FadeMc to their library symbols (once; later calls change nothing).
    static void bindSymbols(platform::Library& library);
    // A transition made from the document object's library (binding the classes when needed); made
    // without artwork when the symbol is missing.
    static std::shared_ptr<FadePop> create();
    // A transition added to `scene` at (-100, -100), where every scene keeps it.
    static std::shared_ptr<FadePop> createIn(platform::DisplayObjectContainer& scene);
    // Draws `scene` into a snapshot bitmap the way the tiles cut it: shifted by (100, 100), clipped
    // to the 880 x 1320 snapshot and smoothed.
    static void drawSnapshot(platform::DisplayObject& scene, platform::BitmapData* target);
    // The same through `renderer` (see SnapshotRenderer).
    static void drawSnapshot(platform::Renderer& renderer, platform::DisplayObject& scene,
                             platform::BitmapData* target);

    FadePop();
    std::string className() const override { return kClassName; }

    // Hides the transition, sets the mode (0 enter, 1 leave) and arms the notice clip for it.
    void _init(int mode);
    // Starts the transition on the current fade_sorce; with overlay above 0 also lays fade_sorce2
    // over the tiles, fading out over five frames.
    void _open(int overlay = 0);
    // One frame of the transition.
    void _loop();
    // The owner calls it once a leave has finished.
    void _end() { mode_flg = 0; }
    int _is_mode() const { return mode_flg; }
    void _remove() override;

    // The start delay of each tile in frames, by index (8 x row + column, rows from the top):
    // symmetric about the vertical middle, snaking from the bottom outer corners upwards.
    static int startDelay(int row, int column);

    std::shared_ptr<platform::DisplayObject> dummy;
    std::shared_ptr<platform::MovieClip> yokoku_pop;
    int mode_flg = 0;
    int x_bunkatu = kColumns;
    int y_bunkatu = kRows;
    int max_perts = kTiles;
    std::vector<std::shared_ptr<FadeMc>> mcList;
    std::vector<platform::Point> pointList;
    std::shared_ptr<platform::Bitmap> fade_bmp;  // the overlay view of fade_sorce2
    int fade_cnt = 0;
    int bmpList_length = 0;
    int mc_length = 0;
    int fade_line = 0;
    double bm_w = kPitchX;
    double bm_h = kPitchY;
    std::array<int, kTiles> no_list{};

  private:
    std::shared_ptr<platform::MovieClip> letters() const;  // mozi_anim inside the notice clip
    void raise(const std::shared_ptr<platform::DisplayObject>& child);
    // Frames run since the snapshot was cut into the tiles (-1: let go of; see _loop).
    int loopsSinceCut_ = -1;
};
