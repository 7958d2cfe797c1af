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

void paintStraight(std::uint32_t* pixels, int width, int height, const CairoPaint& paint) {
    if (width <= 0 || height <= 0) return;
    // ARGB32 rows are whole words, so cairo takes the pixels' own rows of width words as they are.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    // Cairo draws the first shapes on a surface it knows to be clear by other rules (with other
    // rounding) than over pixels it was handed: clearing them through cairo makes it know, so the
    // pixels match a new surface's.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    const std::size_t n = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < n; ++i) pixels[i] = pixel::unpremultiply(pixels[i]);
}

std::shared_ptr<BitmapData> paintBitmap(int width, int height, const CairoPaint& paint) {
    auto bitmap = std::make_shared<BitmapData>(width, height, true, 0);
    paintStraight(bitmap->mutablePixels().data(), bitmap->width(), bitmap->height(), paint);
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
