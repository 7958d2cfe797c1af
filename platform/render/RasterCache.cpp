#include "platform/render/RasterCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/RenderPool.h"

namespace platform {

namespace {

// Frames an unused entry survives.
constexpr std::uint64_t kKeepFrames = 120;
// Once the cache holds more than kStaleShare of its budget, rasters painted ahead included, entries
// not drawn for kStaleFrames (large ones but animations' for kStaleLargeFrames, bitmap copies for
// kStaleCopyFrames) go, oldest first, before anything drawn lately has to.
constexpr std::uint64_t kStaleFrames = 30;
constexpr std::uint64_t kStaleLargeFrames = 8;
constexpr double kStaleShare = 0.8;
// Copies of bitmaps (still ones cheap to draw directly, and moving ones) are stale sooner: drawing
// the bitmap directly costs little more than copying it.
constexpr std::uint64_t kStaleCopyFrames = 6;
// A large drawing's stand-ins (rasters of a zoom, a slide or a turn) that this render did not draw
// from, nor the last few, go while the drawing shows through others; those at a scale none of its
// showings in this render has (a zoom's, left behind) as soon as neither this render nor the one before
// drew from them, and so do its animation's rasters at such a scale (a zoom's steps: a turn keeps its
// scale, and its rasters wait for the loop). Its rasters at rest stay as long as any (a panel popping
// up again finds them).
constexpr std::uint64_t kSupersededFrames = 4;
constexpr std::uint64_t kLeftBehindFrames = 1;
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
// A raster made in the render that shows it is limited to the target and the margin when its whole
// would hold this many times more.
constexpr double kWholeShare = 2;
// Bytes of copies of moving bitmaps, and of still ones that are cheap to draw directly (neither
// turned nor shrunk a lot): drawing them in the bands costs little more than copying them, so many
// large ones (a transition's tiles) are not worth their memory.
constexpr std::size_t kMovingBudget = std::size_t(4) << 20;
constexpr std::size_t kCheapStillBudget = std::size_t(16) << 20;
// Content showing more pixels than this is large (see raster()); a raster at a scale within this
// factor of the wanted one stands in while the scale changes.
constexpr double kLargePixels = 512.0 * 1024;
constexpr double kStandInScale = 1.3;
// A raster turned by at most this much (radians) stands in for turning content: a looping turn is
// drawn from a few rasters, resampled in the bands, rather than from one per frame.
constexpr double kStandInTurn = 3.0 * 3.141592653589793 / 180;
// New raster pixels a render makes before content (of more than kMediumPixels: small things, such
// as buttons popping up, stay exact) with a raster at a nearby scale is drawn from it.
constexpr double kMediumPixels = 64.0 * 1024;
constexpr double kFramePixels = 1024.0 * 1024;
// Content changing its scale gets a raster at the transform it is heading for: half way to where it
// will be as far as this many renders ahead, a scale change of at most kAheadScale, holding what
// shows now and then plus a margin.
constexpr int kAheadFrames = 14;
constexpr double kAheadScale = 1.6;
constexpr double kAheadMargin = 48;
// Rasters painted ahead for a render to come wait this long for it.
constexpr std::uint64_t kPreparedFrames = 150;
// Pixels of rasters painted over several renders that one render paints (less what it made itself).
constexpr double kBackgroundPixels = 1024.0 * 1024;
// Subpixel grid for moving content (see raster()).
constexpr int kMovingSubpixelSteps = 2;
// Content asked for again within this many renders counts as still.
constexpr std::uint64_t kStableFrames = 3;
// Large rasters are painted in strips of about this many pixels, on several threads (each strip
// costs a pass over the whole drawing).
constexpr double kStripPixels = 384.0 * 1024;
constexpr int kMinStripRows = 64;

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

// Strips of about kStripPixels for large rasters, one strip for others. Their rows follow from the
// raster's size only, so that the picture does not depend on the number of threads.
template <class Strip>
std::vector<Strip> stripsOf(const RasterImage& canvas) {
    double pixels = double(canvas.width()) * canvas.height();
    int count = std::max(1, int(std::lround(pixels / kStripPixels)));
    int rows = std::max(kMinStripRows, (canvas.height() + count - 1) / count);
    std::vector<Strip> out;
    for (int y0 = 0; y0 < canvas.height(); y0 += rows) {
        Strip st;
        st.y0 = y0;
        st.y1 = std::min(canvas.height(), y0 + rows);
        out.push_back(std::move(st));
    }
    return out;
}

// The last use up to which the oldest of `ages` (last use, bytes) hold at least `excess` bytes, whole
// renders' worth at a time (so that what stays depends on the renders only), never reaching `frame`
// (what this render used stays); 0 when none qualifies (last uses start at 1).
std::uint64_t oldestHolding(std::vector<std::pair<std::uint64_t, std::size_t>> ages, std::size_t excess,
                            std::uint64_t frame) {
    std::sort(ages.begin(), ages.end());
    std::uint64_t cutoff = 0;
    std::size_t freed = 0;
    for (const auto& [age, size] : ages) {
        if (freed >= excess || age >= frame) break;
        cutoff = age;
        freed += size;
    }
    return cutoff;
}

}  // namespace

void RasterCache::paintStrip(Pending& job, Strip& strip) {
    RasterImage& canvas = *job.canvas;
    auto* data = reinterpret_cast<unsigned char*>(canvas.mutableData()) +
                 static_cast<std::ptrdiff_t>(strip.y0) * canvas.stride();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, canvas.width(),
                                                                   strip.y1 - strip.y0, canvas.stride());
    cairo_surface_set_device_offset(surface, 0, -strip.y0);
    cairo_t* cr = cairo_create(surface);
    cairo_set_matrix(cr, &job.matrix);
    try {
        job.paint(cr);
    } catch (const std::exception& e) {
        strip.failure = e.what();
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    canvas.applyColorTransform(job.ct, strip.y0, strip.y1);
    strip.ink = canvas.inkExtent(strip.ix0, strip.iy0, strip.ix1, strip.iy1, strip.y0, strip.y1);
    strip.opaque = strip.ink && canvas.opaqueRows(strip.y0, strip.y1);
}

// What a painted raster holds, from its strips: whether it is opaque, and when it holds nothing or
// much less than its box, the part that shows (`trimmed`, null when nothing does).
void RasterCache::trim(Pending& job) {
    bool ink = false, opaque = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& st : job.strips) {
        opaque = opaque && st.opaque;
        if (!st.ink) continue;
        if (!ink) {
            ink = true;
            x0 = st.ix0, y0 = st.iy0, x1 = st.ix1, y1 = st.iy1;
        } else {
            x0 = std::min(x0, st.ix0);
            y0 = std::min(y0, st.iy0);
            x1 = std::max(x1, st.ix1);
            y1 = std::max(y1, st.iy1);
        }
    }
    job.canvas->setOpaque(ink && opaque);
    if (!ink) {
        job.trim = true;  // nothing visible
        return;
    }
    // Only the part that shows is kept for later renders (this one draws the whole canvas), when
    // that saves a good share: texts and drawings leave much of their box empty.
    double kept = double(x1 - x0) * (y1 - y0), all = double(job.canvas->pixelCount());
    if (kept > 0.8 * all) return;
    job.trimmed = job.canvas->cut(x0, y0, x1, y1);
    job.trimX = x0;
    job.trimY = y0;
    job.trim = true;
}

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
    if (preparing_) {
        if (!onlyWhenStable && source.standIns && source.anyThread && keepNew_) prepare(request, steps);
        return {};
    }
    // Snapshots and kept pictures are drawn exactly.
    if (!onlyWhenStable && source.standIns && keepNew_ && !exact_) {
        Rectangle shown = m.transformRect(bounds).intersection(
            {double(target.x0), double(target.y0), double(target.width()), double(target.height())});
        if (shown.width * shown.height > kMediumPixels) return largeDrawing(request, steps);
    }
    if (!onlyWhenStable) return onGrid(request, steps, Make::Always);
    // Still content: its own position on the fine grid.
    Placed still = onGrid(request, steps, Make::IfSeen);
    if (!still.declined || still.gridSteps > 0) return still;
    // Moving content whose scale and rotation stay: a coarse grid, so that a few rasters serve
    // every position it passes.
    return onGrid(request, kMovingSubpixelSteps, Make::IfLinearSeen);
}

