#include "platform/render/RasterCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/RenderPool.h"

namespace platform {

namespace {

// Frames an unused entry survives.
constexpr std::uint64_t kKeepFrames = 120;
// Colour-transformed bitmap copies and rasters never reused go sooner: animated content makes new
// ones every render.
constexpr std::uint64_t kKeepBitmapFrames = 8;
// Rasters of this many bytes that are never reused go after this many frames.
constexpr std::size_t kLargeRasterBytes = std::size_t(1) << 20;
constexpr std::uint64_t kKeepLargeFrames = 2;
// Rasters of animated content within the animation budget wait this long for a repeating
// animation to come back to them.
constexpr std::uint64_t kLoopFrames = 120;
// Rasters up to this many pixels (or one and a half times the target) are made whole.
constexpr double kWholeRasterPixels = 4.0 * 1024 * 1024;
constexpr int kClipMargin = 128;
// Bytes of copies of moving bitmaps, and of still ones that are cheap to draw directly (neither
// turned nor shrunk a lot): drawing them in the bands costs little more than copying them, so many
// large ones (a transition's tiles) are not worth their memory.
constexpr std::size_t kMovingBudget = std::size_t(4) << 20;
constexpr std::size_t kCheapStillBudget = std::size_t(16) << 20;
// Content showing more pixels than this is large (see raster()); a raster at a scale within this
// factor of the wanted one stands in while the scale changes.
constexpr double kLargePixels = 512.0 * 1024;
constexpr double kStandInScale = 1.25;
// New raster pixels a render makes before content (of more than kMediumPixels: small things, such
// as buttons popping up, stay exact) with a raster at a nearby scale is drawn from it.
constexpr double kMediumPixels = 64.0 * 1024;
constexpr double kFramePixels = 1024.0 * 1024;
// Subpixel grid for moving content (see raster()).
constexpr int kMovingSubpixelSteps = 2;
// Content asked for again within this many renders counts as still.
constexpr std::uint64_t kStableFrames = 3;
// Rasters larger than this are painted in strips of kStripRows rows, on several threads.
constexpr double kStripPixels = 512.0 * 1024;
constexpr int kStripRows = 256;

std::uint64_t bits(double v) {
    v += 0.0;  // -0 and +0 compare equal, so they must hash alike
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
void mix(std::size_t& h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
}
void mixDouble(std::size_t& h, double v) {
    mix(h, bits(v));
}
void mixTransform(std::size_t& h, const ColorTransform& ct) {
    if (ct.isIdentity()) return;
    for (double v : {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier,
                     ct.redOffset, ct.greenOffset, ct.blueOffset, ct.alphaOffset})
        mixDouble(h, v);
}

std::size_t byteSize(const std::shared_ptr<const RasterImage>& image) {
    return image ? image->byteSize() : 0;
}

bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

std::size_t RasterCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = reinterpret_cast<std::uintptr_t>(k.identity);
    for (double v : {k.extra, k.a, k.b, k.c, k.d}) mixDouble(h, v);
    mix(h, (std::uint64_t(k.grid) << 32) | (std::uint64_t(k.subX) << 16) | std::uint64_t(k.subY));
    mixTransform(h, k.ct);
    if (k.x != 0 || k.y != 0) mix(h, (std::uint64_t(std::uint32_t(k.x)) << 32) | std::uint32_t(k.y));
    if (!k.window.empty()) {
        mix(h, (std::uint64_t(std::uint32_t(k.window.x0)) << 32) | std::uint32_t(k.window.y0));
        mix(h, (std::uint64_t(std::uint32_t(k.window.x1)) << 32) | std::uint32_t(k.window.y1));
    }
    return h ^ (h >> 29);
}

// Plain copies are the bitmaps' own drawing form, not extra copies: the byte budget leaves them
// out (they go when not drawn for a while).
std::size_t RasterCache::budgetBytes(const BitmapKey& key, const BitmapEntry& entry) {
    return key.ct.isIdentity() ? 0 : byteSize(entry.image);
}

std::size_t RasterCache::BitmapKeyHash::operator()(const BitmapKey& k) const {
    std::size_t h = k.id;
    mixTransform(h, k.ct);
    return h ^ (h >> 29);
}

RasterCache::Placed RasterCache::raster(const Source& source, const Rectangle& bounds, const Matrix& m,
                                        const ColorTransform& ct, const IntRect& target,
                                        const std::function<void(cairo_t*)>& paint, bool onlyWhenStable) {
    if (bounds.isEmpty() || target.empty()) return {};
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v)) return {};
    if (std::fabs(m.determinant()) < 1e-12) return {};
    if (std::fabs(m.tx) > 1e8 || std::fabs(m.ty) > 1e8) return {};
    Request request{source, bounds, m, ct, target, paint};
    int steps = source.subpixelSteps > 0 ? source.subpixelSteps : 4;
    // Snapshots are drawn exactly.
    if (!onlyWhenStable && source.standIns && keepNew_) {
        Rectangle shown = m.transformRect(bounds).intersection(
            {double(target.x0), double(target.y0), double(target.width()), double(target.height())});
        double area = shown.width * shown.height;
        if (area <= kLargePixels && area > kMediumPixels && madePixels_ > kFramePixels) {
            // This render has made enough new rasters already (a zoom of much content): what has a
            // raster at a nearby scale is drawn from it.
            Placed exact = onGrid(request, steps, Make::IfExists);
            if (!exact.declined) return exact;
            Placed standIn = nearby(request);
            if (standIn.image) return standIn;
        } else if (shown.width * shown.height > kLargePixels) {
            // Large content costs much to rasterise. While it moves at a steady scale, a few rasters
            // on a coarse grid serve every position; while its scale changes, a raster at a nearby
            // scale is drawn resampled. Once it holds still it gets a raster of its own.
            Placed exact = onGrid(request, steps, Make::IfExists);
            if (!exact.declined) return exact;
            Placed still = onGrid(request, steps, Make::IfStill);
            if (!still.declined) return still;
            Placed moving = onGrid(request, kMovingSubpixelSteps, Make::IfMovingKept);
            if (!moving.declined) return moving;
            Placed standIn = nearby(request);
            if (standIn.image) return standIn;
        }
    }
    if (!onlyWhenStable) return onGrid(request, steps, Make::Always);
    // Still content: its own position on the fine grid.
    Placed still = onGrid(request, steps, Make::IfSeen);
    if (!still.declined || still.gridSteps > 0) return still;
    // Moving content whose scale and rotation stay: a coarse grid, so that a few rasters serve
    // every position it passes.
    return onGrid(request, kMovingSubpixelSteps, Make::IfLinearSeen);
}

