#pragma once
// A transition snapshot drawn ahead: a renderer with a raster cache of its own, so that drawing a
// scene's snapshot in the frames before it is needed makes its rasters (at the snapshot's scale)
// without touching the screen's cache, whose history decides what later frames show. The snapshot
// drawn through it when needed finds them made.
#include <memory>
#include <vector>

#include "platform/render/RasterCache.h"
#include "platform/render/Renderer.h"

namespace platform {
class BitmapData;
class DisplayObject;
class RenderPool;
}  // namespace platform

class SnapshotRenderer {
  public:
    explicit SnapshotRenderer(platform::RenderPool& pool);
    SnapshotRenderer(const SnapshotRenderer&) = delete;
    SnapshotRenderer& operator=(const SnapshotRenderer&) = delete;

    // Draws the snapshot of `scene` as it is now into a scratch picture, keeping the rasters made;
    // `leftOut` is hidden for that drawing (what is drawn in a later step) and shown as it was after.
    void warm(platform::DisplayObject& scene,
              const std::vector<std::shared_ptr<platform::DisplayObject>>& leftOut = {});
    // Draws the snapshot of `scene` into `target` (as FadePop::drawSnapshot does), then counts it as
    // a picture of the screen's cache too, so that the screen's cache ages as it does when the
    // snapshot is drawn through it.
    void draw(platform::DisplayObject& scene, platform::BitmapData* target);
    // Through `ahead` when the snapshot was drawn ahead, else straight through the screen's renderer.
    static void draw(SnapshotRenderer* ahead, platform::DisplayObject& scene, platform::BitmapData* target);

  private:
    platform::RasterCache cache_;
    platform::Renderer renderer_;
};