void RasterCache::prepare(const Request& rq, int steps) {
    Rectangle shown = rq.m.transformRect(rq.bounds).intersection(
        {double(rq.target.x0), double(rq.target.y0), double(rq.target.width()), double(rq.target.height())});
    if (shown.width * shown.height <= kMediumPixels) return;  // made by the render itself, as ever
    // The key the render looks for first (largeDrawing): its exact raster on the source's grid.
    Spot sp = spotFor(rq, rq.m, steps, nullptr);
    if (!sp.ok || rasters_.count(sp.key)) return;
    // As the render would make it (the render draws from it as from its exact raster, at whole pixels).
    sp = limitedToTarget(rq, rq.m, steps, sp);
    if (!sp.ok || rasters_.count(sp.key)) return;
    for (const auto& job : jobs_)
        if (job.key == sp.key) return;
    paintLater(rq, sp, Pool::Prepared);
}

bool RasterCache::seenBefore(const Key& key) {
    auto [it, inserted] = sightings_.try_emplace(KeyHash{}(key), frame_);
    bool before = !inserted && it->second != frame_ && it->second + kStableFrames >= frame_;
    it->second = frame_;
    return before;
}

RasterCache::Spot RasterCache::spotFor(const Request& rq, const Matrix& m, int steps,
                                       const IntRect* reach) const {
    Spot sp;
    // Whole-pixel origin and the remainder of the translation on the subpixel grid.
    double qx = std::round(m.tx * steps) / steps, qy = std::round(m.ty * steps) / steps;
    sp.ix = std::floor(qx);
    sp.iy = std::floor(qy);
    sp.fx = qx - sp.ix;
    sp.fy = qy - sp.iy;
    Matrix local{m.a, m.b, m.c, m.d, sp.fx, sp.fy};
    Rectangle r = local.transformRect(rq.bounds);
    if (r.isEmpty() || std::fabs(r.x) > 1e8 || std::fabs(r.y) > 1e8 || r.width > 1e8 || r.height > 1e8)
        return sp;
    // One pixel of margin for antialiasing.
    double ox = std::floor(r.x) - 1, oy = std::floor(r.y) - 1;
    double ex = std::ceil(r.right()) + 1, ey = std::ceil(r.bottom()) + 1;
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    IntRect whole{clampInt(sp.ix + ox), clampInt(sp.iy + oy), clampInt(sp.ix + ex), clampInt(sp.iy + ey)};
    IntRect visible = whole;
    if (reach) {
        visible = whole.intersect(*reach);
    } else {
        if (!whole.intersects(rq.target)) return sp;
        // The whole raster, usable at any position, unless it would be huge (content zoomed far past
        // the picture): then only what the target shows, plus a margin.
        double wholeArea = double(whole.width()) * whole.height();
        double targetArea = double(rq.target.width()) * rq.target.height();
        if (wholeArea > std::max(1.5 * targetArea, kWholeRasterPixels)) {
            // A snapshot's raster serves that snapshot only: no margin for later moves.
            int margin = keepNew_ ? kClipMargin : 0;
            IntRect around{rq.target.x0 - margin, rq.target.y0 - margin, rq.target.x1 + margin,
                           rq.target.y1 + margin};
            visible = whole.intersect(around);
        } else if (!keepNew_) {
            // A snapshot draws into one picture: only what it shows, when the whole holds much more
            // (a backdrop larger than the snapshot).
            IntRect part = whole.intersect(rq.target);
            if (wholeArea > kWholeShare * double(part.width()) * part.height()) visible = part;
        }
    }
    if (visible.empty()) return sp;
    bool clipped = !(visible == whole);
    sp.key = Key{rq.source.identity,
                 rq.source.extra,
                 m.a,
                 m.b,
                 m.c,
                 m.d,
                 steps,
                 int(std::lround(sp.fx * steps)),
                 int(std::lround(sp.fy * steps)),
                 rq.ct,
                 clipped ? visible : IntRect{},
                 clipped ? int(sp.ix) : 0,
                 clipped ? int(sp.iy) : 0};
    sp.visible = visible;
    sp.ok = true;
    return sp;
}

