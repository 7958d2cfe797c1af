/*
 * Flattens a display tree into a list of drawing steps in device coordinates. The walk passes a
 * State down (matrix, alpha, colour transform, mask mode): visitChild combines it with an object's
 * own properties, visitSelf puts mask markers around masked content, and emitContent picks the
 * emitter for the object's type and goes on to the children. The emitters clip to `list_.target`,
 * drop what misses it and take ready pictures from the raster cache where they can. Masks must be
 * collected before the walk, and the cache's pending painting is run after it.
 */
#include "platform/render/RenderListBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/DrawingView.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/render/RasterCache.h"
#include "platform/render/TextLayout.h"

namespace platform {

namespace {

// Positions of resampled bitmaps are rounded to sixteenths of a pixel: 10.30 becomes 165 / 16 =
// 10.3125.
constexpr int kBitmapSubpixelSteps = 16;

// One NaN or infinity would spoil each box and matrix derived from it, so such matrices are
// refused before anything is emitted through them.
bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Converting a double outside int's range is undefined. The limit of 1e9 also leaves room to add a
// margin without overflow. NaN passes through the clamp, so it has to be ruled out beforehand.
int clampInt(double v) {
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Device pixels covered by a local rectangle through m, with a margin for antialiasing and filtering.
IntRect deviceBox(const Rectangle& local, const Matrix& m, int margin) {
    Rectangle r = m.transformRect(local);
    if (r.isEmpty()) return {};
    // Rounded outwards, so that partly covered pixels count: 2.3 to 5.1 with a margin of 1 gives 1
    // to 7.
    return {clampInt(std::floor(r.x)) - margin, clampInt(std::floor(r.y)) - margin,
            clampInt(std::ceil(r.right())) + margin, clampInt(std::ceil(r.bottom())) + margin};
}

RenderOp markerOp(RenderOp::Kind kind) {
    RenderOp op;
    op.kind = kind;
    return op;
}

cairo_matrix_t toCairo(const Matrix& m) {
    return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// Two objects belong to the same tree exactly when this returns the same object for both.
const DisplayObject* topOf(const DisplayObject* o) {
    while (const DisplayObject* p = o->parentRaw()) o = p;
    return o;
}

}  // namespace

RenderList RenderListBuilder::build(const DisplayObject& root, const Options& options, RasterCache& cache) {
    RenderListBuilder b(&root, options, cache);
    b.list_.target = options.target;
    // The early returns give a list without steps but with its target set.
    if (options.target.empty() || !finite(options.rootMatrix)) return std::move(b.list_);
    State s{options.rootMatrix, 1, options.colorTransform, false};
    // With the root's properties ignored it is drawn even if invisible, at full alpha and without
    // its own colour transform. Its own placement is not used in either case: `rootMatrix` stands
    // for it.
    if (!options.ignoreRootProperties) {
        if (!root.visible) return std::move(b.list_);
        s.alpha = std::max(0.0, root.alpha);
        s.ct = options.colorTransform.concat(root.colorTransform);
    }
    if (!(s.alpha > 0)) return std::move(b.list_);
    b.collectMasks(root);
    // The setting stays in the cache after this build, so it is put back to true once the walk is
    // over.
    cache.setKeepNewRasters(!options.oneOff);
    // No parent of the root is drawn, so `rootMatrix` also serves as the parent matrix for a mask
    // outside the tree.
    b.visitSelf(root, s, options.rootMatrix);
    cache.setKeepNewRasters(true);
    cache.paintPending();
    // `list_` is a member, not a local variable, so without the move it would be copied.
    return std::move(b.list_);
}

// Draws one bitmap without a display tree: there is no root, so no masks are collected and the
// State is made directly from `matrix`.
RenderList RenderListBuilder::buildBitmap(const BitmapData& bitmap, const Matrix& matrix, bool smoothing,
                                          const IntRect& target, RasterCache& cache) {
    Options options;
    options.rootMatrix = matrix;
    options.target = target;
    RenderListBuilder b(nullptr, options, cache);
    b.list_.target = target;
    if (!target.empty() && finite(matrix)) b.emitBitmap(bitmap, smoothing, State{matrix, 1, {}, false});
    cache.paintPending();
    return std::move(b.list_);
}

void RenderListBuilder::collectMasks(const DisplayObject& o) {
    // Invisible branches are searched too, so a mask is kept out of normal drawing even when the
    // object it masks is hidden. An object that names itself as its mask counts as unmasked.
    if (o.mask && o.mask.get() != &o) masks_.insert(o.mask.get());
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (const auto& child : c->children())
            if (child) collectMasks(*child);
}

void RenderListBuilder::visitChild(const DisplayObject& o, const State& parent) {
    if (!o.visible) return;
    // In mask mode the walk is already inside a mask's subtree, where an object that also masks
    // something else still adds to the shape.
    if (!parent.maskMode && masks_.count(&o)) return;  // drawn only where it masks
    State s;
    // The child's own transform applies first: a child at x = 10 in a parent scaled by 2 lands at
    // 20.
    s.m = o.transformMatrix().then(parent.m);
    if (!finite(s.m)) return;
    s.maskMode = parent.maskMode;
    // A mask gives its shape alone, so the alpha and colours of objects within it are left out.
    if (!s.maskMode) {
        // Not limited to 1 here but when a step is emitted, so a parent alpha of 2 and a child
        // alpha of 0.5 give 1.
        s.alpha = parent.alpha * std::max(0.0, o.alpha);
        if (!(s.alpha > 0)) return;
        s.ct = parent.ct.concat(o.colorTransform);
    }
    visitSelf(o, s, parent.m);
}

// Emits an object whose State is already complete. Masked content becomes MaskBegin, content,
// MaskShape, mask, MaskEnd; if either side turns out empty, the whole group is taken out again.
void RenderListBuilder::visitSelf(const DisplayObject& o, const State& s, const Matrix& parentMatrix) {
    bool rootIgnored = &o == root_ && options_.ignoreRootProperties;
    // Masks are not nested inside a mask's shape, and a root whose properties are ignored loses
    // its mask along with them.
    if (s.maskMode || !o.mask || o.mask.get() == &o || rootIgnored) {
        emitContent(o, s);
        return;
    }
    auto& ops = list_.ops;
    // Positions are kept as indices, because pushing more steps may move the vector's memory.
    std::size_t begin = ops.size();
    ops.push_back(markerOp(RenderOp::Kind::MaskBegin));
    // The content shows only within the mask's bounds: its pictures need be no larger.
    State ms{maskMatrix(*o.mask, parentMatrix), 1, {}, true};
    IntRect outer = list_.target;
    // Bounds are taken in the mask's own space and then carried to the device. The margin of 4
    // pixels leaves room for the wider boxes the emitters make. A masked object deeper in the
    // content narrows this target further.
    if (finite(ms.m)) list_.target = outer.intersect(deviceBox(o.mask->getBounds(o.mask.get()), ms.m, 4));
    if (!list_.target.empty()) emitContent(o, s);
    // Restored before the mask is emitted and before later siblings, which are not limited by this
    // mask.
    list_.target = outer;
    std::size_t shape = ops.size();
    // Only the marker was added, so there is nothing to mask.
    if (shape == begin + 1) {
        ops.pop_back();
        return;
    }
    ops.push_back(markerOp(RenderOp::Kind::MaskShape));
    // The mask's shape: its own subtree at its own place, whether or not it is visible.
    if (finite(ms.m)) emitContent(*o.mask, ms);
    std::size_t end = ops.size();
    ops.push_back(markerOp(RenderOp::Kind::MaskEnd));

    IntRect content, maskBox;
    // Masked groups within the content have their marker boxes set by now, so uniting them along
    // with the rest adds no area outside their content.
    for (std::size_t i = begin + 1; i < shape; ++i) content = content.unite(ops[i].box);
    for (std::size_t i = shape + 1; i < end; ++i) maskBox = maskBox.unite(ops[i].box);
    // Pixels outside either side stay untouched: content over x 0 to 100 and a mask over 40 to 60
    // give 40 to 60.
    IntRect box = content.intersect(maskBox);
    if (box.empty()) {  // nothing of the content shows through the mask
        ops.resize(begin);
        return;
    }
    for (std::size_t i : {begin, shape, end}) ops[i].box = box;
    // Indices count from the start of the whole list. A group starting at 3 with two content steps
    // and one mask step has shapeIndex 6 and endIndex 8.
    ops[begin].shapeIndex = static_cast<std::uint32_t>(shape);
    ops[begin].endIndex = static_cast<std::uint32_t>(end);
}

Matrix RenderListBuilder::maskMatrix(const DisplayObject& mask, const Matrix& maskedParentMatrix) const {
    // A mask in the same tree is placed where it stands relative to the drawn root; one outside it
    // is taken to live in the masked object's parent space.
    if (root_ && topOf(&mask) == topOf(root_)) return mask.matrixTo(root_).then(options_.rootMatrix);
    // The same product visitChild would form if the mask were a sibling of the masked object.
    return mask.transformMatrix().then(maskedParentMatrix);
}

// Does not look at the object's own visibility or mask, which is what lets visitSelf draw a hidden
// mask. Children go through visitChild, where a hidden one is skipped.
void RenderListBuilder::emitContent(const DisplayObject& o, const State& s) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&o)) {
        if (bitmap->bitmapData)
            emitBitmap(*bitmap->bitmapData, bitmap->smoothing && options_.smoothing, s, bitmap->bitmapData,
                       bitmap->cachedCopies);
        return;
    }
    if (auto* shape = dynamic_cast<const Shape*>(&o)) {
        emitGraphics(shape->graphics, s);
        return;
    }
    if (auto* view = dynamic_cast<const DrawingView*>(&o)) {
        emitDrawing(*view, s);
        return;
    }
    if (auto* field = dynamic_cast<const TextField*>(&o)) {
        emitText(*field, s);
        return;
    }
    // No return here: a sprite is also looked at as a container, and its own graphics come first
    // so that they lie beneath its children.
    if (auto* sprite = dynamic_cast<const Sprite*>(&o)) emitGraphics(sprite->graphics, s);
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (const auto& child : container->children())
            if (child) visitChild(*child, s);
}

