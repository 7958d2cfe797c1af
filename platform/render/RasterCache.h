#pragma once
#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"
#include "platform/render/IntRect.h"
#include "platform/render/RasterImage.h"
#include "platform/render/RunCache.h"

namespace platform {

class RenderPool;

// Rasterised copies of content that is costly to draw or cannot be drawn from several threads
// (vector drawings, texts, transformed bitmaps), and colour-transformed copies of bitmaps. Rasters
// are made in device pixels for one linear part of the transform and a position within the pixel
// grid (to a subpixel step), then drawn at whole-pixel offsets, so moved content reuses them. Rasters are
// whole (usable anywhere) unless that would be huge, then limited to the target and a margin. Entries not
// used for a while, or whose source object is gone, are dropped; a byte budget bounds the total, and
// past part of it stale entries go first. A large drawing whose scale moves on keeps the rasters of
// its new scale, not those it left. Called on
// the main thread only; content that may be painted on any thread is painted on the band threads, all
// of a render's new rasters at once (paintPending), large ones in strips, on `pool`.
//
// Large drawings whose scale, turn or position changes are drawn from a raster standing in (one at a
// nearby scale or turn, resampled in the bands) while their exact raster is painted a few strips per render,
// on the band threads with the render's own new rasters, to replace the stand-in once done (settled content
// looks as if drawn from scratch). What a render shows depends only on the renders before it, never on
// the threads' speed. Each runtime owns one (Runtime::rasterCache()); a tool drawing without a runtime
// makes its own.
class RasterCache {
  public:
    explicit RasterCache(RenderPool& pool) : workers_(pool) {}
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    // What a raster shows: `identity` with `guard` (the owning object, so that a reused address is
    // never mistaken for the old content) and one extra number that changes the picture. Positions
    // are kept to 1 / subpixelSteps of a pixel.
    struct Source {
        const void* identity = nullptr;
        std::weak_ptr<const void> guard;
        double extra = 0;
        int subpixelSteps = 4;
        // `paint` may run on any thread, several calls at once (each into its own strip of the
        // raster): the raster is painted by paintPending, which must run before it is drawn.
        bool anyThread = false;
        // Drawing the content directly costs little more than copying its raster (a bitmap neither
        // turned nor much shrunk): still copies of it are made only within a small budget.
        bool cheap = false;
        // Large content (a zoomed house) may be drawn from a raster on a coarse grid while it
        // moves, or from one at a nearby scale while its scale changes (Placed::resample).
        bool standIns = false;
    };
    struct Placed {
        std::shared_ptr<const RasterImage> image;  // null: nothing visible, or declined
        int x = 0, y = 0;                          // device position of the image's top-left pixel
        bool declined = false;                     // not made: draw the content directly
        // Declined for lack of budget: draw it with its translation on this subpixel grid, where
        // its raster would have been (so that it looks the same either way).
        int gridSteps = 0;
        // A stand-in: draw `image` resampled through toDevice (its pixels to device pixels).
        bool resample = false;
        Matrix toDevice{};
    };
    // The content drawn by `paint` (in local coordinates, through cr's current matrix) with local
    // extent `bounds`, placed by `m` into device space, colour-transformed. With onlyWhenStable a
    // raster is made only for content asked for in one of the last few renders: at the same place
    // (still content, on the source's subpixel grid), or with the same linear transform (moving
    // content, on a half-pixel grid, so that two rasters per axis serve every position). Content
    // whose scale, rotation or picture changes is declined, to be drawn directly.
    Placed raster(const Source& source, const Rectangle& bounds, const Matrix& m, const ColorTransform& ct,
                  const IntRect& target, const std::function<void(cairo_t*)>& paint,
                  bool onlyWhenStable = false);

    // Still, opaque content of flat colours (a backdrop) as runs of equal pixels rather than a raster
    // (RunCache::picture): null when it cannot be (then drawn as other content). Released, aged and
    // cleared with the rasters.
    RunCache::Placed runs(const Source& source, const Rectangle& bounds, const Matrix& m,
                          const IntRect& target, const std::function<void(cairo_t*)>& paint) {
        return runs_.picture(source.identity, source.guard,
                             source.subpixelSteps > 0 ? source.subpixelSteps : 4, bounds, m, target, paint);
    }