RasterCache::Placed RasterCache::onGrid(const Request& rq, int steps, Make make) {
    Spot sp = spotFor(rq, rq.m, steps, nullptr);
    if (!sp.ok) return {};
    return onSpot(rq, sp, make);
}

RasterCache::Placed RasterCache::onSpot(const Request& rq, const Spot& sp, Make make) {
    const Key& key = sp.key;
    double ix = sp.ix, iy = sp.iy;
    const IntRect& visible = sp.visible;
    auto it = rasters_.find(key);
    if (it != rasters_.end() && sameOwner(it->second.guard, rq.source.guard)) {
        ++hits_;
        Entry& e = it->second;
        if (e.pool == Pool::Animated && e.lastUse + 1 == frame_) {  // shown on and on: still content
            poolBytes_[int(Pool::Animated)] -= byteSize(e.image);
            e.pool = Pool::Ordinary;
        }
        if (e.pool == Pool::Prepared) {  // painted ahead for this render: kept as any other
            resize(e, byteSize(e.image), 0);
            e.pool = Pool::Ordinary;
            resize(e, 0, byteSize(e.image));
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
            return {nullptr, 0, 0, true, sp.key.grid};
    }
    if (make == Make::IfLinearSeen || make == Make::IfMovingKept) {
        Key linear = key;
        linear.grid = 0;
        linear.subX = linear.subY = 0;
        linear.window = {};
        linear.x = linear.y = 0;
        if (!seenBefore(linear)) return {nullptr, 0, 0, true};
        if (make == Make::IfLinearSeen && poolBytes_[int(Pool::Moving)] + canvasBytes > kMovingBudget)
            return {nullptr, 0, 0, true, sp.key.grid};
    }
    return makeNow(rq, sp, poolFor(make, rq.source, canvasBytes));
}

RasterCache::Placed RasterCache::makeNow(const Request& rq, const Spot& sp, Pool pool) {
    const Key& key = sp.key;
    const Matrix& m = rq.m;
    double ix = sp.ix, iy = sp.iy, fx = sp.fx, fy = sp.fy;
    const IntRect& visible = sp.visible;
    auto it = rasters_.find(key);
    ++misses_;
    madePixels_ += double(visible.width()) * visible.height();

    int offX = visible.x0 - int(ix), offY = visible.y0 - int(iy);
    cairo_matrix_t cm{key.a, key.b, key.c, key.d, fx - offX, fy - offY};
    if (rq.source.anyThread) {
        // Painted with the render's other new rasters on the band threads (paintPending).
        auto canvas = std::make_shared<RasterImage>(visible.width(), visible.height());
        if (it != rasters_.end()) drop(it);
        store(key, Entry{rq.source.guard, canvas, offX, offY, frame_, frame_, pool}, pool);
        Pending job;
        job.canvas = canvas;
        job.paint = rq.paint;
        job.matrix = cm;
        job.ct = rq.ct;
        job.key = key;
        job.keepAlive = rq.source.guard.lock();
        job.strips = stripsOf<Strip>(*canvas);
        pending_.push_back(std::move(job));
        return {canvas, int(ix) + offX, int(iy) + offY};
    }
    (void)m;
    RasterImage canvas(visible.width(), visible.height());
    cairo_surface_t* surface = canvas.wrap();
    cairo_t* cr = cairo_create(surface);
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
    store(key, Entry{rq.source.guard, image, offX, offY, frame_, frame_, pool}, pool);
    return {image, int(ix) + offX, int(iy) + offY};
}

void RasterCache::paintLater(const Request& rq, const Spot& sp, Pool pool) {
    if (rasters_.count(sp.key)) return;
    if (rq.source.guard.expired()) return;
    Pending job;  // holds its source only while painted: content gone meanwhile is not painted
    job.key = sp.key;
    job.pool = pool;
    job.guard = rq.source.guard;
    job.offX = sp.visible.x0 - int(sp.ix);
    job.offY = sp.visible.y0 - int(sp.iy);
    job.matrix = {sp.key.a, sp.key.b, sp.key.c, sp.key.d, sp.fx - job.offX, sp.fy - job.offY};
    job.ct = rq.ct;
    job.paint = rq.paint;
    job.canvas = std::make_shared<RasterImage>(sp.visible.width(), sp.visible.height());
    job.strips = stripsOf<Strip>(*job.canvas);
    jobs_.push_back(std::move(job));
}

RasterCache::Pending* RasterCache::jobFor(const Source& source) {
    for (auto& job : jobs_)
        if (job.key.identity == source.identity && sameOwner(job.guard, source.guard)) return &job;
    return nullptr;
}

void RasterCache::finishNow(Pending& job) {
    job.keepAlive = job.guard.lock();
    auto it = rasters_.find(job.key);
    if (it != rasters_.end()) drop(it);
    store(job.key, Entry{job.guard, job.canvas, job.offX, job.offY, frame_, frame_, job.pool}, job.pool);
    pending_.push_back(std::move(job));
    std::erase_if(jobs_, [](const Pending& j) { return !j.canvas; });
}

void RasterCache::finishBackground() {
    paintLeftAlongside();
    std::vector<Pending> none;
    paintStrips(none, -1);
}

bool RasterCache::previousTransform(const Request& rq, Matrix& prev) {
    auto& list = shown_[rq.source.identity];
    bool found = false;
    double best = 0;
    for (const Shown& sh : list) {
        if (sh.frame + 1 != frame_) continue;
        double d = std::fabs(sh.m.a - rq.m.a) + std::fabs(sh.m.b - rq.m.b) + std::fabs(sh.m.c - rq.m.c) +
                   std::fabs(sh.m.d - rq.m.d) +
                   1e-4 * (std::fabs(sh.m.tx - rq.m.tx) + std::fabs(sh.m.ty - rq.m.ty));
        if (found && d >= best) continue;
        found = true;
        best = d;
        prev = sh.m;
    }
    std::erase_if(list, [&](const Shown& sh) { return sh.frame + 1 < frame_; });
    if (list.size() < 8) list.push_back({frame_, rq.m});
    return found;
}

bool RasterCache::aheadOf(const Request& rq, const Matrix& prev, Matrix& base, IntRect& reach) const {
    const Matrix& m = rq.m;
    if (std::fabs(prev.determinant()) < 1e-12) return false;
    // The change of the last render, in device space, continued.
    Matrix step = prev.inverted().then(m);
    double sc = std::sqrt(std::fabs(step.determinant()));
    if (!(sc > 0) || std::fabs(step.a - sc) > 0.01 * sc || std::fabs(step.d - sc) > 0.01 * sc ||
        std::fabs(step.b) > 0.01 * sc || std::fabs(step.c) > 0.01 * sc)
        return false;
    double rate = std::fabs(std::log(sc));
    int ahead = rate < 1e-6 ? kAheadFrames : std::clamp(int(std::log(kAheadScale) / rate), 1, kAheadFrames);
    Matrix half = m, far = m;
    for (int i = 0; i < ahead; ++i) {
        far = far.then(step);
        if (i < (ahead + 1) / 2) half = half.then(step);
    }
    base = half;
    // What the target shows now and then, in the base's device pixels.
    Rectangle t{double(rq.target.x0), double(rq.target.y0), double(rq.target.width()),
                double(rq.target.height())};
    Rectangle now = m.inverted().then(base).transformRect(t);
    Rectangle later = far.inverted().then(base).transformRect(t);
    double x0 = std::min(now.x, later.x) - kAheadMargin, y0 = std::min(now.y, later.y) - kAheadMargin;
    double x1 = std::max(now.right(), later.right()) + kAheadMargin;
    double y1 = std::max(now.bottom(), later.bottom()) + kAheadMargin;
    if ((x1 - x0) * (y1 - y0) > 3.0 * t.width * t.height || !std::isfinite(x0 + y0 + x1 + y1)) return false;
    reach = {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
    return true;
}

namespace {

// Whether a stand-in is a raster of the very transform, limited to part of the content, drawn at
// whole pixels as the exact one would be (as RenderListBuilder draws it).
bool sameTransform(const RasterCache::Placed& p) {
    const Matrix& t = p.toDevice;
    constexpr double kSnap = 1.0 / 8;
    return std::fabs(t.a - 1) < 1e-9 && std::fabs(t.d - 1) < 1e-9 && std::fabs(t.b) < 1e-9 &&
           std::fabs(t.c) < 1e-9 && std::fabs(t.tx - std::round(t.tx)) <= kSnap &&
           std::fabs(t.ty - std::round(t.ty)) <= kSnap;
}

}  // namespace

RasterCache::Placed RasterCache::largeDrawing(const Request& rq, int steps) {
    const Matrix& m = rq.m;
    Matrix prev;
    bool before = previousTransform(rq, prev);
    Placed exact = onGrid(rq, steps, Make::IfExists);
    if (!exact.declined) return exact;
    bool sameLinear = before && prev.a == m.a && prev.b == m.b && prev.c == m.c && prev.d == m.d;
    bool still = sameLinear && prev.tx == m.tx && prev.ty == m.ty;
    if (sameLinear && !still) {
        // Sliding at a steady scale: a few rasters on a coarse grid serve every position.
        Placed coarse = onGrid(rq, kMovingSubpixelSteps, Make::IfExists);
        if (!coarse.declined) return coarse;
    }
    Pending* job = jobFor(rq.source);
    Placed standIn = nearby(rq);
    if (!standIn.image && job) {
        // What is being painted serves this content: finished in this render rather than another made.
        finishNow(*job);
        job = nullptr;
        standIn = nearby(rq);
    }
    if (standIn.image) {
        // Content at rest gets its exact raster, sliding content one on the coarse grid, painted
        // over the next renders. Content changing its scale is drawn from stand-ins as long as they
        // cover what shows (painting a raster for each step would cost more than the renders have).
        if (!rq.source.anyThread) {
            if (still) return onGrid(rq, steps, Make::Always);
        } else if (!job && (still || (!before && !sameTransform(standIn)))) {
            Spot sp = spotFor(rq, m, steps, nullptr);
            if (sp.ok) paintLater(rq, sp, Pool::Ordinary);
        } else if (!job && sameLinear) {
            Spot sp = spotFor(rq, m, kMovingSubpixelSteps, nullptr);
            if (sp.ok) paintLater(rq, sp, Pool::ShortLived);
        }
        return standIn;
    }
    // Nothing stands in: made now. Content changing its scale gets a raster at the transform it is
    // heading for, which stands in for the next renders too; turning content its exact one, kept for
    // a while like any animation's.
    Matrix base;
    IntRect reach;
    if (before && !sameLinear && aheadOf(rq, prev, base, reach)) {
        Spot sp = spotFor(rq, base, steps, &reach);
        if (sp.ok) {
            makeNow(rq, sp, Pool::ShortLived);
            standIn = nearby(rq);
            if (standIn.image) return standIn;
        }
        return onGrid(rq, steps, Make::Always);
    }
    int grid = sameLinear && !still ? kMovingSubpixelSteps : steps;
    Spot sp = spotFor(rq, m, grid, nullptr);
    if (!sp.ok) return {};
    Pool pool =
        sameLinear && !still ? Pool::ShortLived
        : still              ? Pool::Ordinary
                : poolFor(Make::Always, rq.source, std::size_t(sp.visible.width()) * sp.visible.height() * 4);
    // The render waits for it: a whole one follows over the next renders once it holds still.
    return makeNow(rq, limitedToTarget(rq, m, grid, sp), pool);
}

RasterCache::Spot RasterCache::limitedToTarget(const Request& rq, const Matrix& m, int steps,
                                               const Spot& whole) const {
    if (!whole.key.window.empty()) return whole;
    // Only what the target shows and a margin when the whole would be much larger.
    IntRect around{rq.target.x0 - kClipMargin, rq.target.y0 - kClipMargin, rq.target.x1 + kClipMargin,
                   rq.target.y1 + kClipMargin};
    IntRect part = whole.visible.intersect(around);
    if (double(whole.visible.width()) * whole.visible.height() >
        kWholeShare * double(part.width()) * part.height())
        return spotFor(rq, m, steps, &around);
    return whole;
}

RasterCache::Placed RasterCache::nearby(const Request& rq) {
    auto list = bySource_.find(rq.source.identity);
    if (list == bySource_.end()) return {};
    const Matrix& m = rq.m;
    Rectangle need = m.transformRect(rq.bounds).intersection(
        {double(rq.target.x0), double(rq.target.y0), double(rq.target.width()), double(rq.target.height())});
    Entry* best = nullptr;
    Matrix bestToDevice;
    double bestGap = 0;
    for (const Key& k : list->second) {
        if (k.extra != rq.source.extra || !(k.ct == rq.ct)) continue;
        auto it = rasters_.find(k);
        if (it == rasters_.end() || !it->second.image || !sameOwner(it->second.guard, rq.source.guard))
            continue;
        // The change from that raster's linear transform to this one: a uniform scale near 1 and a
        // small turn.
        Matrix change = Matrix{k.a, k.b, k.c, k.d, 0, 0}.inverted().then(Matrix{m.a, m.b, m.c, m.d, 0, 0});
        double sc = std::sqrt(std::fabs(change.determinant()));
        if (!(sc > 0) || change.determinant() < 0 || std::fabs(change.a - change.d) > 0.01 * sc ||
            std::fabs(change.b + change.c) > 0.01 * sc)
            continue;
        double turn = std::fabs(std::atan2(change.b, change.a));
        double scaleGap = std::fabs(std::log(sc));
        if (scaleGap > std::log(kStandInScale) || turn > kStandInTurn) continue;
        double gap = scaleGap + turn;
        if (best && gap >= bestGap) continue;
        const Entry& e = it->second;
        // Its pixels to the device: back to the content's coordinates, then through this transform.
        double fx = k.grid > 0 ? double(k.subX) / k.grid : 0;
        double fy = k.grid > 0 ? double(k.subY) / k.grid : 0;
        Matrix toPixels{k.a, k.b, k.c, k.d, fx - e.offsetX, fy - e.offsetY};
        Matrix toDevice = toPixels.inverted().then(m);
        if (!k.window.empty()) {
            // A raster limited to what its target showed must cover what shows now (outside its
            // picture, a whole raster holds only transparent content, nothing missing).
            const IntRect& w = k.window;
            Rectangle covers =
                toDevice.transformRect({double(w.x0 - k.x - e.offsetX), double(w.y0 - k.y - e.offsetY),
                                        double(w.width()), double(w.height())});
            if (need.x < covers.x - 1 || need.y < covers.y - 1 || need.right() > covers.right() + 1 ||
                need.bottom() > covers.bottom() + 1)
                continue;
        }
        best = &it->second;
        bestToDevice = toDevice;
        bestGap = gap;
    }
    if (!best) return {};
    if (best->pool == Pool::Prepared) {
        // Painted ahead for a render to come, standing in meanwhile: it goes soon after its last use.
        resize(*best, byteSize(best->image), 0);
        best->pool = Pool::ShortLived;
        resize(*best, 0, byteSize(best->image));
    }
    ++hits_;
    best->lastUse = frame_;
    Placed p{best->image, 0, 0, false};
    p.resample = true;
    p.toDevice = bestToDevice;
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
    // Only a raster a render on screen draws moves a zoom on (a snapshot draws content at a scale of
    // its own; one painted ahead waits for a render to come).
    if (keepNew_ && !exact_ && !preparing_ && pool != Pool::Prepared) dropOtherScales(key);
    entry.pool = pool;
    resize(entry, 0, byteSize(entry.image));
    rasters_.emplace(key, std::move(entry));
    bySource_[key.identity].push_back(key);
}

namespace {

// The turn from one key's linear transform to another's (radians, 0 to pi).
double turnBetween(const auto& from, const auto& to) {
    return std::fabs(
        std::remainder(std::atan2(to.b, to.a) - std::atan2(from.b, from.a), 2 * std::numbers::pi));
}

}  // namespace

// A zoom moving on: the source's large rasters at scales too far from this one to stand in for it,
// not drawn from in this render, go before the new raster is painted (its pixels take memory only
// once painted), so that a zoom holds one scale's rasters at a time rather than the last few.
// Rasters painted ahead stay for the render they wait for. Likewise a turn moving on: the ordinary
// rasters of turns too far from this one to stand in for it go (an animation's stay for it to come
// back, within the animation budget).
void RasterCache::dropOtherScales(const Key& key) {
    auto list = bySource_.find(key.identity);
    if (list == bySource_.end()) return;
    const double scale = std::sqrt(std::fabs(key.a * key.d - key.b * key.c));
    if (!(scale > 0)) return;
    std::vector<Key> gone;
    for (const Key& k : list->second) {
        auto it = rasters_.find(k);
        if (it == rasters_.end()) continue;
        const Entry& e = it->second;
        if (e.lastUse == frame_ || unusedPrepared(e) || byteSize(e.image) < kLargeRasterBytes) continue;
        if (e.pool != Pool::Ordinary && e.pool != Pool::ShortLived && e.pool != Pool::Animated) continue;
        double other = std::sqrt(std::fabs(k.a * k.d - k.b * k.c));
        if (other > 0 && std::fabs(std::log(other / scale)) > std::log(kStandInScale)) {
            gone.push_back(k);
        } else if (e.pool == Pool::Ordinary && turnBetween(k, key) > kStandInTurn) {
            gone.push_back(k);
        }
    }
    for (const Key& k : gone) {
        auto it = rasters_.find(k);
        if (it != rasters_.end()) drop(it);
    }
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
    paintLeftAlongside();
    if (preparing_ || (pending_.empty() && jobs_.empty())) return;
    std::vector<Pending> now = std::move(pending_);
    pending_.clear();
    // What the render made leaves less time for the rest.
    double pixels = std::max(0.0, kBackgroundPixels - madePixels_);
    if (!alongside_) {
        paintStrips(now, pixels);
        return;
    }
    alongsidePixels_ = pixels;
    // Painted with the bands: those drawing one of them wait for its strips.
    for (auto& job : now) job.canvas->setUnpainted(static_cast<int>(job.strips.size() - job.painted));
    alongsideNow_ = std::move(now);
}

void RasterCache::paintLeftAlongside() {
    if (alongsideNow_.empty()) return;
    std::vector<Pending> now = std::move(alongsideNow_);
    alongsideNow_.clear();
    for (auto& job : now) job.canvas->setUnpainted(0);
    paintStrips(now, 0);
}

void RasterCache::paintAlongside(int count, const std::function<void(int)>& body) {
    std::vector<Pending> now = std::move(alongsideNow_);
    alongsideNow_.clear();
    // The strips come first, so that every strip a band waits for is being painted already: this
    // render's rasters largest first, then the share of those painted over several renders.
    std::vector<Item> items = unpaintedStrips(now);
    const std::size_t own = items.size();
    if (alongsidePixels_ > 0) {
        std::vector<Item> later = backgroundStrips(alongsidePixels_);
        items.insert(items.end(), later.begin(), later.end());
    }
    alongsidePixels_ = 0;
    const int strips = static_cast<int>(items.size());
    workers_.parallelFor(strips + count, [&](int i) {
        if (i >= strips) {
            body(i - strips);
            return;
        }
        const Item& item = items[static_cast<std::size_t>(i)];
        // Counted as painted even when painting fails, so that no band waits for ever.
        struct Painted {
            RasterImage* canvas;
            ~Painted() {
                if (canvas) canvas->stripPainted();
            }
        } painted{static_cast<std::size_t>(i) < own ? item.job->canvas.get() : nullptr};
        paintStrip(*item.job, item.job->strips[item.strip]);
    });
    if (items.empty()) return;
    takeIn(now, items);
}

std::vector<RasterCache::Item> RasterCache::unpaintedStrips(std::vector<Pending>& now) {
    std::vector<Item> items;
    for (auto& job : now)
        for (std::size_t i = job.painted; i < job.strips.size(); ++i) items.push_back({&job, i});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.job->canvas->byteSize() > b.job->canvas->byteSize();
    });
    return items;
}