void RenderListBuilder::emitBitmap(const BitmapData& data, bool smoothing, const State& s,
                                   std::weak_ptr<const BitmapData> owner, bool copies) {
    if (data.disposed() || data.width() <= 0 || data.height() <= 0) return;
    // A matrix that flattens the picture to a line or a point covers no area and has no usable
    // inverse for cairo.
    if (std::fabs(s.m.determinant()) < 1e-12) return;
    // A working copy to be rounded; `s.m` keeps the exact position for the second rounding further
    // down.
    Matrix m = s.m;
    // Bitmaps drawn unrotated at (nearly) their own size snap to whole pixels.
    bool aligned = std::fabs(m.a - 1) < 1e-3 && std::fabs(m.d - 1) < 1e-3 && std::fabs(m.b) < 1e-9 &&
                   std::fabs(m.c) < 1e-9 && std::fabs(m.tx) < 1e8 && std::fabs(m.ty) < 1e8;
    RenderOp op;
    op.kind = RenderOp::Kind::Image;
    if (aligned) {
        // A scale of 1.0005 at x = 3.6 is thus drawn unscaled at 4. The limit of 1e8 on the
        // position keeps the rounded values and the box within int.
        op.pixelAligned = true;
        op.x = static_cast<int>(std::lround(m.tx));
        op.y = static_cast<int>(std::lround(m.ty));
        op.box = IntRect{op.x, op.y, op.x + data.width(), op.y + data.height()}.intersect(list_.target);
    } else {
        // Computed before the position is rounded; the margin takes in that shift, at most 1/32 of
        // a pixel at 16 steps, and the blur of the filter at the edges.
        op.box = deviceBox(data.rect(), m, 1).intersect(list_.target);
    }
    // Checked before the cache is asked, so a bitmap outside the target costs no
    // colour-transformed copy.
    if (op.box.empty()) return;
    std::shared_ptr<const RasterImage> image = cache_.colorTransformed(data, s.ct, std::move(owner));
    if (!image) return;
    // Bilinear, except where the picture shrinks below half its size: there bilinear skips pixels
    // and shimmers, so cairo's filtered downscale is worth its cost.
    double shrink = std::min(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    // `shrink` is the smaller of the two axis scales, also under rotation: 0.4 across and 2 down
    // gives 0.4 and so the filtered downscale.
    op.filter = !smoothing ? CAIRO_FILTER_NEAREST : shrink < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
    if (!aligned) {
        // Kept to the grid that cached copies use, so that a still bitmap looks the same drawn
        // directly (its first render) and from its cached copy (later ones).
        m.tx = std::round(m.tx * kBitmapSubpixelSteps) / kBitmapSubpixelSteps;
        m.ty = std::round(m.ty * kBitmapSubpixelSteps) / kBitmapSubpixelSteps;
    }
    if (!aligned && copies) {
        // A still scaled or rotated bitmap is resampled once and then copied at whole pixels.
        const RasterImage* source = image.get();
        cairo_filter_t filter = op.filter;
        // True for an unrotated bitmap drawn with nearest or bilinear filtering; rotation or the
        // filtered downscale makes it false.
        bool cheap = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && filter != CAIRO_FILTER_GOOD;
        // The colours are already in `image`, so the cache gets an empty colour transform. The
        // filter is handed over as well, because the same bitmap resampled with another filter has
        // different pixels.
        auto placed = cache_.raster(
            {source, std::weak_ptr<const void>(image), double(filter), kBitmapSubpixelSteps, true, cheap},
            data.rect(), m, {}, list_.target,
            [source, filter](cairo_t* cr) {
                cairo_surface_t* surface = source->wrap(true);
                cairo_set_source_surface(cr, surface, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), filter);
                cairo_paint(cr);
                // Drops this code's reference only; the context's source pattern holds its own for
                // as long as it needs the surface.
                cairo_surface_destroy(surface);
            },
            true);
        if (!placed.declined) {
            emitRaster(placed.image, placed.x, placed.y, s);
            return;
        }
        // The cache declined, so the bitmap is drawn directly, on the grid the cache names.
        // Rounding starts again from `s.m` because rounding twice can drift: with 2 steps, 0.22
        // would go through 0.25 to 0.5 instead of to 0.
        if (placed.gridSteps > 0) {
            m.tx = std::round(s.m.tx * placed.gridSteps) / placed.gridSteps;
            m.ty = std::round(s.m.ty * placed.gridSteps) / placed.gridSteps;
        }
    }
    // The step holds a plain pointer, taken before `image` is moved into the list that keeps the
    // picture alive.
    op.image = image.get();
    op.matrix = toCairo(m);
    op.alpha = std::min(1.0, s.alpha);
    list_.images.push_back(std::move(image));
    list_.ops.push_back(op);
}

