#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/display/ColorTransform.h"

namespace platform::pixel {

// Conversions between straight 0xAARRGGBB and cairo's premultiplied ARGB32, and colour transforms
// on straight pixels. All results are rounded to the nearest unit.

// round(v * a / 255) for v, a in 0..255, exact.
inline std::uint32_t mulDiv255(std::uint32_t v, std::uint32_t a) {
    std::uint32_t t = v * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t premultiply(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    std::uint32_t r = mulDiv255((argb >> 16) & 0xFF, a);
    std::uint32_t g = mulDiv255((argb >> 8) & 0xFF, a);
    std::uint32_t b = mulDiv255(argb & 0xFF, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// min(255, (c * 255 + a / 2) / a) for every alpha a and channel c (row 0 unused).
extern const std::array<std::array<std::uint8_t, 256>, 256> kUnpremultiplied;

inline std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    const std::uint8_t* row = kUnpremultiplied[a].data();
    return (a << 24) | (std::uint32_t(row[(p >> 16) & 0xFF]) << 16) |
           (std::uint32_t(row[(p >> 8) & 0xFF]) << 8) | row[p & 0xFF];
}

inline std::uint32_t clampChannel(double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 255) return 255;
    return static_cast<std::uint32_t>(std::lround(v));
}

// out = in * multiplier + offset per channel, on a straight pixel.
inline std::uint32_t applyColorTransform(std::uint32_t argb, const ColorTransform& ct) {
    std::uint32_t a = clampChannel(double(argb >> 24) * ct.alphaMultiplier + ct.alphaOffset);
    std::uint32_t r = clampChannel(double((argb >> 16) & 0xFF) * ct.redMultiplier + ct.redOffset);
    std::uint32_t g = clampChannel(double((argb >> 8) & 0xFF) * ct.greenMultiplier + ct.greenOffset);
    std::uint32_t b = clampChannel(double(argb & 0xFF) * ct.blueMultiplier + ct.blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight `layer` (premultiplied) composited over straight `dest`; returns straight.
inline std::uint32_t overStraight(std::uint32_t layerPremul, std::uint32_t dest) {
    std::uint32_t la = layerPremul >> 24;
    if (la == 0) return dest;
    if (la == 255) return layerPremul;
    std::uint32_t da = dest >> 24;
    if (da == 0) return unpremultiply(layerPremul);
    if (da == 255) {  // over an opaque pixel: c = layer + dest * (1 - layer alpha)
        std::uint32_t keep = 255 - la;
        std::uint32_t r = ((layerPremul >> 16) & 0xFF) + mulDiv255((dest >> 16) & 0xFF, keep);
        std::uint32_t g = ((layerPremul >> 8) & 0xFF) + mulDiv255((dest >> 8) & 0xFF, keep);
        std::uint32_t b = (layerPremul & 0xFF) + mulDiv255(dest & 0xFF, keep);
        return 0xFF000000u | (std::min<std::uint32_t>(r, 255) << 16) |
               (std::min<std::uint32_t>(g, 255) << 8) | std::min<std::uint32_t>(b, 255);
    }
    double fa = la / 255.0;
    double keep = (da / 255.0) * (1.0 - fa);
    double oa = fa + keep;
    auto ch = [&](int shift) {
        double lc = ((layerPremul >> shift) & 0xFF) / 255.0;
        double dc = ((dest >> shift) & 0xFF) / 255.0;
        return clampChannel((lc + dc * keep) / oa * 255.0);
    };
    return (clampChannel(oa * 255.0) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace platform::pixel