bool RasterCache::seenBefore(const Key& key) {
    auto [it, inserted] = sightings_.try_emplace(KeyHash{}(key), frame_);
    bool before = !inserted && it->second != frame_ && it->second + kStableFrames >= frame_;
    it->second = frame_;
    return before;
}

RasterCache::Placed RasterCache::onGrid(const Request& rq, int steps, Make make) {
    const Matrix& m = rq.m;
    // Whole-pixel origin and the remainder of the translation on the subpixel grid.
    double qx = std::round(m.tx * steps) / steps, qy = std::round(m.ty * steps) / steps;
    double ix = std::floor(qx), iy = std::floor(qy);
    double fx = qx - ix, fy = qy - iy;
    Matrix local{m.a, m.b, m.c, m.d, fx, fy};
    Rectangle r = local.transformRect(rq.bounds);
    if (r.isEmpty() || std::fabs(r.x) > 1e8 || std::fabs(r.y) > 1e8 || r.width > 1e8 || r.height > 1e8)
        return {};
    // One pixel of margin for antialiasing.
    double ox = std::floor(r.x) - 1, oy = std::floor(r.y) - 1;
    double ex = std::ceil(r.right()) + 1, ey = std::ceil(r.bottom()) + 1;
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    IntRect whole{clampInt(ix + ox), clampInt(iy + oy), clampInt(ix + ex), clampInt(iy + ey)};
    if (!whole.intersects(rq.target)) return {};
    // The whole raster, usable at any position, unless it would be huge (content zoomed far past
    // the picture): then only what the target shows, plus a margin.
    double wholeArea = double(whole.width()) * whole.height();
    double targetArea = double(rq.target.width()) * rq.target.height();
    IntRect visible = whole;
    if (wholeArea > std::max(1.5 * targetArea, kWholeRasterPixels)) {
        // A snapshot's raster serves that snapshot only: no margin for later moves.
        int margin = keepNew_ ? kClipMargin : 0;
        IntRect reach{rq.target.x0 - margin, rq.target.y0 - margin, rq.target.x1 + margin,
                      rq.target.y1 + margin};
        visible = whole.intersect(reach);
    }
    bool clipped = !(visible == whole);

    Key key{rq.source.identity,
            rq.source.extra,
            m.a,
            m.b,
            m.c,
            m.d,
            steps,
            int(std::lround(fx * steps)),
            int(std::lround(fy * steps)),
            rq.ct,
            clipped ? visible : IntRect{},
            clipped ? int(ix) : 0,
            clipped ? int(iy) : 0};
    auto it = rasters_.find(key);
    if (it != rasters_.end() && sameOwner(it->second.guard, rq.source.guard)) {
        ++hits_;
        Entry& e = it->second;
        if (e.pool == Pool::Animated && e.lastUse + 1 == frame_) {  // shown on and on: still content
            poolBytes_[int(Pool::Animated)] -= byteSize(e.image);
            e.pool = Pool::Ordinary;
        }
        e.lastUse = frame_;
        return {e.image, int(ix) + e.offsetX, int(iy) + e.offsetY};
    }
    std::size_t canvasBytes = std::size_t(visible.width()) * visible.height() * 4;
    if (make == Make::IfExists) return {nullptr, 0, 0, true};
    if (make == Make::IfStill) {
        // Still: asked for at this very place lately (whole pixels included).
        Key place = key;
        place.window = {};
        place.x = int(ix);
        place.y = int(iy);
        if (!seenBefore(place)) return {nullptr, 0, 0, true};
    }
    if (make == Make::IfSeen) {
        if (!seenBefore(key)) return {nullptr, 0, 0, true};
        if (rq.source.cheap && poolBytes_[int(Pool::CheapStill)] + canvasBytes > kCheapStillBudget)
            return {nullptr, 0, 0, true, steps};
    }
    if (make == Make::IfLinearSeen || make == Make::IfMovingKept) {
        Key linear = key;
        linear.grid = 0;
        linear.subX = linear.subY = 0;
        linear.window = {};
        linear.x = linear.y = 0;
        if (!seenBefore(linear)) return {nullptr, 0, 0, true};
        if (make == Make::IfLinearSeen && poolBytes_[int(Pool::Moving)] + canvasBytes > kMovingBudget)
            return {nullptr, 0, 0, true, steps};
    }
    ++misses_;
    madePixels_ += double(visible.width()) * visible.height();

    int offX = visible.x0 - int(ix), offY = visible.y0 - int(iy);
    if (rq.source.anyThread) {
        // Painted with the render's other new rasters on the band threads (paintPending).
        auto canvas = std::make_shared<RasterImage>(visible.width(), visible.height());
        if (it != rasters_.end()) drop(it);
        store(key, Entry{rq.source.guard, canvas, offX, offY, frame_, frame_},
              poolFor(make, rq.source, canvasBytes));
        pending_.push_back(Pending{canvas, rq.paint, cairo_matrix_t{m.a, m.b, m.c, m.d, fx - offX, fy - offY},
                                   rq.ct, key, rq.source.guard.lock(), nullptr, 0, 0, false});
        return {canvas, int(ix) + offX, int(iy) + offY};
    }
    RasterImage canvas(visible.width(), visible.height());
    cairo_surface_t* surface = canvas.wrap();
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, fx - offX, fy - offY};
    cairo_set_matrix(cr, &cm);
    try {
        rq.paint(cr);
    } catch (const std::exception& e) {
        log(std::string("render: drawing failed: ") + e.what());
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    canvas.applyColorTransform(rq.ct);
    // Only the part that shows is kept: texts and drawings leave much of their box empty.
    int trimX, trimY;
    std::shared_ptr<const RasterImage> image = canvas.trimmed(trimX, trimY);
    offX += trimX;
    offY += trimY;

    if (it != rasters_.end()) drop(it);
    store(key, Entry{rq.source.guard, image, offX, offY, frame_, frame_},
          poolFor(make, rq.source, byteSize(image)));
    return {image, int(ix) + offX, int(iy) + offY};
}

