#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/display/BitmapData.h"

namespace platform {

// Copies between cairo's premultiplied ARGB32 image surfaces and straight BitmapData.

// Draws on a cairo context over the pixels of a picture being made.
using CairoPaint = std::function<void(cairo_t*)>;

// Paints through cairo into width x height straight words at `pixels`, cleared to transparent
// first: cairo draws on them premultiplied and they are turned straight in place after, so the
// picture is not held twice (a surface and its straight copy) while it is made.
void paintStraight(std::uint32_t* pixels, int width, int height, const CairoPaint& paint);
// A new transparent straight bitmap painted as paintStraight does.
std::shared_ptr<BitmapData> paintBitmap(int width, int height, const CairoPaint& paint);
// A new straight bitmap with the surface's pixels (the surface is flushed first).
std::shared_ptr<BitmapData> bitmapFromSurface(cairo_surface_t* surface);
// The surface's pixels, straight, into width x height words at `out`.
void straightFromSurface(cairo_surface_t* surface, std::uint32_t* out);
// A new premultiplied ARGB32 image surface with the bitmap's pixels; the caller destroys it.
cairo_surface_t* surfaceFromBitmap(const BitmapData& bitmap);

}  // namespace platform