std::vector<RasterCache::Item> RasterCache::backgroundStrips(double pixels) {
    std::vector<Item> items;
    double quota = pixels;
    std::erase_if(jobs_, [](const Pending& job) { return job.guard.expired(); });
    for (auto& job : jobs_) {
        std::size_t i = job.painted;
        if (i < job.strips.size() && (pixels < 0 || quota > 0)) job.keepAlive = job.guard.lock();
        for (; i < job.strips.size() && (pixels < 0 || quota > 0); ++i) {
            items.push_back({&job, i});
            quota -= double(job.canvas->width()) * (job.strips[i].y1 - job.strips[i].y0);
        }
        if (i < job.strips.size()) break;
    }
    return items;
}

void RasterCache::paintStrips(std::vector<Pending>& now, double pixels) {
    // Work items: the strips of this render's rasters, largest first, then those of the others up
    // to the pixel quota, first made first.
    std::vector<Item> items = unpaintedStrips(now);
    if (pixels != 0) {
        std::vector<Item> later = backgroundStrips(pixels);
        items.insert(items.end(), later.begin(), later.end());
    }
    workers_.parallelFor(static_cast<int>(items.size()), [&](int i) {
        const Item& item = items[static_cast<std::size_t>(i)];
        paintStrip(*item.job, item.job->strips[item.strip]);
    });
    takeIn(now, items);
}

