/*
 * Draws a scene through a private renderer and raster cache, either into a throwaway bitmap that
 * fills the cache or into the real target, which then reuses those rasters.
 */
#include "app/SnapshotRenderer.h"

#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "platform/app/Runtime.h"
#include "platform/display/BitmapData.h"

SnapshotRenderer::SnapshotRenderer(platform::RenderPool& pool) : cache_(pool), renderer_(cache_, pool) {}

void SnapshotRenderer::warm(platform::DisplayObject& scene,
                            const std::vector<std::shared_ptr<platform::DisplayObject>>& leftOut) {
    // Earlier flags are kept by position, so an object already hidden stays hidden afterwards.
    // List each object once: a second entry would record the false just set.
    std::vector<bool> was;
    was.reserve(leftOut.size());
    for (const auto& o : leftOut) {
        was.push_back(o->visible);
        o->visible = false;
    }
    platform::BitmapData scratch(BitmapDataMaster::kSnapshotWidth, BitmapDataMaster::kSnapshotHeight, false,
                                 0);
    FadePop::drawSnapshot(renderer_, scene, &scratch);
    for (std::size_t i = 0; i < leftOut.size(); ++i) leftOut[i]->visible = was[i];
}

void SnapshotRenderer::draw(platform::DisplayObject& scene, platform::BitmapData* target) {
    if (!target) return;
    FadePop::drawSnapshot(renderer_, scene, target);
    // The drawing bypassed the screen's cache, so its frame is ended by hand.
    if (auto* rt = platform::Runtime::current()) rt->rasterCache().endFrame();
}

void SnapshotRenderer::draw(SnapshotRenderer* ahead, platform::DisplayObject& scene,
                            platform::BitmapData* target) {
    if (ahead)
        ahead->draw(scene, target);
    else
        FadePop::drawSnapshot(scene, target);
}
