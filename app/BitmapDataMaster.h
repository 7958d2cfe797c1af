#pragma once
// The one store of the game's bitmaps. Each library bitmap is made the first time it is asked for,
// by a name built from the request's numbers ("parts_<w>_<s>_<p>", ...), kept for the whole run and
// handed to every caller; a name the library does not have gives null and is looked up again at
// the next request. Also keeps greyscale copies of part images, the two snapshots of the scene
// transition and the 80 tiles cut from them.
//
// Requests outside a store's capacity (see the constants) give null.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

class Main;
namespace platform {
class Library;
}

class BitmapDataMaster {
  public:
    using BitmapRef = std::shared_ptr<platform::BitmapData>;
    // Finds a library bitmap by symbol name (null when there is none).
    using Source = std::function<BitmapRef(const std::string& name)>;

    static constexpr int kWorlds = 20, kStages = 20, kParts = 500;  // part and greyscale images
    static constexpr int kViewStages = 10, kViewKinds = 5;          // view and box images
    static constexpr int kSmall = 5;                                // stars, padlocks, keys
    static constexpr int kRooms = 15;                               // room backgrounds
    static constexpr int kTiles = 80;
    static constexpr int kSnapshotWidth = 880, kSnapshotHeight = 1320;

    // Takes bitmaps from the document object's artwork library.
    explicit BitmapDataMaster(Main* main);
    explicit BitmapDataMaster(std::shared_ptr<platform::Library> library);
    explicit BitmapDataMaster(Source source);

    BitmapRef getParts(int world, int stage, int part);
    BitmapRef getGrayParts(int world, int stage, int part);
    // n: 1 closed box, 2 open box, 3 finished object.
    BitmapRef getHirakuAnimBmp(int world, int stage, int n);
    // n: 1 locked box, 2 box of an unlocked stage.
    BitmapRef getHako(int world, int stage, int n);
    BitmapRef getNanidoStar(int n);
    BitmapRef getZyoMae(int n);
    BitmapRef getKagi(int n);
    BitmapRef getHaikeiBmp(int world);

    // Copies the area rect of fade_sorce into tile i at point (no blending); the tile is made with
    // rect's size, opaque white, on first use and never resized. Pixels whose source lies outside
    // the snapshot keep what the tile held.
    void setFadeBmp(int i, const platform::Rectangle& rect, platform::Point point);
    // Tile i; null before its first setFadeBmp.
    BitmapRef getFadeBmp(int i) const;
    // Once a transition has run: the snapshots and tiles hold no pixels (white again, the tiles
    // keeping their size) until the next one draws and cuts them. Every scene's snapshot covers
    // the whole snapshot opaquely, so no earlier picture would have shown through anyway.
    void releaseFadePictures();

    // The transition snapshots, 880 x 1320, opaque white at first; scenes draw into them.
    BitmapRef fade_sorce;
    BitmapRef fade_sorce2;
    std::array<BitmapRef, kTiles> fade_bmp_List;

  private:
    using Stage = std::vector<BitmapRef>;  // by part or kind
    using World = std::vector<Stage>;      // by stage; a stage is made on first request
    using Store = std::vector<World>;      // by world; a world is made on first request
    BitmapRef cached(Store& store, int stages, int slots, int world, int stage, int slot,
                     const std::string& name);
    BitmapRef cached(std::vector<BitmapRef>& store, int slot, const std::string& name);
    BitmapRef lookUp(const std::string& name) const;

    Source source_;
    Store parts_, grayParts_, views_, boxes_;
    std::vector<BitmapRef> stars_, padlocks_, keys_, rooms_;
};