void RasterCache::takeIn(std::vector<Pending>& now, const std::vector<Item>& items) {
    for (const Item& item : items) {
        const Strip& strip = item.job->strips[item.strip];
        if (!strip.failure.empty()) log("render: drawing failed: " + strip.failure);
        item.job->painted = std::max(item.job->painted, item.strip + 1);
    }
    // Rasters done. This render draws the whole canvas of its own; later ones the part that shows.
    std::vector<Pending*> done;
    for (auto& job : now) done.push_back(&job);
    for (auto& job : jobs_)
        if (job.painted == job.strips.size()) done.push_back(&job);
    workers_.parallelFor(static_cast<int>(done.size()),
                         [&](int j) { trim(*done[static_cast<std::size_t>(j)]); });
    for (auto& job : now) {
        if (!job.trim) continue;
        auto it = rasters_.find(job.key);
        if (it == rasters_.end() || it->second.image != job.canvas) continue;
        resize(it->second, byteSize(it->second.image), byteSize(job.trimmed));
        it->second.image = job.trimmed;
        it->second.offsetX += job.trimX;
        it->second.offsetY += job.trimY;
    }
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        Pending& job = *it;
        job.keepAlive.reset();
        if (job.painted < job.strips.size()) {
            ++it;
            continue;
        }
        if (!job.guard.expired() && !rasters_.count(job.key)) {
            std::shared_ptr<const RasterImage> image = job.canvas;
            if (job.trim) image = job.trimmed;
            store(
                job.key,
                Entry{job.guard, image, job.offX + job.trimX, job.offY + job.trimY, frame_, frame_, job.pool},
                job.pool);
        }
        it = jobs_.erase(it);
    }
}

