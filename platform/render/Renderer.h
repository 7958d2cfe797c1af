#pragma once
#include <cairo.h>

#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Matrix.h"
#include "platform/display/Stage.h"

namespace platform {

// Draws the display list with cairo. The same code draws the screen, screenshots and
// BitmapData::draw, so snapshots match what was shown.
class Renderer {
public:
    // Show-all mapping of the stage's design area into a device surface of w x h pixels: uniform
    // scale, centred; the extra width or height shows stage coordinates beyond the design area.
    static Matrix showAllTransform(double stageW, double stageH, int deviceW, int deviceH);
    // The design-space rectangle a device surface of w x h pixels shows under showAllTransform.
    static Rectangle visibleArea(double stageW, double stageH, int deviceW, int deviceH);

    // Draws `root` and its subtree into cr (whose current matrix is left as it was): `rootMatrix`
    // maps the root's local space to cr's space. With ignoreRootProperties the root's own
    // visibility, alpha and colour transform are ignored (BitmapData::draw).
    static void render(const DisplayObject& root, cairo_t* cr, const Matrix& rootMatrix,
                       bool ignoreRootProperties = false, bool smoothing = true);

    // Renders the whole stage into a new w x h device picture (background filled with `background`,
    // 0xRRGGBB) and returns it; sets the stage's visible area.
    static std::shared_ptr<BitmapData> renderStage(Stage& stage, int deviceW, int deviceH,
                                                   std::uint32_t background = 0x000000);
    // Same into a cairo image surface in cairo's native format (the window's frame buffer).
    static void renderStageInto(Stage& stage, cairo_surface_t* target, std::uint32_t background = 0x000000);

    // PNG encoding of a bitmap; returns false (and logs) when the file cannot be written.
    static bool savePng(const BitmapData& bitmap, const std::string& path);
};

}  // namespace platform
