/*
 * Stores a corner and a size and derives the far edges from them; unions and intersections are
 * worked out on edges, then turned back into a size.
 */
#pragma once
#include <algorithm>

#include "platform/display/Point.h"

namespace platform {

// Axis-aligned rectangle. An empty rectangle (width or height <= 0) contributes nothing to a union.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rectangle&) const = default;
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(double px, double py) const {
        // The right and bottom edges are outside: with x 0 and width 10, 0 is in and 10 is not.
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    // Union that treats empty rectangles as nothing.
    Rectangle unite(const Rectangle& o) const {
        // Two empty rectangles give this one back, position included.
        if (o.isEmpty()) return *this;
        if (isEmpty()) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    Rectangle intersection(const Rectangle& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Rectangles that only touch count as disjoint and give the default rectangle at the
        // origin.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
};

}  // namespace platform
