#pragma once
// A transition's snapshot against its scene drawn now from scratch, by a renderer and raster cache of
// their own: what a scene draws ahead must not change what its snapshot shows.
#include <algorithm>
#include <cstdlib>

#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"

namespace snapshotcheck {

// The largest difference of a channel between two pictures of the same size (256: sizes differ).
inline int largestDifference(const platform::BitmapData& a, const platform::BitmapData& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    int most = 0;
    const auto &pa = a.pixels(), &pb = b.pixels();
    for (std::size_t i = 0; i < pa.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(int((pa[i] >> shift) & 0xFF) - int((pb[i] >> shift) & 0xFF)));
    return most;
}

// The snapshot a transition has cut into its tiles, put together again from them (cut, the snapshot
// itself keeps no pixels).
inline platform::BitmapData cutSnapshot(const BitmapDataMaster& cache) {
    platform::BitmapData shot(cache.fade_sorce->width(), cache.fade_sorce->height(),
                              cache.fade_sorce->transparent());
    for (int r = 0; r < FadePop::kRows; ++r)
        for (int c = 0; c < FadePop::kColumns; ++c)
            if (auto tile = cache.getFadeBmp(r * FadePop::kColumns + c))
                shot.copyPixels(*tile, tile->rect(), {FadePop::kPitchX * c - 1, FadePop::kPitchY * r - 1});
    return shot;
}

// `shot` against `scene` as it is now, drawn as a snapshot from scratch on `pool`'s threads.
inline int differenceFromScratch(const platform::BitmapData& shot, platform::DisplayObject& scene,
                                 platform::RenderPool& pool) {
    platform::RasterCache cache(pool);
    platform::Renderer renderer(cache, pool);
    platform::BitmapData fresh(shot.width(), shot.height(), shot.transparent());
    FadePop::drawSnapshot(renderer, scene, &fresh);
    return largestDifference(shot, fresh);
}

}  // namespace snapshotcheck
