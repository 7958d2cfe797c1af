#include "platform/render/RasterCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/BandRenderer.h"

namespace platform {

namespace {

// Frames an unused entry survives.
constexpr std::uint64_t kKeepFrames = 120;
// Colour-transformed bitmap copies and rasters never reused go sooner: animated content makes new
// ones every render.
constexpr std::uint64_t kKeepBitmapFrames = 8;
// Rasters of animated content within the animation budget wait this long for a repeating
// animation to come back to them.
constexpr std::uint64_t kLoopFrames = 120;
// Rasters up to this many pixels (or four times the target) are made whole.
constexpr double kWholeRasterPixels = 4.0 * 1024 * 1024;
constexpr int kClipMargin = 128;
// Bytes of copies of moving bitmaps.
constexpr std::size_t kMovingBudget = std::size_t(4) << 20;
// Subpixel grid for moving content (see raster()).
constexpr int kMovingSubpixelSteps = 2;
// Content asked for again within this many renders counts as still.
constexpr std::uint64_t kStableFrames = 3;
// Rasters larger than this are painted in strips of kStripRows rows, on several threads.
constexpr double kStripPixels = 512.0 * 1024;
constexpr int kStripRows = 64;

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
    if (!k.window.empty()) {
        mix(h, (std::uint64_t(std::uint32_t(k.x)) << 32) | std::uint32_t(k.y));
        mix(h, (std::uint64_t(std::uint32_t(k.window.x0)) << 32) | std::uint32_t(k.window.y0));
        mix(h, (std::uint64_t(std::uint32_t(k.window.x1)) << 32) | std::uint32_t(k.window.y1));
    }
    return h ^ (h >> 29);
}

std::size_t RasterCache::BitmapKeyHash::operator()(const BitmapKey& k) const {
    std::size_t h = k.id;
    mix(h, k.version);
    mixTransform(h, k.ct);
    return h ^ (h >> 29);
}

RasterCache& RasterCache::instance() {
    static RasterCache cache;
    return cache;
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
    if (!onlyWhenStable) return onGrid(request, steps, Make::Always);
    // Still content: its own position on the fine grid.
    Placed still = onGrid(request, steps, Make::IfSeen);
    if (!still.declined) return still;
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
    if (wholeArea > std::max(4 * targetArea, kWholeRasterPixels)) {
        IntRect reach{rq.target.x0 - kClipMargin, rq.target.y0 - kClipMargin, rq.target.x1 + kClipMargin,
                      rq.target.y1 + kClipMargin};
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
        if (e.animated && e.lastUse + 1 == frame_) {  // shown on and on: still content
            animBytes_ -= byteSize(e.image);
            e.animated = false;
        }
        e.lastUse = frame_;
        return {e.image, int(ix) + e.offsetX, int(iy) + e.offsetY};
    }
    if (make == Make::IfSeen && !seenBefore(key)) return {nullptr, 0, 0, true};
    if (make == Make::IfLinearSeen) {
        Key linear = key;
        linear.grid = 0;
        linear.subX = linear.subY = 0;
        linear.window = {};
        linear.x = linear.y = 0;
        if (!seenBefore(linear)) return {nullptr, 0, 0, true};
        // Copies of moving bitmaps take a small budget: drawing them directly in the bands costs
        // little more (unless they turn), so many large ones (a transition's tiles) are not worth
        // their memory.
        if (movingBytes_ + std::size_t(visible.width()) * visible.height() * 4 > kMovingBudget)
            return {nullptr, 0, 0, true};
    }
    ++misses_;

    int offX = visible.x0 - int(ix), offY = visible.y0 - int(iy);
    if (rq.source.anyThread) {
        // Painted with the render's other new rasters on the band threads (paintPending).
        auto canvas = std::make_shared<RasterImage>(visible.width(), visible.height());
        if (it != rasters_.end()) drop(it);
        store(key, Entry{rq.source.guard, canvas, offX, offY, frame_, frame_}, make);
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
    store(key, Entry{rq.source.guard, image, offX, offY, frame_, frame_}, make);
    return {image, int(ix) + offX, int(iy) + offY};
}

void RasterCache::store(const Key& key, Entry entry, Make make) {
    std::size_t size = byteSize(entry.image);
    bytes_ += size;
    // Content that may be animated is kept for a while within the animation budget (beyond it,
    // soon dropped unless reused); still copies are ordinary entries from the start.
    entry.moving = make == Make::IfLinearSeen;
    entry.animated = make == Make::Always && keepNew_ && animBytes_ + size <= animBudget_;
    if (entry.animated) animBytes_ += size;
    if (entry.moving) movingBytes_ += size;
    rasters_.emplace(key, std::move(entry));
}

void RasterCache::resize(Entry& e, std::size_t before, std::size_t after) {
    bytes_ = bytes_ - before + after;
    if (e.animated) animBytes_ = animBytes_ - before + after;
    if (e.moving) movingBytes_ = movingBytes_ - before + after;
}

RasterCache::RasterMap::iterator RasterCache::drop(RasterMap::iterator it) {
    Entry& e = it->second;
    resize(e, byteSize(e.image), 0);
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
    };
    std::vector<Item> items;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const RasterImage& c = *jobs[j].canvas;
        bool strips = double(c.width()) * c.height() > kStripPixels;
        int rows = strips ? kStripRows : std::max(1, c.height());
        for (int y0 = 0; y0 < c.height(); y0 += rows)
            items.push_back({j, y0, std::min(c.height(), y0 + rows)});
    }
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        return jobs[a.job].canvas->byteSize() > jobs[b.job].canvas->byteSize();
    });
    std::vector<std::string> failures(items.size());
    BandRenderer::parallelFor(static_cast<int>(items.size()), [&](int i) {
        const Item& item = items[static_cast<std::size_t>(i)];
        Pending& job = jobs[item.job];
        RasterImage& canvas = *job.canvas;
        auto* data = reinterpret_cast<unsigned char*>(canvas.mutablePixels().data()) +
                     static_cast<std::ptrdiff_t>(item.y0) * canvas.stride();
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_ARGB32, canvas.width(), item.y1 - item.y0, canvas.stride());
        cairo_surface_set_device_offset(surface, 0, -item.y0);
        cairo_t* cr = cairo_create(surface);
        cairo_set_matrix(cr, &job.matrix);
        try {
            job.paint(cr);
        } catch (const std::exception& e) {
            failures[static_cast<std::size_t>(i)] = e.what();
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        canvas.applyColorTransform(job.ct, item.y0, item.y1);
    });
    for (const auto& f : failures)
        if (!f.empty()) log("render: drawing failed: " + f);
    // Only the part that shows is kept for later renders (this one draws the whole canvas), when
    // that saves a good share: texts and drawings leave much of their box empty.
    BandRenderer::parallelFor(static_cast<int>(jobs.size()), [&](int j) {
        Pending& job = jobs[static_cast<std::size_t>(j)];
        job.canvas->updateOpaque();
        int x0, y0, x1, y1;
        if (!job.canvas->inkExtent(x0, y0, x1, y1)) {
            job.trim = true;  // nothing visible
            return;
        }
        double kept = double(x1 - x0) * (y1 - y0), all = double(job.canvas->width()) * job.canvas->height();
        if (kept > 0.8 * all) return;
        job.trimmed = job.canvas->trimmed(job.trimX, job.trimY);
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
    BitmapKey key{bitmap.id(), bitmap.version(), ct};
    auto it = bitmaps_.find(key);
    if (it != bitmaps_.end()) {
        ++hits_;
        it->second.lastUse = frame_;
        return it->second.image;
    }
    ++misses_;
    auto image = RasterImage::fromStraight(bitmap.pixels().data(), bitmap.width(), bitmap.height(), &ct);
    bytes_ += image->byteSize();
    bitmaps_.emplace(key, BitmapEntry{image, frame_});
    return image;
}

void RasterCache::endFrame() {
    for (auto it = rasters_.begin(); it != rasters_.end();) {
        const Entry& e = it->second;
        // Rasters of animated content wait for their animation to come back to them; others never
        // asked for again since they were made go soon.
        std::uint64_t keep = e.animated               ? kLoopFrames
                             : e.lastUse != e.created ? kKeepFrames
                                                      : kKeepBitmapFrames;
        if (e.guard.expired() || e.lastUse + keep < frame_)
            it = drop(it);
        else
            ++it;
    }
    if (frame_ % 8 == 0)
        std::erase_if(sightings_, [&](const auto& kv) { return kv.second + kStableFrames < frame_; });
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
        if (it->second.lastUse + kKeepBitmapFrames < frame_) {
            bytes_ -= byteSize(it->second.image);
            it = bitmaps_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ > budget_) {
        // Oldest first until within budget; what this frame used stays.
        std::vector<std::pair<std::uint64_t, std::size_t>> ages;
        for (const auto& [k, e] : rasters_) ages.emplace_back(e.lastUse, byteSize(e.image));
        for (const auto& [k, e] : bitmaps_) ages.emplace_back(e.lastUse, byteSize(e.image));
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
            if (kv.second.lastUse > cutoff) return false;
            bytes_ -= byteSize(kv.second.image);
            return true;
        });
    }
    ++frame_;
}

void RasterCache::clear() {
    rasters_.clear();
    sightings_.clear();
    bitmaps_.clear();
    bytes_ = 0;
    animBytes_ = 0;
    movingBytes_ = 0;
    hits_ = misses_ = 0;
}

}  // namespace platform