    // Paints the rasters made since the last call whose content may be painted on any thread, on
    // the band threads, and some strips of those painted over several renders. The images raster()
    // handed out are blank until then.
    void paintPending();
    // While on, paintPending paints nothing: paintAlongside paints the render's new rasters and its
    // share of those painted over several renders in the same parallel loop as the render's bands
    // (a band drawing a new raster waits for its strips; none reads the others), so that they take
    // the threads' idle time. New rasters left unpainted are painted by the next call into the cache.
    void setPaintAlongside(bool on) { alongside_ = on; }
    // Runs body(i) for i in [0, count) (a render's bands) on the band threads together with the
    // strips paintPending left for it, then takes in the rasters finished.
    void paintAlongside(int count, const std::function<void(int)>& body);
    // Finishes the rasters painted over several renders now (a picture that is kept, a screenshot,
    // shows settled content exactly).
    void finishBackground();
    // While preparing, raster() makes nothing and hands out nothing: the exact rasters of large
    // drawings it is asked for (as a render would ask for them) are painted over the next renders,
    // unless kept already, and kept unused for a while, so that a render showing that content soon
    // (a motion known ahead: its first and last frames) finds them made.
    void setPreparing(bool preparing) { preparing_ = preparing; }
    // While exact, large drawings are drawn from their exact rasters, made now where missing, never
    // from stand-ins (a picture that is kept: a screenshot shows what the content looks like at rest,
    // whatever the renders before it were).
    void setExact(bool exact) { exact_ = exact; }
    // Rasters being painted over several renders.
    std::size_t backgroundJobs() const { return jobs_.size(); }

    // A premultiplied copy of the bitmap's pixels through the colour transform (none: the copy the
    // renderer draws, which bytes() leaves out; a bitmap held as drawn gives its own drawn form, with
    // no copy). Copies not drawn for a while go, like rasters; so do those of a bitmap given as
    // `owner` once it is gone or its pixels change (a transition's tiles let go of theirs when it
    // ends), and with them the rasters made from them.
    std::shared_ptr<const RasterImage> colorTransformed(const BitmapData& bitmap, const ColorTransform& ct,
                                                        std::weak_ptr<const BitmapData> owner = {});

    // Drops at once every raster of `identity` (and those being painted for it), and every copy of
    // the bitmap `bitmapId` with the rasters made from them: content hidden for good (a scene's
    // pictures once its leave has begun) need not wait to age out while the next scene is made.
    // Content shown again is rasterised again.
    void release(const void* identity);
    void releaseBitmap(std::uint64_t bitmapId);

    // Ages the entries (called once per rendered picture) and drops stale ones.
    void endFrame();
    void clear();
    std::size_t bytes() const { return bytes_ + runs_.bytes(); }
    void setByteBudget(std::size_t bytes) { budget_ = bytes; }
    // Rasters of animated drawings and texts (not shown on consecutive renders) are kept a while
    // even when not reused at once, so that an animation that repeats finds them again, as long as
    // they hold at most this many bytes: beyond that, new ones go soon unless reused.
    void setAnimationBudget(std::size_t bytes) { animBudget_ = bytes; }
    // While false, new rasters count as one-off (a snapshot into a bitmap): they take nothing from
    // the animation budget and go soon unless asked for again.
    void setKeepNewRasters(bool keep) { keepNew_ = keep; }
    std::size_t animationBytes() const { return poolBytes_[int(Pool::Animated)]; }
    // Counts of hits and misses since the last clear (for tests and benchmarks).
    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }

