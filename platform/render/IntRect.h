/*
 * Does the rectangle arithmetic for clipping and joining pixel areas, treating inverted rectangles
 * as empty.
 */
#pragma once
#include <algorithm>

namespace platform {

// Half-open rectangle of device pixels [x0, x1) x [y0, y1).
struct IntRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool operator==(const IntRect&) const = default;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    IntRect intersect(const IntRect& o) const {
        IntRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        // Empty results become all zeros: x ranges [0, 4) and [6, 9) would otherwise leave the
        // inverted [6, 4).
        return r.empty() ? IntRect{} : r;
    }
    IntRect unite(const IntRect& o) const {
        // Empty inputs are skipped, or a default rectangle would stretch the union to the origin.
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool intersects(const IntRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1 && !empty() && !o.empty();
    }
};

}  // namespace platform