RasterCache::Placed RasterCache::nearby(const Request& rq) {
    auto list = bySource_.find(rq.source.identity);
    if (list == bySource_.end()) return {};
    const Matrix& m = rq.m;
    Rectangle need = m.transformRect(rq.bounds).intersection(
        {double(rq.target.x0), double(rq.target.y0), double(rq.target.width()), double(rq.target.height())});
    Entry* best = nullptr;
    const Key* bestKey = nullptr;
    double bestGap = 0;
    for (const Key& k : list->second) {
        if (k.extra != rq.source.extra || !(k.ct == rq.ct)) continue;
        auto it = rasters_.find(k);
        if (it == rasters_.end() || !it->second.image || !sameOwner(it->second.guard, rq.source.guard))
            continue;
        // The change from that raster's linear transform to this one: a uniform scale near 1.
        Matrix change = Matrix{k.a, k.b, k.c, k.d, 0, 0}.inverted().then(Matrix{m.a, m.b, m.c, m.d, 0, 0});
        double sc = std::sqrt(std::fabs(change.determinant()));
        if (!(sc > 0) || std::fabs(change.a - sc) > 0.01 * sc || std::fabs(change.d - sc) > 0.01 * sc ||
            std::fabs(change.b) > 0.01 * sc || std::fabs(change.c) > 0.01 * sc)
            continue;
        double gap = std::fabs(std::log(sc));
        if (gap > std::log(kStandInScale) || (best && gap >= bestGap)) continue;
        best = &it->second;
        bestKey = &k;
        bestGap = gap;
    }
    if (!best) return {};
    // Its pixels to the device: back to the content's coordinates, then through this transform.
    double fx = bestKey->grid > 0 ? double(bestKey->subX) / bestKey->grid : 0;
    double fy = bestKey->grid > 0 ? double(bestKey->subY) / bestKey->grid : 0;
    Matrix toPixels{bestKey->a, bestKey->b, bestKey->c, bestKey->d, fx - best->offsetX, fy - best->offsetY};
    Matrix toDevice = toPixels.inverted().then(m);
    if (!bestKey->window.empty()) {
        // A raster limited to what its target showed must cover what shows now (outside its
        // picture, a whole raster holds only transparent content, nothing missing).
        const IntRect& w = bestKey->window;
        Rectangle covers = toDevice.transformRect({double(w.x0 - bestKey->x - best->offsetX),
                                                   double(w.y0 - bestKey->y - best->offsetY),
                                                   double(w.width()), double(w.height())});
        if (need.x < covers.x - 1 || need.y < covers.y - 1 || need.right() > covers.right() + 1 ||
            need.bottom() > covers.bottom() + 1)
            return {};
    }
    ++hits_;
    best->lastUse = frame_;
    Placed p{best->image, 0, 0, false};
    p.resample = true;
    p.toDevice = toDevice;
    return p;
}