bool RasterCache::BitmapEntry::outdated() const {
    if (!owned) return false;
    auto bitmap = owner.lock();
    return !bitmap || bitmap->version() != version;
}

std::shared_ptr<const RasterImage> RasterCache::colorTransformed(const BitmapData& bitmap,
                                                                 const ColorTransform& ct,
                                                                 std::weak_ptr<const BitmapData> owner) {
    if (bitmap.disposed() || bitmap.width() == 0 || bitmap.height() == 0) return nullptr;
    // A picture held in its drawn form is drawn from it: no copy.
    if (ct.isIdentity() && bitmap.heldAsDrawn()) return bitmap.premultiplied();
    BitmapKey key{bitmap.id(), ct};
    auto it = bitmaps_.find(key);
    if (it != bitmaps_.end() && it->second.version == bitmap.version()) {
        ++hits_;
        it->second.lastUse = frame_;
        return it->second.image;
    }
    ++misses_;
    auto image = RasterImage::fromStraight(bitmap.pixels().data(), bitmap.width(), bitmap.height(), &ct);
    const bool owned = !owner.expired();
    BitmapEntry entry{bitmap.version(), image, frame_, std::move(owner), owned};
    if (it != bitmaps_.end()) {
        bytes_ -= budgetBytes(it->first, it->second);
        it->second = std::move(entry);
    } else {
        it = bitmaps_.emplace(key, std::move(entry)).first;
    }
    bytes_ += budgetBytes(it->first, it->second);
    return image;
}

