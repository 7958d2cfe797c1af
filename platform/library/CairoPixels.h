#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/display/BitmapData.h"

namespace platform {

// Copies between cairo's premultiplied ARGB32 image surfaces and straight BitmapData.

// A new straight bitmap with the surface's pixels (the surface is flushed first).
std::shared_ptr<BitmapData> bitmapFromSurface(cairo_surface_t* surface);
// The surface's pixels, straight, into width x height words at `out`.
void straightFromSurface(cairo_surface_t* surface, std::uint32_t* out);
// A new premultiplied ARGB32 image surface with the bitmap's pixels; the caller destroys it.
cairo_surface_t* surfaceFromBitmap(const BitmapData& bitmap);

}  // namespace platform
