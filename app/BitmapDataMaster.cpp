/*
 * Serves bitmaps by number and makes them on demand. A getter turns its numbers into a name and
 * hands it to cached(), which checks the ranges, grows the nested vectors as needed and asks
 * source_ while the slot is still null. Greyscale images are derived from the colour part that
 * getParts() keeps, so no grey symbol is looked up. The transition pictures take a separate path:
 * fade_sorce is drawn from outside, setFadeBmp() cuts tiles from it, getFadeBmp() hands them out
 * and releaseFadePictures() drops the pixels afterwards.
 */
#include "app/BitmapDataMaster.h"

#include <utility>

#include "app/Main.h"
#include "app/Sutility.h"
#include "platform/library/Library.h"
#include "platform/storage/Value.h"

namespace {

// A transition snapshot, opaque white, its pixels made when first drawn into or shown (a screen
// that never takes the second snapshot never pays for it).
// The maker is kept: releaseFadePictures() turns it back to white without pixels.
std::shared_ptr<platform::BitmapData> white(int width, int height) {
    auto bitmap = platform::BitmapData::deferred(width, height, true, [](std::vector<std::uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    });
    bitmap->keepMaker();
    return bitmap;
}

std::shared_ptr<platform::BitmapData> whiteSnapshot() {
    return white(BitmapDataMaster::kSnapshotWidth, BitmapDataMaster::kSnapshotHeight);
}

// Holds the library weakly, so the store does not keep it alive. Once the library is gone, a name
// not yet cached gives null, while bitmaps already cached remain available.
BitmapDataMaster::Source fromLibrary(std::weak_ptr<platform::Library> library) {
    return [library](const std::string& name) -> BitmapDataMaster::BitmapRef {
        auto lib = library.lock();
        return lib ? lib->bitmap(name) : nullptr;
    };
}

// Each number is appended behind an underscore: "parts" with {3, 2, 14} gives "parts_3_2_14". The
// result must match the library's symbol name exactly.
std::string join(const std::string& word, std::initializer_list<int> numbers) {
    std::string name = word;
    for (int n : numbers) name += "_" + std::to_string(n);
    return name;
}

bool inRange(int v, int size) {
    return v >= 0 && v < size;
}

}  // namespace

BitmapDataMaster::BitmapDataMaster(Main* main)
    : BitmapDataMaster(fromLibrary(main ? std::weak_ptr<platform::Library>(main->library)
                                        : std::weak_ptr<platform::Library>())) {}

BitmapDataMaster::BitmapDataMaster(std::shared_ptr<platform::Library> library)
    : BitmapDataMaster(fromLibrary(library)) {}

// The outer vectors get their full size here because cached() takes its upper limit from
// store.size(): rooms_ accepts 0 to 14. The inner levels stay empty until a request reaches them.
BitmapDataMaster::BitmapDataMaster(Source source)
    : fade_sorce(whiteSnapshot()),
      fade_sorce2(whiteSnapshot()),
      source_(std::move(source)),
      parts_(kWorlds),
      grayParts_(kWorlds),
      views_(kWorlds),
      boxes_(kWorlds),
      stars_(kSmall),
      padlocks_(kSmall),
      keys_(kSmall),
      rooms_(kRooms) {}

BitmapDataMaster::BitmapRef BitmapDataMaster::lookUp(const std::string& name) const {
    return source_ ? source_(name) : nullptr;
}

BitmapDataMaster::BitmapRef BitmapDataMaster::cached(Store& store, int stages, int slots, int world,
                                                     int stage, int slot, const std::string& name) {
    // The range test has to come before the resizes and the indexing below, which trust the three
    // numbers. A rejected request leaves the store untouched and never reaches source_.
    if (!inRange(world, static_cast<int>(store.size())) || !inRange(stage, stages) || !inRange(slot, slots))
        return nullptr;
    World& w = store[static_cast<std::size_t>(world)];
    if (w.empty()) w.resize(static_cast<std::size_t>(stages));
    Stage& s = w[static_cast<std::size_t>(stage)];
    if (s.empty()) s.resize(static_cast<std::size_t>(slots));
    BitmapRef& entry = s[static_cast<std::size_t>(slot)];
    if (!entry) entry = lookUp(name);
    return entry;
}

BitmapDataMaster::BitmapRef BitmapDataMaster::cached(std::vector<BitmapRef>& store, int slot,
                                                     const std::string& name) {
    if (!inRange(slot, static_cast<int>(store.size()))) return nullptr;
    BitmapRef& entry = store[static_cast<std::size_t>(slot)];
    if (!entry) entry = lookUp(name);
    return entry;
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getParts(int world, int stage, int part) {
    return cached(parts_, kStages, kParts, world, stage, part, join("parts", {world, stage, part}));
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getGrayParts(int world, int stage, int part) {
    // This method fills its own store instead of going through cached(), so it repeats the range
    // test before indexing grayParts_.
    if (!inRange(world, kWorlds) || !inRange(stage, kStages) || !inRange(part, kParts)) return nullptr;
    World& w = grayParts_[static_cast<std::size_t>(world)];
    if (w.empty()) w.resize(kStages);
    Stage& s = w[static_cast<std::size_t>(stage)];
    if (s.empty()) s.resize(kParts);
    BitmapRef& entry = s[static_cast<std::size_t>(part)];
    if (!entry) {
        // The filter runs once per part, on the cached colour image. Without a colour image the
        // entry stays null, so a later request tries again.
        if (auto colour = getParts(world, stage, part)) entry = Sutility::grayscale_filter(*colour);
    }
    return entry;
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getHirakuAnimBmp(int world, int stage, int n) {
    return cached(views_, kViewStages, kViewKinds, world, stage, n, join("view", {world, stage, n}));
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getHako(int world, int stage, int n) {
    return cached(boxes_, kViewStages, kViewKinds, world, stage, n, join("hako", {world, stage, n}));
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getNanidoStar(int n) {
    return cached(stars_, n, join("star", {n}));
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getZyoMae(int n) {
    return cached(padlocks_, n, join("zyomae", {n}));
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getKagi(int n) {
    return cached(keys_, n, join("kagi", {n}));
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getHaikeiBmp(int world) {
    return cached(rooms_, world, join("haikei", {world}));
}

void BitmapDataMaster::setFadeBmp(int i, const platform::Rectangle& rect, platform::Point point) {
    if (!inRange(i, kTiles)) return;
    BitmapRef& tile = fade_bmp_List[static_cast<std::size_t>(i)];
    if (!tile) {
        // The size counts only when the tile is made. A rect that converts to a width or height of
        // zero or less makes no tile, and getFadeBmp() keeps returning null for it.
        const int w = platform::Value::doubleToInt(rect.width), h = platform::Value::doubleToInt(rect.height);
        if (w <= 0 || h <= 0) return;
        tile = white(w, h);
    }
    // Tiles are cut from fade_sorce alone, so that snapshot must be drawn before this call.
    tile->copyPixels(*fade_sorce, rect, point);
}

void BitmapDataMaster::releaseFadePictures() {
    // Only pixels are given up: the bitmap objects stay in place, so references held elsewhere
    // remain valid. The null test covers snapshots replaced through the public fields, and below
    // it covers tiles never cut.
    for (const auto& b : {fade_sorce, fade_sorce2})
        if (b) b->revertToMaker();
    for (const auto& tile : fade_bmp_List)
        if (tile) tile->revertToMaker();
}

BitmapDataMaster::BitmapRef BitmapDataMaster::getFadeBmp(int i) const {
    return inRange(i, kTiles) ? fade_bmp_List[static_cast<std::size_t>(i)] : nullptr;
}