void RenderListBuilder::emitGraphics(const Graphics& g, const State& s) {
    if (g.empty() || std::fabs(s.m.determinant()) < 1e-12) return;
    RenderOp op;
    op.kind = RenderOp::Kind::Vector;
    // Two pixels of margin: antialiasing and one-pixel hairlines.
    op.box = deviceBox(g.bounds(), s.m, 2).intersect(list_.target);
    if (op.box.empty()) return;
    op.graphics = &g;
    op.matrix = toCairo(s.m);
    double alpha = std::min(1.0, s.alpha);
    op.alpha = alpha;
    op.colorTransform = s.ct;
    // Multiplier and offset must both be scaled to scale the result: with multiplier 1, offset 40
    // and alpha 0.5, a pixel alpha of 200 gives 100 + 20 = 120, half of 240.
    op.colorTransform.alphaMultiplier *= alpha;
    op.colorTransform.alphaOffset *= alpha;
    list_.ops.push_back(op);
}

void RenderListBuilder::emitDrawing(const DrawingView& view, const State& s) {
    const std::shared_ptr<const Drawing>& drawing = view.drawing;
    if (!drawing) return;
    RasterCache::Source source{drawing.get(), std::weak_ptr<const void>(drawing), 0, 4,
                               drawing->concurrentRender()};
    // Lets the cache answer with a raster made for another transform, which the `resample` branch
    // below handles.
    source.standIns = true;
    const Drawing* d = drawing.get();
    // Runs are copied as they are and their step is given no alpha or colours, so they serve only
    // when neither would change anything.
    if (view.backdrop && source.anyThread && s.ct.isIdentity() && s.alpha >= 1) {
        auto runs = cache_.runs(source, d->bounds(), s.m, list_.target, [d](cairo_t* cr) { d->render(cr); });
        // Without an image the drawing falls through to the ordinary raster.
        if (runs.image) {
            RenderOp op;
            op.kind = RenderOp::Kind::Runs;
            op.x = runs.x;
            op.y = runs.y;
            op.box = IntRect{op.x, op.y, op.x + runs.image->width(), op.y + runs.image->height()}.intersect(
                list_.target);
            if (op.box.empty()) return;
            op.runs = runs.image.get();
            // Moved last: the step's size and pointer were read from it above.
            list_.runs.push_back(std::move(runs.image));
            list_.ops.push_back(op);
            return;
        }
    }
    // The colour transform is part of the request, while alpha is not and goes into the drawing
    // step.
    auto placed =
        cache_.raster(source, d->bounds(), s.m, s.ct, list_.target, [d](cairo_t* cr) { d->render(cr); });
    if (placed.resample && placed.image) {
        const Matrix& t = placed.toDevice;
        // A raster of the same transform within the subpixel step rasters are placed to: copied at
        // whole pixels, as the exact raster would be.
        constexpr double kSnap = 1.0 / 8;
        // `t` maps the raster's pixels to the device. With no scaling or turning, an offset of
        // 12.1 is within 1/8 and is copied at 12, while 12.3 is resampled.
        if (std::fabs(t.a - 1) < 1e-9 && std::fabs(t.d - 1) < 1e-9 && std::fabs(t.b) < 1e-9 &&
            std::fabs(t.c) < 1e-9 && std::fabs(t.tx) < 1e8 && std::fabs(t.ty) < 1e8 &&
            std::fabs(t.tx - std::round(t.tx)) <= kSnap && std::fabs(t.ty - std::round(t.ty)) <= kSnap) {
            emitRaster(placed.image, int(std::lround(t.tx)), int(std::lround(t.ty)), s);
            return;
        }
        // A raster at a nearby scale standing in while the scale changes: drawn resampled.
        RenderOp op;
        op.kind = RenderOp::Kind::Image;
        // The box starts from the raster's own size, since `t` begins in raster pixels and not in
        // the drawing's space.
        op.box =
            deviceBox(Rectangle{0, 0, double(placed.image->width()), double(placed.image->height())}, t, 1)
                .intersect(list_.target);
        if (op.box.empty()) return;
        op.image = placed.image.get();
        op.matrix = toCairo(t);
        op.filter = CAIRO_FILTER_BILINEAR;
        op.alpha = std::min(1.0, s.alpha);
        list_.images.push_back(placed.image);
        list_.ops.push_back(op);
        return;
    }
    emitRaster(placed.image, placed.x, placed.y, s);
}

