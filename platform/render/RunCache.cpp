#include "platform/render/RunCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/RenderPool.h"

namespace platform {

namespace {

// Positions are kept to a quarter pixel, as rasters of drawings are.
constexpr int kSubpixelSteps = 4;
// Rows painted at a time by one thread, then encoded.
constexpr int kStripRows = 64;

}  // namespace

std::size_t RunCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.identity);
    for (double v : {k.a, k.d, k.tx, k.ty}) h = h * 1000003u ^ std::hash<double>()(v);
    for (int v : {k.window.x0, k.window.y0, k.window.x1, k.window.y1}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

RunCache::Placed RunCache::picture(const void* identity, std::weak_ptr<const void> guard,
                                   const Rectangle& bounds, const Matrix& m, const IntRect& target,
                                   const std::function<void(cairo_t*)>& paint) {
    if (std::fabs(m.b) > 1e-12 || std::fabs(m.c) > 1e-12 || !(m.a > 0) || !(m.d > 0)) return {};
    Key key{identity,
            m.a,
            m.d,
            std::round(m.tx * kSubpixelSteps) / kSubpixelSteps,
            std::round(m.ty * kSubpixelSteps) / kSubpixelSteps,
            {}};
    Rectangle r = Matrix{key.a, 0, 0, key.d, key.tx, key.ty}.transformRect(bounds);
    if (r.isEmpty() || !(std::fabs(r.x) < 1e8 && std::fabs(r.y) < 1e8 && r.width < 1e8 && r.height < 1e8))
        return {};
    // Whole pixels the content touches, within what the target shows.
    key.window = IntRect{int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.right())),
                         int(std::ceil(r.bottom()))}
                     .intersect(target);
    if (key.window.empty()) return {};
    auto it = pictures_.find(key);
    if (it == pictures_.end() || it->second.guard.expired()) {
        // Content moved on: its pictures no render drew in this frame go, so that a source holds
        // the pictures of the place it shows only, however often it moves.
        std::erase_if(pictures_, [&](const auto& kv) {
            return kv.first.identity == identity && kv.second.lastUse != frame_ && !(kv.first == key);
        });
        Entry entry{std::move(guard), make(key, paint), frame_};
        it = pictures_.insert_or_assign(key, std::move(entry)).first;
    }
    it->second.lastUse = frame_;
    if (!it->second.image) return {};
    return {it->second.image, key.window.x0, key.window.y0};
}

std::shared_ptr<const RunImage> RunCache::make(const Key& key, const std::function<void(cairo_t*)>& paint) {
    const IntRect& w = key.window;
    const int strips = (w.height() + kStripRows - 1) / kStripRows;
    std::vector<RunImage::Builder> built(std::size_t(strips), RunImage::Builder(w.width()));
    std::vector<char> opaque(std::size_t(strips), 0);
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
        opaque[std::size_t(s)] = built[std::size_t(s)].addStrip(pixels.data(), rows);
    });
    if (!std::all_of(opaque.begin(), opaque.end(), [](char o) { return o != 0; })) return nullptr;
    return RunImage::join(w.width(), w.height(), built);
}

void RunCache::release(const void* identity) {
    std::erase_if(pictures_, [&](const auto& kv) { return kv.first.identity == identity; });
}

void RunCache::endFrame() {
    std::erase_if(pictures_, [&](const auto& kv) {
        return kv.second.guard.expired() || kv.second.lastUse + kKeepFrames < frame_;
    });
    ++frame_;
}

std::size_t RunCache::bytes() const {
    std::size_t total = 0;
    for (const auto& [key, entry] : pictures_)
        if (entry.image) total += entry.image->byteSize();
    return total;
}

}  // namespace platform
