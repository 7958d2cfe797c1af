#pragma once
// Matrix arithmetic of the pinch-zoom widget: the one-finger slide between touch snapshots, and
// matrices built from finger base lines. Static operations only.
#include <array>
#include <optional>

#include "platform/display/Matrix.h"
#include "platform/display/Point.h"

namespace platform {
class DisplayObject;
}

class MatrixHelper {
  public:
    // [0] first and [1] second touch when the last touch began; [2] first and [3] second touch now.
    using TouchPoints = std::array<std::optional<platform::Point>, 4>;

    // None for two fingers (both [1] and [3] set) or when [0] or [2] is missing; otherwise the slide
    // from [0] to [2]. rotate, maxScale and minScale are accepted and not used.
    static std::optional<platform::Matrix> deltaMatrixArray(const TouchPoints& pts, bool rotate = false,
                                                            double maxScale = 0, double minScale = 0);
    // The translation by to - from.
    static platform::Matrix slideMatrix(platform::Point from, platform::Point to);
    // The object's position (x, y); (0, 0) for none.
    static platform::Point location(const platform::DisplayObject* item);
    // The matrix of the base line from -> to: v = to - from, rescaled to |v| x length when length is
    // non-zero; (v.x, v.y, -v.y, v.x, from) with rotation, else (v.x, 0, 0, v.x, from). None when v
    // has length 0.
    static std::optional<platform::Matrix> matrixFromBaseLine(platform::Point from, platform::Point to,
                                                              bool rotate, double length = 0);
    // The translation to the point.
    static platform::Matrix resetMatrix(platform::Point point);

  private:
    // The inverse of the first base line's matrix followed by the second's, with a and d clamped into
    // [minScale, maxScale]; none when either base line is degenerate.
    static std::optional<platform::Matrix> deltaMatrix(platform::Point from0, platform::Point to0,
                                                       platform::Point from1, platform::Point to1,
                                                       bool rotate, double maxScale, double minScale);
};
