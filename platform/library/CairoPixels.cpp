#include "platform/library/CairoPixels.h"

#include <cstdint>
#include <cstring>

#include "platform/render/PixelOps.h"

namespace platform {

std::shared_ptr<BitmapData> bitmapFromSurface(cairo_surface_t* surface) {
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    auto bitmap = std::make_shared<BitmapData>(w, h, true, 0);
    straightFromSurface(surface, bitmap->mutablePixels().data());
    return bitmap;
}

void straightFromSurface(cairo_surface_t* surface, std::uint32_t* out) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint32_t* to = out + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) to[x] = pixel::unpremultiply(row[x]);
    }
}

cairo_surface_t* surfaceFromBitmap(const BitmapData& bitmap) {
    int w = bitmap.width(), h = bitmap.height();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const auto& px = bitmap.pixels();
    if (data && px.size() == std::size_t(w) * std::size_t(h)) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
            const std::uint32_t* in = px.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) row[x] = pixel::premultiply(in[x]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace platform