void RenderListBuilder::emitText(const TextField& field, const State& s) {
    double w = field.boxWidth, h = field.boxHeight;
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(w > 0) || !(h > 0)) return;
    std::shared_ptr<const TextLayout> layout = field.layout();
    // The height goes with the layout because the clip below depends on it, so one layout in boxes
    // of different height gives different pixels.
    RasterCache::Source source{layout.get(), std::weak_ptr<const void>(layout), h};
    const TextLayout* l = layout.get();
    auto placed =
        cache_.raster(source, Rectangle{0, 0, w, h}, s.m, s.ct, list_.target, [l, w, h](cairo_t* cr) {
            cairo_rectangle(cr, 0, 0, w, h);
            // Text running past the field's box is cut off there.
            cairo_clip(cr);
            l->render(cr);
        });
    emitRaster(placed.image, placed.x, placed.y, s);
}

// Shared last step for cached rasters, copied pixel for pixel. Colours are already in the picture,
// so only alpha is taken from the State.
void RenderListBuilder::emitRaster(const std::shared_ptr<const RasterImage>& image, int x, int y,
                                   const State& s) {
    // A cache answer without a picture ends here, so callers need not check for it.
    if (!image || image->width() == 0 || image->height() == 0) return;
    RenderOp op;
    op.kind = RenderOp::Kind::Image;
    op.pixelAligned = true;
    op.x = x;
    op.y = y;
    op.box = IntRect{x, y, x + image->width(), y + image->height()}.intersect(list_.target);
    if (op.box.empty()) return;
    op.image = image.get();
    // Repeats (x, y), so that the matrix agrees with the whole-pixel position.
    op.matrix = cairo_matrix_t{1, 0, 0, 1, double(x), double(y)};
    op.alpha = std::min(1.0, s.alpha);
    list_.images.push_back(image);
    list_.ops.push_back(op);
}

}  // namespace platform
