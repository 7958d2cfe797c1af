#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/IntRect.h"

namespace platform {

// An opaque picture kept as runs of equal pixels, row by row: a large picture of flat colours (a
// backdrop) takes a small part of the memory of its raster, and is drawn at whole pixels by
// filling each run. Immutable once built; shared read-only between render threads.
class RunImage {
  public:
    struct Run {
        std::uint32_t length;
        std::uint32_t pixel;  // premultiplied ARGB, alpha 255
    };

    // Encodes rows of `width` premultiplied pixels, a strip at a time, in order from the top.
    class Builder {
      public:
        explicit Builder(int width) : width_(width) {}
        // The rows of one strip: false (the strip left out) when a pixel is not opaque.
        bool addStrip(const std::uint32_t* pixels, int rows);
        int rows() const { return int(rowStart_.size()); }

      private:
        friend class RunImage;
        int width_;
        std::vector<std::uint32_t> rowStart_;  // index of each row's first run
        std::vector<Run> runs_;
    };
    // The strips' builders, in order, as one picture (null when any strip is missing or the rows
    // are not `height`).
    static std::shared_ptr<RunImage> join(int width, int height, std::vector<Builder>& strips);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t byteSize() const;

    // Writes the pixels of the picture placed with its top-left pixel at (x, y) that fall in
    // `area` into `data`, whose pixel (X, Y) lies at data + (Y + offsetY) * stride + (X + offsetX) * 4.
    void fill(unsigned char* data, int stride, int offsetX, int offsetY, int x, int y,
              const IntRect& area) const;

    // Every pixel, for tests and checks.
    std::vector<std::uint32_t> pixels() const;

  private:
    struct Made {};

  public:
    RunImage(Made, int width, int height) : width_(width), height_(height) {}

  private:
    int width_, height_;
    std::vector<std::uint32_t> rowStart_;  // height + 1 entries
    std::vector<Run> runs_;
};

}  // namespace platform
