#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"
#include "platform/render/IntRect.h"
#include "platform/render/RunImage.h"

namespace platform {

class RenderPool;

// Pictures of still, opaque content of flat colours (backdrops) kept as runs of equal pixels
// (RunImage) rather than as rasters. A picture is made when first asked for, on the band threads
// a strip at a time, of what the target shows of the content; it serves every render asking for
// the same content at the same place and goes a while after the last of them, or with its source,
// or as soon as the content is asked for at another place (unless both are drawn in one render).
// Called on the main thread only.
class RunCache {
  public:
    explicit RunCache(RenderPool& pool) : workers_(pool) {}
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;

    struct Placed {
        std::shared_ptr<const RunImage> image;  // null: drawn otherwise (see picture())
        int x = 0, y = 0;                       // device position of its top-left pixel
    };
    // The content `paint` draws (local coordinates through cr's matrix, on any thread, several calls
    // at once), of local extent `bounds`, placed by `m` (its position kept to 1 / subpixelSteps of a
    // pixel), as far as `target` shows it. Null when `m` turns or skews it, or when it has a pixel
    // that is not opaque there (it is not painted again to find that out while it stays put).
    Placed picture(const void* identity, std::weak_ptr<const void> guard, int subpixelSteps,
                   const Rectangle& bounds, const Matrix& m, const IntRect& target,
                   const std::function<void(cairo_t*)>& paint);

    // Drops the pictures of `identity` at once.
    void release(const void* identity);
    // Ages the pictures (once per render) and drops those not asked for lately.
    void endFrame();
    void clear() { pictures_.clear(); }
    std::size_t bytes() const;

    // Frames a picture not asked for stays.
    static constexpr std::uint64_t kKeepFrames = 30;

  private:
    struct Key {
        const void* identity;
        double a, d, tx, ty;  // tx, ty on the grid pictures are placed to
        IntRect window;       // the device pixels it holds
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::weak_ptr<const void> guard;
        std::shared_ptr<const RunImage> image;  // null: not opaque
        std::uint64_t lastUse = 0;
    };
    std::shared_ptr<const RunImage> make(const Key& key, const std::function<void(cairo_t*)>& paint);

    RenderPool& workers_;
    std::vector<Entry> pictures_;  // a few: one per backdrop shown, for the place it shows
    std::uint64_t frame_ = 1;
};

}  // namespace platform
