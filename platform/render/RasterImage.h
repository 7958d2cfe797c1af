#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/ColorTransform.h"

namespace platform {

// An immutable-once-built picture in cairo's premultiplied ARGB32 layout: the form in which the
// renderer draws bitmaps and rasterised drawings and texts. Shared read-only between render threads;
// each thread wraps the pixels in its own cairo surface (cairo surfaces are not safe to share as
// sources across threads).
class RasterImage {
  public:
    RasterImage(int width, int height);  // transparent

    // Premultiplied copy of straight 0xAARRGGBB pixels, optionally through a colour transform.
    static std::shared_ptr<RasterImage> fromStraight(const std::uint32_t* pixels, int width, int height,
                                                     const ColorTransform* colorTransform = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    std::size_t byteSize() const { return pixels_.size() * 4; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::vector<std::uint32_t>& mutablePixels() { return pixels_; }

    // Every pixel opaque: drawn as a picture without alpha, which cairo copies fastest.
    bool opaque() const { return opaque_; }
    // Recomputes opaque() after the pixels were written.
    void updateOpaque();

    // A new cairo surface over the pixels (the caller destroys it; the image must outlive it).
    // Drawing into it is allowed only while nobody else uses the image. An opaque image is wrapped
    // without alpha (copied fastest) unless `withAlpha`: pixman resamples (scales, turns) pictures
    // with alpha much faster.
    cairo_surface_t* wrap(bool withAlpha = false) const;

    // The smallest part holding every non-transparent pixel, as a new image with its offset in
    // this one; null when everything is transparent.
    std::shared_ptr<RasterImage> trimmed(int& offsetX, int& offsetY) const;

    // Applies a colour transform in place (unpremultiply, transform, premultiply), to every row or
    // to rows [y0, y1) (then opaque() is left to updateOpaque).
    void applyColorTransform(const ColorTransform& ct);
    void applyColorTransform(const ColorTransform& ct, int y0, int y1);

    // The smallest rectangle [x0, x1) x [y0, y1) holding every non-transparent pixel; false when
    // everything is transparent.
    bool inkExtent(int& x0, int& y0, int& x1, int& y1) const;

  private:
    int width_, height_;
    bool opaque_ = false;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace platform
