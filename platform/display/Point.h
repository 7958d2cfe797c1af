/*
 * Plain coordinate pair defaulting to the origin, with exact equality and lengths computed through
 * hypot.
 */
#pragma once
#include <cmath>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    double length() const { return std::hypot(x, y); }
    static double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

}  // namespace platform