  private:
    // What an entry's bytes count against: nothing but the byte budget, the animation budget, or
    // the small budgets of copies of moving bitmaps and of still ones cheap to draw directly.
    // Short-lived entries (coarse-grid rasters of large moving content) go soon after their last use.
    // Prepared: painted ahead for a render to come, not used yet.
    enum class Pool : std::uint8_t { Ordinary, Animated, Moving, CheapStill, ShortLived, Prepared };
    struct Key {
        const void* identity;
        double extra, a, b, c, d;
        int grid;  // subpixel steps per pixel
        int subX, subY;
        ColorTransform ct;
        IntRect window;  // device pixels of a raster limited to its target (empty: whole)
        int x, y;        // whole-pixel origin, for limited rasters only
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::weak_ptr<const void> guard;
        std::shared_ptr<const RasterImage> image;
        int offsetX, offsetY;  // image position relative to the whole-pixel origin
        std::uint64_t created, lastUse;
        Pool pool = Pool::Ordinary;
    };
    using RasterMap = std::unordered_map<Key, Entry, KeyHash>;
    struct BitmapKey {
        std::uint64_t id;
        ColorTransform ct;
        bool operator==(const BitmapKey&) const = default;
    };
    struct BitmapKeyHash {
        std::size_t operator()(const BitmapKey& k) const;
    };
    struct BitmapEntry {
        std::uint64_t version;  // of the bitmap's pixels: a copy of older ones is replaced
        std::shared_ptr<const RasterImage> image;
        std::uint64_t lastUse;
        std::weak_ptr<const BitmapData> owner;  // empty when not given
        bool owned = false;
        // The bitmap it copies is gone or its pixels changed: the copy can serve no render again.
        bool outdated() const;
    };
    static std::size_t budgetBytes(const BitmapKey& key, const BitmapEntry& entry);

    struct Request {
        const Source& source;
        const Rectangle& bounds;
        const Matrix& m;
        const ColorTransform& ct;
        const IntRect& target;
        const std::function<void(cairo_t*)>& paint;
    };
    // One strip of a raster being painted, and what it holds once painted.
    struct Strip {
        int y0 = 0, y1 = 0;
        bool ink = false, opaque = false;
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        std::string failure;
    };
    // A raster to paint: in this render (pending_), or over several (jobs_; stored once done).
    struct Pending {
        std::shared_ptr<RasterImage> canvas;
        std::function<void(cairo_t*)> paint;
        cairo_matrix_t matrix;
        ColorTransform ct;
        Key key;
        std::shared_ptr<const void> keepAlive;  // the source, while painted
        std::shared_ptr<RasterImage> trimmed;
        int trimX = 0, trimY = 0;
        bool trim = false;
        std::vector<Strip> strips;
        std::size_t painted = 0;  // strips [0, painted) are done
        // For jobs: the entry it becomes.
        std::weak_ptr<const void> guard;
        int offX = 0, offY = 0;
        Pool pool = Pool::Ordinary;
    };
    static void paintStrip(Pending& job, Strip& strip);
    struct Item {
        Pending* job;
        std::size_t strip;
    };
    // Strips of the rasters painted over several renders, up to `pixels` (all when negative), first
    // made first.
    std::vector<Item> backgroundStrips(double pixels);
    // The strips of `now` still to paint, largest rasters first.
    static std::vector<Item> unpaintedStrips(std::vector<Pending>& now);
    // Paints the new rasters paintPending left for paintAlongside when it did not come.
    void paintLeftAlongside();
    // Notes the strips painted, trims the finished rasters and stores the finished jobs' entries.
    void takeIn(std::vector<Pending>& now, const std::vector<Item>& items);
    static void trim(Pending& job);
    // Paints all strips of `now` and up to `pixels` pixels of strips of jobs_ (all of them when
    // negative) in one parallel loop, then takes in the finished jobs.
    void paintStrips(std::vector<Pending>& now, double pixels);
    // Always: made when missing; IfExists: only found; IfSeen / IfStill: made when asked for at
    // the same place lately (IfSeen within the cheap copies' budget); IfLinearSeen / IfMovingKept:
    // made when asked for with the same linear transform lately (IfLinearSeen within the moving
    // copies' budget).
    enum class Make { Always, IfExists, IfSeen, IfStill, IfLinearSeen, IfMovingKept };
    // Where a raster of the request through `m` lies: its key, whole-pixel origin and subpixel
    // remainder, and the device pixels it holds (whole, or limited to `reach` when given, else to
    // the target and a margin when huge).
    struct Spot {
        Key key;
        double ix = 0, iy = 0, fx = 0, fy = 0;
        IntRect visible;
        bool ok = false;
    };
    Spot spotFor(const Request& request, const Matrix& m, int steps, const IntRect* reach) const;
    // `whole` (a spot for all of the content) limited to the target and a margin when it is much larger.
    Spot limitedToTarget(const Request& request, const Matrix& m, int steps, const Spot& whole) const;
    Placed onGrid(const Request& request, int steps, Make make);
    Placed onSpot(const Request& request, const Spot& spot, Make make);
    Placed makeNow(const Request& request, const Spot& spot, Pool pool);
    // Large drawings: the exact raster, else a stand-in while the exact one is painted in the background.
    Placed largeDrawing(const Request& request, int steps);
    // The transform the source had in the previous render nearest to m; false when not drawn then.
    bool previousTransform(const Request& request, Matrix& prev);
    // A raster for content changing its scale: at the transform it is heading for, holding what shows
    // now and then (false when the change is no uniform scaling).
    bool aheadOf(const Request& request, const Matrix& prev, Matrix& base, IntRect& reach) const;
    void paintLater(const Request& request, const Spot& spot, Pool pool);
    // A raster of the same content at a nearby scale covering what shows, as a stand-in.
    Placed nearby(const Request& request);
    // The exact raster a render would find for the request, painted later (see setPreparing).
    void prepare(const Request& request, int steps);
    // Entries painted ahead that no render has used yet.
    static bool unusedPrepared(const Entry& e) { return e.pool == Pool::Prepared && e.lastUse == e.created; }
    // Whether the key was asked for in one of the last few renders (not this one); notes it.
    bool seenBefore(const Key& key);

