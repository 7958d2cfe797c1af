#include "app/SnapshotRenderer.h"

#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "platform/app/Runtime.h"
#include "platform/display/BitmapData.h"

SnapshotRenderer::SnapshotRenderer(platform::RenderPool& pool) : cache_(pool), renderer_(cache_, pool) {}

void SnapshotRenderer::warm(platform::DisplayObject& scene) {
    platform::BitmapData scratch(BitmapDataMaster::kSnapshotWidth, BitmapDataMaster::kSnapshotHeight, false,
                                 0);
    FadePop::drawSnapshot(renderer_, scene, &scratch);
}

void SnapshotRenderer::draw(platform::DisplayObject& scene, platform::BitmapData* target) {
    if (!target) return;
    FadePop::drawSnapshot(renderer_, scene, target);
    if (auto* rt = platform::Runtime::current()) rt->rasterCache().endFrame();
}
