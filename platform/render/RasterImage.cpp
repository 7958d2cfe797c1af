/*
 * Holds a picture's premultiplied pixels in one buffer and offers the whole-picture work on them:
 * filling from straight colours, finding opacity and ink, cutting and recolouring. The buffer
 * comes zeroed from a shared pool or is taken over from a vector, and the deleter of `pixels_`
 * carries what is needed to give it back. `opaque_` does not follow writes to the pixels, so code
 * that changes them must call updateOpaque() afterwards, before wrap() picks a cairo format by it.
 */
#include "platform/render/RasterImage.h"

#include <algorithm>
#include <new>

#include "platform/render/PixelOps.h"
#include "platform/render/PixelPool.h"

namespace platform {

// Without a pool the pixels lie in `taken`, which frees them when this deleter is itself
// destroyed.
void RasterImage::Free::operator()(std::uint32_t* p) const {
    if (pool) pool->release(p, bytes);
}

RasterImage::RasterImage(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(nullptr, Free()) {
    // Zeroed memory, without a pass over it here. The pool gives back the memory of freed pictures
    // (they come and go during animations), which the heap would keep as holes.
    std::size_t n = std::max<std::size_t>(1, pixelCount());
    // An empty picture still gets one pixel, so that data() is not null: 0 x 5 asks for 4 bytes.
    std::size_t bytes = n * sizeof(std::uint32_t);
    std::shared_ptr<PixelPool> pool = PixelPool::shared();
    void* p = pool->allocate(bytes);
    if (!p) throw std::bad_alloc();
    // The deleter shares ownership of the pool, which therefore outlives the pixels it has to take
    // back.
    pixels_ =
        std::unique_ptr<std::uint32_t[], Free>(static_cast<std::uint32_t*>(p), Free{bytes, std::move(pool)});
}

RasterImage::RasterImage(Taken, int width, int height, std::vector<std::uint32_t>&& pixels)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(nullptr, Free()) {
    // Must come before data() is read, as growing may move the buffer. Missing pixels become
    // transparent and surplus ones are dropped: 3 pixels for a 2 x 2 picture gain a fourth of 0.
    pixels.resize(std::max<std::size_t>(1, pixelCount()), 0u);
    std::uint32_t* at = pixels.data();
    Free keep;
    keep.taken = std::move(pixels);  // the buffer moves with the vector: `at` stays valid
    pixels_ = std::unique_ptr<std::uint32_t[], Free>(at, std::move(keep));
}

std::shared_ptr<RasterImage> RasterImage::fromStraight(std::vector<std::uint32_t>&& pixels, int width,
                                                       int height) {
    auto image = std::make_shared<RasterImage>(Taken{}, width, height, std::move(pixels));
    std::uint32_t* out = image->mutableData();
    for (std::size_t i = 0, n = image->pixelCount(); i < n; ++i) out[i] = pixel::premultiply(out[i]);
    image->updateOpaque();
    return image;
}

// `pixels` must hold width x height values; a negative size is clamped to 0 and reads none. The
// colour transform works on straight colours, so it comes before premultiplying.
std::shared_ptr<RasterImage> RasterImage::fromStraight(const std::uint32_t* pixels, int width, int height,
                                                       const ColorTransform* colorTransform) {
    auto image = std::make_shared<RasterImage>(width, height);
    std::size_t n = image->pixelCount();
    std::uint32_t* out = image->mutableData();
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

bool RasterImage::opaqueRows(int y0, int y1) const {
    y0 = std::clamp(y0, 0, height_);
    // A reversed range becomes empty, and for an empty range the answer is true.
    y1 = std::clamp(y1, y0, height_);
    const std::uint32_t* from = data() + static_cast<std::size_t>(y0) * width_;
    const std::uint32_t* to = data() + static_cast<std::size_t>(y1) * width_;
    return std::all_of(from, to, [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

void RasterImage::updateOpaque() {
    // The size test is needed because opaqueRows() accepts an empty picture.
    opaque_ = pixelCount() > 0 && opaqueRows(0, height_);
}

// Narrows each row from both ends and merges the results. The four outputs are written only on
// success. With a single inked pixel at column 2 of row 4 the result is x0 = 2, x1 = 3, y0 = 4, y1
// = 5.
bool RasterImage::inkExtent(int& x0, int& y0, int& x1, int& y1, int rowFrom, int rowTo) const {
    if (rowTo < 0) rowTo = height_;
    rowFrom = std::clamp(rowFrom, 0, height_);
    rowTo = std::clamp(rowTo, rowFrom, height_);
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = rowFrom; y < rowTo; ++y) {
        const std::uint32_t* row = data() + static_cast<std::size_t>(y) * width_;
        int first = 0;
        while (first < width_ && row[first] == 0) ++first;
        if (first == width_) continue;
        // No lower bound is needed: the pixel at `first` is not zero and stops the scan.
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

std::shared_ptr<RasterImage> RasterImage::cut(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, x0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, y0, height_);
    auto out = std::make_shared<RasterImage>(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        std::copy_n(data() + static_cast<std::size_t>(y) * width_ + x0, out->width_,
                    out->mutableData() + static_cast<std::size_t>(y - y0) * out->width_);
    // Computed afresh, since an opaque part can be cut from a picture that is not opaque as a
    // whole.
    out->updateOpaque();
    return out;
}

std::shared_ptr<RasterImage> RasterImage::trimmed(int& offsetX, int& offsetY) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Set first, so that the offsets are defined even when null is returned.
    offsetX = offsetY = 0;
    if (!inkExtent(x0, y0, x1, y1)) return nullptr;
    offsetX = x0;
    offsetY = y0;
    return cut(x0, y0, x1, y1);
}

cairo_surface_t* RasterImage::wrap(bool withAlpha) const {
    // cairo never writes through a source surface; the const_cast only satisfies its signature.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(data()));
    // RGB24 has the same 4-byte pixels but ignores the alpha byte, so one buffer and stride serve
    // both formats.
    return cairo_image_surface_create_for_data(
        bytes, opaque_ && !withAlpha ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width_, height_, stride());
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
    // Rows follow each other without padding, so a band is one continuous stretch of pixels.
    std::uint32_t* from = mutableData() + static_cast<std::size_t>(y0) * width_;
    std::uint32_t* to = mutableData() + static_cast<std::size_t>(y1) * width_;
    for (std::uint32_t* p = from; p != to; ++p)
        *p = pixel::premultiply(pixel::applyColorTransform(pixel::unpremultiply(*p), ct));
}

}  // namespace platform