RasterCache::Pool RasterCache::poolFor(Make make, const Source& source, std::size_t bytes) const {
    switch (make) {
        case Make::IfExists:
        case Make::IfStill:
            return Pool::Ordinary;
        case Make::IfMovingKept:
            return Pool::ShortLived;
        case Make::IfLinearSeen:
            return Pool::Moving;
        case Make::IfSeen:
            return source.cheap ? Pool::CheapStill : Pool::Ordinary;
        case Make::Always:
            // Content that may be animated is kept for a while within the animation budget (beyond
            // it, soon dropped unless reused). Snapshots take nothing from it.
            return keepNew_ && poolBytes_[int(Pool::Animated)] + bytes <= animBudget_ ? Pool::Animated
                                                                                      : Pool::Ordinary;
    }
    return Pool::Ordinary;
}

void RasterCache::store(const Key& key, Entry entry, Pool pool) {
    entry.pool = pool;
    resize(entry, 0, byteSize(entry.image));
    rasters_.emplace(key, std::move(entry));
    bySource_[key.identity].push_back(key);
}

void RasterCache::resize(Entry& e, std::size_t before, std::size_t after) {
    bytes_ = bytes_ - before + after;
    poolBytes_[int(e.pool)] = poolBytes_[int(e.pool)] - before + after;
}