    Pool poolFor(Make make, const Source& source, std::size_t bytes) const;
    void store(const Key& key, Entry entry, Pool pool);
    void dropOtherScales(const Key& key);
    RasterMap::iterator drop(RasterMap::iterator it);
    void resize(Entry& e, std::size_t before, std::size_t after);

    RenderPool& workers_;
    RunCache runs_{workers_};
    RasterMap rasters_;
    std::unordered_map<const void*, std::vector<Key>> bySource_;  // the keys of each identity
    // Render in which each key (by its hash) was last asked for.
    std::unordered_map<std::size_t, std::uint64_t> sightings_;
    std::unordered_map<BitmapKey, BitmapEntry, BitmapKeyHash> bitmaps_;
    std::vector<Pending> pending_;
    // Rasters painted over several renders, first made first; one per source at most.
    std::vector<Pending> jobs_;
    Pending* jobFor(const Source& source);
    // Moves the job into this render's pending rasters and stores its entry (drawn from this render).
    void finishNow(Pending& job);
    struct Shown {
        std::uint64_t frame;
        Matrix m;
    };
    // Transforms each large drawing was drawn through in the last two renders.
    std::unordered_map<const void*, std::vector<Shown>> shown_;
    // Whether the large drawing was drawn in this render.
    bool shownNow(const void* identity) const;
    // Whether the large drawing was drawn in this render, through none of the scale of `key`.
    bool shownNowAtOtherScale(const Key& key) const;
    std::uint64_t frame_ = 1;
    std::size_t bytes_ = 0;
    // About five screenfuls at 1080 x 1920: what a scene and the one it hands over to show at once
    // (backdrops are kept as runs, not counted here).
    std::size_t budget_ = std::size_t(40) << 20;
    std::size_t animBudget_ = std::size_t(24) << 20;
    std::array<std::size_t, 6> poolBytes_{};
    bool keepNew_ = true;
    bool exact_ = false;
    bool preparing_ = false;
    bool alongside_ = false;
    double alongsidePixels_ = 0;         // left by paintPending for paintAlongside
    std::vector<Pending> alongsideNow_;  // the same
    double madePixels_ = 0;              // new raster pixels in this render
    std::uint64_t hits_ = 0, misses_ = 0;
};

}  // namespace platform