bool RasterCache::shownNow(const void* identity) const {
    auto it = shown_.find(identity);
    return it != shown_.end() && std::any_of(it->second.begin(), it->second.end(),
                                             [&](const Shown& sh) { return sh.frame == frame_; });
}

bool RasterCache::shownNowAtOtherScale(const Key& key) const {
    auto it = shown_.find(key.identity);
    if (it == shown_.end()) return false;
    const double scale = std::sqrt(std::fabs(key.a * key.d - key.b * key.c));
    bool now = false;
    for (const Shown& sh : it->second) {
        if (sh.frame != frame_) continue;
        now = true;
        double other = std::sqrt(std::fabs(sh.m.determinant()));
        if (std::fabs(other - scale) <= 0.001 * scale) return false;
    }
    return now;
}

void RasterCache::endFrame() {
    paintLeftAlongside();
    runs_.endFrame();
    for (auto it = rasters_.begin(); it != rasters_.end();) {
        const Entry& e = it->second;
        // Rasters of animated content wait for their animation to come back to them; others never
        // asked for again since they were made go soon.
        // Large rasters never reused go at once: a zoom makes a new one every frame or two.
        bool largeOnce =
            e.lastUse == e.created && e.pool == Pool::Ordinary && byteSize(e.image) >= kLargeRasterBytes;
        bool large = byteSize(e.image) >= kLargeRasterBytes;
        std::uint64_t keep = unusedPrepared(e)            ? kPreparedFrames
                             : largeOnce                  ? kKeepLargeFrames
                             : e.pool == Pool::ShortLived ? kKeepBitmapFrames
                             : e.pool == Pool::Animated   ? kLoopFrames
                             : e.lastUse != e.created     ? kKeepFrames
                                                          : kKeepBitmapFrames;
        bool superseded = false;
        if (large && (e.pool == Pool::ShortLived || e.pool == Pool::Animated) &&
            e.lastUse + kLeftBehindFrames < frame_) {
            superseded = shownNowAtOtherScale(it->first) ||
                         (e.pool == Pool::ShortLived && e.lastUse + kSupersededFrames < frame_ &&
                          shownNow(it->first.identity));
        }
        if (e.guard.expired() || e.lastUse + keep < frame_ || superseded)
            it = drop(it);
        else
            ++it;
    }
    if (frame_ % 8 == 0) {
        std::erase_if(sightings_, [&](const auto& kv) { return kv.second + kStableFrames < frame_; });
        std::erase_if(shown_, [&](const auto& kv) {
            return std::all_of(kv.second.begin(), kv.second.end(),
                               [&](const Shown& sh) { return sh.frame + 1 < frame_; });
        });
    }
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
        // Plain copies are drawn on and on while shown; colour-transformed ones are often made for
        // one frame of a fade.
        std::uint64_t keep = it->first.ct.isIdentity() ? kKeepFrames : kKeepBitmapFrames;
        if (it->second.lastUse + keep < frame_ || it->second.outdated()) {
            bytes_ -= budgetBytes(it->first, it->second);
            it = bitmaps_.erase(it);
        } else {
            ++it;
        }
    }
    // Stale entries hold their bytes only while the cache is well within its budget, rasters painted
    // ahead included: beyond kStaleShare of it, what no render drew for a while goes, oldest first
    // (animations' rasters wait a little longer for their loop).
    const std::size_t staleBudget = std::size_t(double(budget_) * kStaleShare);
    if (bytes_ > staleBudget) {
        auto isStale = [&](const Entry& e) {
            if (unusedPrepared(e)) return false;
            if (byteSize(e.image) >= kLargeRasterBytes)
                return e.lastUse + (e.pool == Pool::Animated ? kStaleFrames : kStaleLargeFrames) < frame_;
            if (e.pool == Pool::CheapStill || e.pool == Pool::Moving)
                return e.lastUse + kStaleCopyFrames < frame_;
            return e.pool != Pool::Animated && e.lastUse + kStaleFrames < frame_;
        };
        std::vector<std::pair<std::uint64_t, std::size_t>> ages;
        for (const auto& [k, e] : rasters_)
            if (isStale(e)) ages.emplace_back(e.lastUse, byteSize(e.image));
        const std::uint64_t cutoff = oldestHolding(std::move(ages), bytes_ - staleBudget, frame_);
        for (auto it = rasters_.begin(); it != rasters_.end();)
            it = isStale(it->second) && it->second.lastUse <= cutoff ? drop(it) : std::next(it);
    }
    // Rasters painted ahead for a render to come stay for it, outside the budget (they replace the
    // ones that render would make).
    const std::size_t prepared = poolBytes_[int(Pool::Prepared)];
    if (bytes_ > budget_ + prepared) {
        // Oldest first until within budget; what this frame used stays.
        std::vector<std::pair<std::uint64_t, std::size_t>> ages;
        for (const auto& [k, e] : rasters_)
            if (!unusedPrepared(e)) ages.emplace_back(e.lastUse, byteSize(e.image));
        for (const auto& [k, e] : bitmaps_)
            if (!k.ct.isIdentity()) ages.emplace_back(e.lastUse, byteSize(e.image));
        const std::uint64_t cutoff = oldestHolding(std::move(ages), bytes_ - budget_ - prepared, frame_);
        for (auto it = rasters_.begin(); it != rasters_.end();)
            it = it->second.lastUse > cutoff || unusedPrepared(it->second) ? std::next(it) : drop(it);
        std::erase_if(bitmaps_, [&](const auto& kv) {
            if (kv.second.lastUse > cutoff || kv.first.ct.isIdentity()) return false;
            bytes_ -= byteSize(kv.second.image);
            return true;
        });
    }
    ++frame_;
    madePixels_ = 0;
}