RasterCache::RasterMap::iterator RasterCache::drop(RasterMap::iterator it) {
    Entry& e = it->second;
    resize(e, byteSize(e.image), 0);
    auto list = bySource_.find(it->first.identity);
    if (list != bySource_.end()) {
        std::erase(list->second, it->first);
        if (list->second.empty()) bySource_.erase(list);
    }
    return rasters_.erase(it);
}

void RasterCache::paintPending() {
    if (pending_.empty()) return;
    std::vector<Pending> jobs = std::move(pending_);
    pending_.clear();
    // Work items: whole rasters, and large ones cut into strips of fixed height (so that the
    // picture does not depend on the number of threads). Largest first.
    struct Item {
        std::size_t job;
        int y0, y1;
        // What the strip holds: the extent of its visible pixels, whether they are all opaque.
        bool ink = false, opaque = false;
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        std::string failure;
    };
    std::vector<Item> items;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const RasterImage& c = *jobs[j].canvas;
        bool strips = double(c.width()) * c.height() > kStripPixels;
        int rows = strips ? kStripRows : std::max(1, c.height());
        for (int y0 = 0; y0 < c.height(); y0 += rows)
            items.push_back({j, y0, std::min(c.height(), y0 + rows), false, false, 0, 0, 0, 0, {}});
    }
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        return jobs[a.job].canvas->byteSize() > jobs[b.job].canvas->byteSize();
    });
    workers_.parallelFor(static_cast<int>(items.size()), [&](int i) {
        Item& item = items[static_cast<std::size_t>(i)];
        Pending& job = jobs[item.job];
        RasterImage& canvas = *job.canvas;
        auto* data = reinterpret_cast<unsigned char*>(canvas.mutableData()) +
                     static_cast<std::ptrdiff_t>(item.y0) * canvas.stride();
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_ARGB32, canvas.width(), item.y1 - item.y0, canvas.stride());
        cairo_surface_set_device_offset(surface, 0, -item.y0);
        cairo_t* cr = cairo_create(surface);
        cairo_set_matrix(cr, &job.matrix);
        try {
            job.paint(cr);
        } catch (const std::exception& e) {
            item.failure = e.what();
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        canvas.applyColorTransform(job.ct, item.y0, item.y1);
        item.ink = canvas.inkExtent(item.ix0, item.iy0, item.ix1, item.iy1, item.y0, item.y1);
        item.opaque = item.ink && canvas.opaqueRows(item.y0, item.y1);
    });
    for (const auto& item : items)
        if (!item.failure.empty()) log("render: drawing failed: " + item.failure);
    // What each raster holds, from its strips.
    struct Extent {
        bool ink = false, opaque = true;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<Extent> extents(jobs.size());
    for (const auto& item : items) {
        Extent& e = extents[item.job];
        e.opaque = e.opaque && item.opaque;
        if (!item.ink) continue;
        if (!e.ink) {
            e = {true, e.opaque, item.ix0, item.iy0, item.ix1, item.iy1};
        } else {
            e.x0 = std::min(e.x0, item.ix0);
            e.y0 = std::min(e.y0, item.iy0);
            e.x1 = std::max(e.x1, item.ix1);
            e.y1 = std::max(e.y1, item.iy1);
        }
    }
    // Only the part that shows is kept for later renders (this one draws the whole canvas), when
    // that saves a good share: texts and drawings leave much of their box empty.
    workers_.parallelFor(static_cast<int>(jobs.size()), [&](int j) {
        Pending& job = jobs[static_cast<std::size_t>(j)];
        const Extent& e = extents[static_cast<std::size_t>(j)];
        job.canvas->setOpaque(e.ink && e.opaque);
        if (!e.ink) {
            job.trim = true;  // nothing visible
            return;
        }
        double kept = double(e.x1 - e.x0) * (e.y1 - e.y0), all = double(job.canvas->pixelCount());
        if (kept > 0.8 * all) return;
        job.trimmed = job.canvas->cut(e.x0, e.y0, e.x1, e.y1);
        job.trimX = e.x0;
        job.trimY = e.y0;
        job.trim = true;
    });
    for (auto& job : jobs) {
        if (!job.trim) continue;
        auto it = rasters_.find(job.key);
        if (it == rasters_.end() || it->second.image != job.canvas) continue;
        resize(it->second, byteSize(it->second.image), byteSize(job.trimmed));
        it->second.image = job.trimmed;
        it->second.offsetX += job.trimX;
        it->second.offsetY += job.trimY;
    }
}

