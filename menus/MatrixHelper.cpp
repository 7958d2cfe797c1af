/*
 * Turns pairs of points into matrices and keeps no state between calls. deltaMatrixArray picks one
 * finger's two snapshots and hands them to slideMatrix, while deltaMatrix builds a frame from each
 * of two base lines and combines them. Input that yields no usable matrix gives nullopt, so
 * callers test the result before applying it.
 */
#include "menus/MatrixHelper.h"

#include <algorithm>

#include "platform/display/DisplayObject.h"

std::optional<platform::Matrix> MatrixHelper::deltaMatrixArray(const TouchPoints& pts, bool, double, double) {
    if (pts[1] && pts[3]) return std::nullopt;
    if (!pts[0] || !pts[2]) return std::nullopt;
    return slideMatrix(*pts[0], *pts[2]);
}

platform::Matrix MatrixHelper::slideMatrix(platform::Point from, platform::Point to) {
    return platform::Matrix::translation(to.x - from.x, to.y - from.y);
}

platform::Point MatrixHelper::location(const platform::DisplayObject* item) {
    if (!item) return {};
    return {item->x, item->y};
}

std::optional<platform::Matrix> MatrixHelper::matrixFromBaseLine(platform::Point from, platform::Point to,
                                                                 bool rotate, double length) {
    platform::Point v{to.x - from.x, to.y - from.y};
    if (v.length() == 0) return std::nullopt;
    if (length != 0) v = {v.x * length, v.y * length};  // |v| x length, same direction
    // With length 0 this maps (1, 0) onto to: from (0, 0) to (3, 4) gives a = 3, b = 4, c = -4, d
    // = 3.
    if (rotate) return platform::Matrix{v.x, v.y, -v.y, v.x, from.x, from.y};
    return platform::Matrix{v.x, 0, 0, v.x, from.x, from.y};
}

platform::Matrix MatrixHelper::resetMatrix(platform::Point point) {
    return platform::Matrix::translation(point.x, point.y);
}

std::optional<platform::Matrix> MatrixHelper::deltaMatrix(platform::Point from0, platform::Point to0,
                                                          platform::Point from1, platform::Point to1,
                                                          bool rotate, double maxScale, double minScale) {
    auto first = matrixFromBaseLine(from0, to0, rotate);
    auto second = matrixFromBaseLine(from1, to1, rotate);
    if (!first || !second) return std::nullopt;
    // Undoing the first frame and then applying the second carries a point to the same relative
    // place on the second base line.
    platform::Matrix m = first->inverted().then(*second);
    // std::clamp needs its lower bound at or below the upper, hence the min: limits 3 and 2 both
    // become 2.
    m.a = std::clamp(m.a, std::min(minScale, maxScale), maxScale);
    m.d = std::clamp(m.d, std::min(minScale, maxScale), maxScale);
    return m;
}
