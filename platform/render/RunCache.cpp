#include "platform/render/RunCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/RenderPool.h"

namespace platform {

namespace {

// Rows painted at a time by one thread, then encoded.
constexpr int kStripRows = 64;

}  // namespace

RunCache::Placed RunCache::picture(const void* identity, std::weak_ptr<const void> guard, int subpixelSteps,
                                   const Rectangle& bounds, const Matrix& m, const IntRect& target,
                                   const std::function<void(cairo_t*)>& paint) {
    if (std::fabs(m.b) > 1e-12 || std::fabs(m.c) > 1e-12 || !(m.a > 0) || !(m.d > 0)) return {};
    const double steps = std::max(1, subpixelSteps);
    Key key{identity, m.a, m.d, std::round(m.tx * steps) / steps, std::round(m.ty * steps) / steps, {}};
    Rectangle r = Matrix{key.a, 0, 0, key.d, key.tx, key.ty}.transformRect(bounds);
    if (r.isEmpty() || !(std::fabs(r.x) < 1e8 && std::fabs(r.y) < 1e8 && r.width < 1e8 && r.height < 1e8))
        return {};
    // Whole pixels the content touches, within what the target shows.
    key.window = IntRect{int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.right())),
                         int(std::ceil(r.bottom()))}
                     .intersect(target);
    if (key.window.empty()) return {};
    auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == pictures_.end() || it->guard.expired()) {
        // Content moved on: its pictures no render drew in this frame go (this one too, when its
        // source is gone), so that a source holds the pictures of the place it shows only, however
        // often it moves.
        std::erase_if(pictures_, [&](const Entry& e) {
            return e.key.identity == identity && (e.lastUse != frame_ || e.key == key);
        });
        pictures_.push_back({key, std::move(guard), make(key, paint), frame_});
        it = pictures_.end() - 1;
    }
    it->lastUse = frame_;
    if (!it->image) return {};
    return {it->image, key.window.x0, key.window.y0};
}

std::shared_ptr<const RunImage> RunCache::make(const Key& key, const std::function<void(cairo_t*)>& paint) {
    const IntRect& w = key.window;
    const int strips = (w.height() + kStripRows - 1) / kStripRows;
    std::vector<RunImage::Builder> built(std::size_t(strips), RunImage::Builder(w.width()));
    workers_.parallelFor(strips, [&](int s) {
        const int y0 = w.y0 + s * kStripRows, rows = std::min(kStripRows, w.y1 - y0);
        std::vector<std::uint32_t> pixels(std::size_t(w.width()) * std::size_t(rows), 0u);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                CAIRO_FORMAT_ARGB32, w.width(), rows, w.width() * 4);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, -w.x0, -y0);
        cairo_matrix_t place;
        cairo_matrix_init(&place, key.a, 0, 0, key.d, key.tx, key.ty);
        cairo_transform(cr, &place);
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        built[std::size_t(s)].addStrip(pixels.data(), rows);
    });
    // A strip with a pixel that is not opaque was left out: no picture.
    return RunImage::join(w.width(), w.height(), built);
}

void RunCache::release(const void* identity) {
    std::erase_if(pictures_, [&](const Entry& e) { return e.key.identity == identity; });
}

void RunCache::endFrame() {
    std::erase_if(pictures_,
                  [&](const Entry& e) { return e.guard.expired() || e.lastUse + kKeepFrames < frame_; });
    ++frame_;
}

std::size_t RunCache::bytes() const {
    std::size_t total = 0;
    for (const Entry& e : pictures_)
        if (e.image) total += e.image->byteSize();
    return total;
}

}  // namespace platform