std::shared_ptr<const RasterImage> RasterCache::colorTransformed(const BitmapData& bitmap,
                                                                 const ColorTransform& ct) {
    if (bitmap.disposed() || bitmap.width() == 0 || bitmap.height() == 0) return nullptr;
    BitmapKey key{bitmap.id(), ct};
    auto it = bitmaps_.find(key);
    if (it != bitmaps_.end() && it->second.version == bitmap.version()) {
        ++hits_;
        it->second.lastUse = frame_;
        return it->second.image;
    }
    ++misses_;
    auto image = RasterImage::fromStraight(bitmap.pixels().data(), bitmap.width(), bitmap.height(), &ct);
    if (it != bitmaps_.end()) {
        bytes_ -= budgetBytes(it->first, it->second);
        it->second = BitmapEntry{bitmap.version(), image, frame_};
    } else {
        it = bitmaps_.emplace(key, BitmapEntry{bitmap.version(), image, frame_}).first;
    }
    bytes_ += budgetBytes(it->first, it->second);
    return image;
}

void RasterCache::endFrame() {
    for (auto it = rasters_.begin(); it != rasters_.end();) {
        const Entry& e = it->second;
        // Rasters of animated content wait for their animation to come back to them; others never
        // asked for again since they were made go soon.
        // Large rasters never reused go at once: a zoom makes a new one every frame or two.
        bool largeOnce =
            e.lastUse == e.created && e.pool == Pool::Ordinary && byteSize(e.image) >= kLargeRasterBytes;
        std::uint64_t keep = largeOnce                    ? kKeepLargeFrames
                             : e.pool == Pool::ShortLived ? kKeepBitmapFrames
                             : e.pool == Pool::Animated   ? kLoopFrames
                             : e.lastUse != e.created     ? kKeepFrames
                                                          : kKeepBitmapFrames;
        if (e.guard.expired() || e.lastUse + keep < frame_)
            it = drop(it);
        else
            ++it;
    }
    if (frame_ % 8 == 0)
        std::erase_if(sightings_, [&](const auto& kv) { return kv.second + kStableFrames < frame_; });
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
        // Plain copies are drawn on and on while shown; colour-transformed ones are often made for
        // one frame of a fade.
        std::uint64_t keep = it->first.ct.isIdentity() ? kKeepFrames : kKeepBitmapFrames;
        if (it->second.lastUse + keep < frame_) {
            bytes_ -= budgetBytes(it->first, it->second);
            it = bitmaps_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ > budget_) {
        // Oldest first until within budget; what this frame used stays.
        std::vector<std::pair<std::uint64_t, std::size_t>> ages;
        for (const auto& [k, e] : rasters_) ages.emplace_back(e.lastUse, byteSize(e.image));
        for (const auto& [k, e] : bitmaps_)
            if (!k.ct.isIdentity()) ages.emplace_back(e.lastUse, byteSize(e.image));
        std::sort(ages.begin(), ages.end());
        std::size_t excess = bytes_ - budget_;
        std::uint64_t cutoff = 0;
        std::size_t freed = 0;
        for (const auto& [age, size] : ages) {
            if (freed >= excess || age >= frame_) break;
            cutoff = age;
            freed += size;
        }
        for (auto it = rasters_.begin(); it != rasters_.end();)
            it = it->second.lastUse > cutoff ? std::next(it) : drop(it);
        std::erase_if(bitmaps_, [&](const auto& kv) {
            if (kv.second.lastUse > cutoff || kv.first.ct.isIdentity()) return false;
            bytes_ -= byteSize(kv.second.image);
            return true;
        });
    }
    ++frame_;
    madePixels_ = 0;
}

void RasterCache::clear() {
    rasters_.clear();
    bySource_.clear();
    sightings_.clear();
    bitmaps_.clear();
    bytes_ = 0;
    poolBytes_ = {};
    hits_ = misses_ = 0;
}

}  // namespace platform
