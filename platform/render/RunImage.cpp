/*
 * Encodes opaque pixels as runs of one repeated value and paints them back. Builders encode strips
 * independently, and join appends them in vector order, shifting each strip's row indices to fit
 * the shared run list. A strip refused for a pixel that is not opaque adds no rows, so join finds
 * too few and returns null for the whole picture.
 */
#include "platform/render/RunImage.h"

#include <algorithm>

namespace platform {

bool RunImage::Builder::addStrip(const std::uint32_t* pixels, int rows) {
    const std::size_t firstRow = rowStart_.size(), firstRun = runs_.size();
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t* row = pixels + std::size_t(r) * std::size_t(width_);
        rowStart_.push_back(std::uint32_t(runs_.size()));
        for (int x = 0; x < width_;) {
            const std::uint32_t p = row[x];
            if ((p >> 24) != 0xFF) {
                // Both lists go back to their size on entry, so rows this builder took from
                // earlier strips stay intact.
                rowStart_.resize(firstRow);
                runs_.resize(firstRun);
                return false;
            }
            int end = x + 1;
            while (end < width_ && row[end] == p) ++end;
            // Runs end with their row: the pixels A A B in a row of width 3 become {2, A}, {1, B}.
            runs_.push_back({std::uint32_t(end - x), p});
            x = end;
        }
    }
    return true;
}

std::shared_ptr<RunImage> RunImage::join(int width, int height, std::vector<Builder>& strips) {
    int rows = 0;
    std::size_t runs = 0;
    for (const Builder& b : strips) {
        if (b.width_ != width) return nullptr;
        rows += b.rows();
        runs += b.runs_.size();
    }
    if (width <= 0 || height <= 0 || rows != height) return nullptr;
    auto image = std::make_shared<RunImage>(Made{}, width, height);
    image->rowStart_.reserve(std::size_t(height) + 1);
    image->runs_.reserve(runs);
    for (Builder& b : strips) {
        // Row starts count from the strip's own first run. If 5 runs are already joined, a strip's
        // starts 0 and 3 become 5 and 8.
        const auto base = std::uint32_t(image->runs_.size());
        for (std::uint32_t start : b.rowStart_) image->rowStart_.push_back(base + start);
        image->runs_.insert(image->runs_.end(), b.runs_.begin(), b.runs_.end());
        b = Builder(width);  // its memory goes now
    }
    // Closing entry: fill() ends row r at rowStart_[r + 1], which for the last row is this one.
    image->rowStart_.push_back(std::uint32_t(image->runs_.size()));
    return image;
}

std::size_t RunImage::byteSize() const {
    return runs_.size() * sizeof(Run) + rowStart_.size() * sizeof(std::uint32_t);
}

void RunImage::fill(unsigned char* data, int stride, int offsetX, int offsetY, int x, int y,
                    const IntRect& area) const {
    const IntRect part = area.intersect({x, y, x + width_, y + height_});
    for (int row = part.y0; row < part.y1; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row + offsetY) * stride) + offsetX;
        const std::size_t r = std::size_t(row - y);
        int at = x;  // where the current run starts, in destination pixels
        for (std::uint32_t i = rowStart_[r]; i < rowStart_[r + 1] && at < part.x1; ++i) {
            const Run& run = runs_[i];
            // Clips the run to the visible part: a run of 10 starting at 4, with part spanning 8
            // to 12, fills pixels 8 to 11.
            const int from = std::max(at, part.x0), to = std::min(at + int(run.length), part.x1);
            if (from < to) std::fill(out + from, out + to, run.pixel);
            at += int(run.length);
        }
    }
}

std::vector<std::uint32_t> RunImage::pixels() const {
    std::vector<std::uint32_t> out(std::size_t(width_) * std::size_t(height_));
    fill(reinterpret_cast<unsigned char*>(out.data()), width_ * 4, 0, 0, 0, 0, {0, 0, width_, height_});
    return out;
}

}  // namespace platform
