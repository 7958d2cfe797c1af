#pragma once
#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/display/ColorTransform.h"

namespace platform {

class PixelPool;

// An immutable-once-built picture in cairo's premultiplied ARGB32 layout: the form in which the
// renderer draws bitmaps and rasterised drawings and texts. Shared read-only between render threads;
// each thread wraps the pixels in its own cairo surface (cairo surfaces are not safe to share as
// sources across threads).
class RasterImage {
  public:
    RasterImage(int width, int height);  // transparent
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    // Premultiplied copy of straight 0xAARRGGBB pixels, optionally through a colour transform.
    static std::shared_ptr<RasterImage> fromStraight(const std::uint32_t* pixels, int width, int height,
                                                     const ColorTransform* colorTransform = nullptr);
    // The same made of the pixels themselves, width x height of them, premultiplied in place and
    // kept as the image's own (nothing copied).
    static std::shared_ptr<RasterImage> fromStraight(std::vector<std::uint32_t>&& pixels, int width,
                                                     int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    std::size_t pixelCount() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    std::size_t byteSize() const { return pixelCount() * 4; }
    // Rows top to bottom, width() pixels each. The zeroed memory is not touched until written, so
    // that the threads painting a large raster also take its page faults.
    const std::uint32_t* data() const { return pixels_.get(); }
    std::uint32_t* mutableData() { return pixels_.get(); }
    std::span<const std::uint32_t> pixels() const { return {data(), pixelCount()}; }
    std::span<std::uint32_t> mutablePixels() { return {mutableData(), pixelCount()}; }

    // Every pixel opaque: drawn as a picture without alpha, which cairo copies fastest.
    bool opaque() const { return opaque_; }
    // Recomputes opaque() after the pixels were written, or sets what the writer found.
    void updateOpaque();
    void setOpaque(bool opaque) { opaque_ = opaque && pixelCount() > 0; }
    // Whether every pixel of rows [y0, y1) is opaque.
    bool opaqueRows(int y0, int y1) const;

    // A raster painted on other threads while a render draws: its strips still to paint. Drawing it
    // waits for them (awaitPainted) rather than showing it half painted.
    void setUnpainted(int strips) { unpainted_.store(strips, std::memory_order_relaxed); }
    void stripPainted() {
        if (unpainted_.fetch_sub(1, std::memory_order_acq_rel) == 1) unpainted_.notify_all();
    }
    bool beingPainted() const { return unpainted_.load(std::memory_order_acquire) > 0; }
    void awaitPainted() const {
        for (int left; (left = unpainted_.load(std::memory_order_acquire)) > 0;) unpainted_.wait(left);
    }

    // A new cairo surface over the pixels (the caller destroys it; the image must outlive it).
    // Drawing into it is allowed only while nobody else uses the image. An opaque image is wrapped
    // without alpha (copied fastest) unless `withAlpha`: pixman resamples (scales, turns) pictures
    // with alpha much faster.
    cairo_surface_t* wrap(bool withAlpha = false) const;

    // The smallest part holding every non-transparent pixel, as a new image with its offset in
    // this one; null when everything is transparent.
    std::shared_ptr<RasterImage> trimmed(int& offsetX, int& offsetY) const;
    // The same part of rows [x0, x1) x [y0, y1) of this image, as a new image.
    std::shared_ptr<RasterImage> cut(int x0, int y0, int x1, int y1) const;

    // Applies a colour transform in place (unpremultiply, transform, premultiply), to every row or
    // to rows [y0, y1) (then opaque() is left to updateOpaque).
    void applyColorTransform(const ColorTransform& ct);
    void applyColorTransform(const ColorTransform& ct, int y0, int y1);

    // The smallest rectangle [x0, x1) x [y0, y1) holding every non-transparent pixel of rows
    // [rowFrom, rowTo) (all rows by default); false when they are all transparent.
    bool inkExtent(int& x0, int& y0, int& x1, int& y1, int rowFrom = 0, int rowTo = -1) const;

  private:
    struct Taken {};

  public:
    // For fromStraight: over `pixels`, resized to width x height.
    RasterImage(Taken, int width, int height, std::vector<std::uint32_t>&& pixels);

  private:
    struct Free {
        Free(std::size_t size = 0, std::shared_ptr<PixelPool> from = nullptr)
            : bytes(size), pool(std::move(from)) {}
        std::size_t bytes;
        std::shared_ptr<PixelPool> pool;
        std::vector<std::uint32_t> taken;  // the pixels of an image made of them, freed with it
        void operator()(std::uint32_t* p) const;
    };
    int width_, height_;
    bool opaque_ = false;
    std::atomic<int> unpainted_{0};
    std::unique_ptr<std::uint32_t[], Free> pixels_;
};

}  // namespace platform