void RasterCache::release(const void* identity) {
    runs_.release(identity);
    auto ofIt = [&](const Pending& job) { return job.key.identity == identity; };
    if (std::any_of(jobs_.begin(), jobs_.end(), ofIt)) {
        // Strips left for the bands point into jobs_: painted first, so the job can go.
        paintLeftAlongside();
        std::erase_if(jobs_, ofIt);
    }
    shown_.erase(identity);
    auto list = bySource_.find(identity);
    if (list == bySource_.end()) return;
    const std::vector<Key> keys = list->second;  // drop() edits the list
    for (const Key& k : keys) {
        auto it = rasters_.find(k);
        if (it != rasters_.end()) drop(it);
    }
}

void RasterCache::releaseBitmap(std::uint64_t bitmapId) {
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
        if (it->first.id != bitmapId) {
            ++it;
            continue;
        }
        // Rasters made from the copy go with it (their source is the copy itself).
        release(it->second.image.get());
        bytes_ -= budgetBytes(it->first, it->second);
        it = bitmaps_.erase(it);
    }
}

void RasterCache::clear() {
    paintLeftAlongside();
    runs_.clear();
    jobs_.clear();
    shown_.clear();
    rasters_.clear();
    bySource_.clear();
    sightings_.clear();
    bitmaps_.clear();
    bytes_ = 0;
    poolBytes_ = {};
    hits_ = misses_ = 0;
}

}  // namespace platform
