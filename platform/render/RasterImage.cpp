#include "platform/render/RasterImage.h"

#include <algorithm>

#include "platform/render/PixelOps.h"

namespace platform {

RasterImage::RasterImage(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

std::shared_ptr<RasterImage> RasterImage::fromStraight(const std::uint32_t* pixels, int width, int height,
                                                       const ColorTransform* colorTransform) {
    auto image = std::make_shared<RasterImage>(width, height);
    std::size_t n = image->pixels_.size();
    std::uint32_t* out = image->pixels_.data();
    if (colorTransform && !colorTransform->isIdentity()) {
        const ColorTransform ct = *colorTransform;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = pixel::premultiply(pixel::applyColorTransform(pixels[i], ct));
    } else {
        for (std::size_t i = 0; i < n; ++i) out[i] = pixel::premultiply(pixels[i]);
    }
    image->updateOpaque();
    return image;
}

void RasterImage::updateOpaque() {
    opaque_ = !pixels_.empty() &&
              std::all_of(pixels_.begin(), pixels_.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

bool RasterImage::inkExtent(int& x0, int& y0, int& x1, int& y1) const {
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        int first = 0;
        while (first < width_ && row[first] == 0) ++first;
        if (first == width_) continue;
        int last = width_ - 1;
        while (row[last] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return false;
    x0 = left;
    y0 = top;
    x1 = right + 1;
    y1 = bottom + 1;
    return true;
}

std::shared_ptr<RasterImage> RasterImage::trimmed(int& offsetX, int& offsetY) const {
    int left = 0, top = 0, x1 = 0, y1 = 0;
    offsetX = offsetY = 0;
    if (!inkExtent(left, top, x1, y1)) return nullptr;
    int bottom = y1 - 1;
    auto out = std::make_shared<RasterImage>(x1 - left, y1 - top);
    for (int y = top; y <= bottom; ++y)
        std::copy_n(pixels_.data() + static_cast<std::size_t>(y) * width_ + left, out->width_,
                    out->pixels_.data() + static_cast<std::size_t>(y - top) * out->width_);
    out->updateOpaque();
    offsetX = left;
    offsetY = top;
    return out;
}

cairo_surface_t* RasterImage::wrap(bool withAlpha) const {
    // cairo never writes through a source surface; the const_cast only satisfies its signature.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels_.data()));
    return cairo_image_surface_create_for_data(
        data, opaque_ && !withAlpha ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width_, height_, stride());
}

void RasterImage::applyColorTransform(const ColorTransform& ct) {
    if (ct.isIdentity()) return;
    applyColorTransform(ct, 0, height_);
    updateOpaque();
}

void RasterImage::applyColorTransform(const ColorTransform& ct, int y0, int y1) {
    if (ct.isIdentity()) return;
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, y0, height_);
    auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(y0) * width_;
    auto to = pixels_.begin() + static_cast<std::ptrdiff_t>(y1) * width_;
    for (auto p = from; p != to; ++p)
        *p = pixel::premultiply(pixel::applyColorTransform(pixel::unpremultiply(*p), ct));
}

}  // namespace platform
