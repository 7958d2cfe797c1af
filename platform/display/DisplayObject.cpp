/*
 * Answers questions about position, size, hits and stage membership by walking the raw parent
 * pointers afresh on each call; no matrix or bounds are cached, so a transform field written
 * directly counts at once. matrixTo composes transforms upwards, and the coordinate conversions,
 * getBounds and hitTestPoint rest on it. Bounds and shape hits then recurse down through the
 * children with an accumulated matrix. Parent links are only read here: removal is handed to the
 * container, which calls onStageChanged after the change.
 */
#include "platform/display/DisplayObject.h"

#include <cmath>
#include <numbers>

#include "platform/app/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventType.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

const DisplayObject* topmost(const DisplayObject* o) {
    while (const DisplayObject* p = o->parentRaw()) o = p;
    return o;
}

bool isOnStage(const DisplayObject* o) {
    return dynamic_cast<const Stage*>(topmost(o)) != nullptr;
}

// Unites the content bounds of o and its descendants, o's local space mapped by m.
Rectangle subtreeBounds(const DisplayObject& o, const Matrix& m) {
    Rectangle r = m.transformRect(o.contentBounds());
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        // The child's own transform comes first, then m, so each level's content is mapped
        // straight into the target space instead of boxing an already boxed rectangle again.
        for (const auto& child : c->children())
            r = r.unite(subtreeBounds(*child, child->transformMatrix().then(m)));
    }
    return r;
}

// Whether the drawn content of o or of a descendant (visible or not) covers global point g;
// m maps o's local space to global space.
bool subtreeShapeHit(const DisplayObject& o, const Matrix& m, Point g) {
    // The point is taken back into o's local space because hitTestContent works in local
    // coordinates.
    Point local = m.inverted().transformPoint(g);
    if (o.hitTestContent(local.x, local.y)) return true;
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        for (const auto& child : c->children())
            if (subtreeShapeHit(*child, child->transformMatrix().then(m), g)) return true;
    }
    return false;
}

}  // namespace

// Without a current runtime bornTick_ stays 0.
DisplayObject::DisplayObject() {
    // Made in the current runtime's present tick (it does not advance before the next one).
    if (Runtime* rt = Runtime::current()) bornTick_ = rt->enterFrameHub().tickNumber();
}

DisplayObject::~DisplayObject() = default;

std::shared_ptr<DisplayObjectContainer> DisplayObject::parent() const {
    if (!parent_) return nullptr;
    // lock() gives null while no shared_ptr owns the parent yet, where shared_from_this() would
    // throw.
    return std::static_pointer_cast<DisplayObjectContainer>(parent_->weak_from_this().lock());
}

std::shared_ptr<Stage> DisplayObject::stage() const {
    const DisplayObject* top = topmost(this);
    if (!dynamic_cast<const Stage*>(top)) return nullptr;
    // The walk yields a const pointer, so constness is cast away here; the static cast below
    // relies on the dynamic_cast check above.
    auto self = std::const_pointer_cast<DisplayObject>(top->weak_from_this().lock());
    return std::static_pointer_cast<Stage>(self);
}

std::shared_ptr<DisplayObject> DisplayObject::root() {
    return std::const_pointer_cast<DisplayObject>(topmost(this)->weak_from_this().lock());
}

void DisplayObject::removeFromParent() {
    if (!parent_) return;
    // self keeps the object alive while the container drops its reference, which may be the last
    // one.
    if (auto self = weak_from_this().lock()) parent_->removeChild(self);
}

void DisplayObject::setTransformMatrix(const Matrix& m) {
    x = m.tx;
    y = m.ty;
    double sx = std::hypot(m.a, m.b);
    if (sx == 0) {
        // Collapsed horizontally: take the rotation from the second column.
        scaleX = 0;
        scaleY = std::hypot(m.c, m.d);
        rotation = std::atan2(-m.c, m.d) * 180.0 / std::numbers::pi;
        return;
    }
    scaleX = sx;
    rotation = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
    // The determinant carries the sign, so mirroring always ends up in scaleY. With a = -2, d = 3
    // and b = c = 0, scaleX is 2, rotation 180 and scaleY -6 / 2 = -3, which composes to the same
    // matrix.
    scaleY = m.determinant() / sx;
}

Matrix DisplayObject::concatenatedMatrix() const {
    return matrixTo(nullptr);
}

Matrix DisplayObject::matrixTo(const DisplayObject* space) const {
    if (space == this) return {};
    Matrix m = transformMatrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) {
        // Tested before p's transform is added, so the result stays in p's local space; for the
        // direct parent it is just the object's own matrix.
        if (p == space) return m;
        m = m.then(p->transformMatrix());
    }
    if (!space) return m;
    // `space` is not an ancestor: go through global space.
    return m.then(space->concatenatedMatrix().inverted());
}

Point DisplayObject::localToGlobal(Point p) const {
    return concatenatedMatrix().transformPoint(p);
}

Point DisplayObject::globalToLocal(Point p) const {
    return concatenatedMatrix().inverted().transformPoint(p);
}

Rectangle DisplayObject::getBounds(const DisplayObject* space) const {
    Matrix m = matrixTo(space);
    Rectangle r = subtreeBounds(*this, m);
    if (r.isEmpty()) {
        Point origin = m.transformPoint({0, 0});
        return {origin.x, origin.y, 0, 0};
    }
    return r;
}

double DisplayObject::width() const {
    return subtreeBounds(*this, transformMatrix()).width;
}

double DisplayObject::height() const {
    return subtreeBounds(*this, transformMatrix()).height;
}

void DisplayObject::setWidth(double w) {
    if (rotation == 0) {
        // Measured without the object's own scale, so an object at scaleX 0 can get a width back.
        // With local width 50, scaleX -1 and w 100, scaleX becomes -2.
        double local = subtreeBounds(*this, Matrix{}).width;
        if (local <= 0) return;
        scaleX = (scaleX < 0 ? -w : w) / local;
        return;
    }
    double current = width();
    if (current > 0) scaleX *= w / current;
}

void DisplayObject::setHeight(double h) {
    if (rotation == 0) {
        double local = subtreeBounds(*this, Matrix{}).height;
        if (local <= 0) return;
        scaleY = (scaleY < 0 ? -h : h) / local;
        return;
    }
    double current = height();
    if (current > 0) scaleY *= h / current;
}

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
    if (!shapeFlag) return getBounds(nullptr).contains(stageX, stageY);
    return subtreeShapeHit(*this, concatenatedMatrix(), {stageX, stageY});
}

void DisplayObject::onStageChanged(bool onStage) {
    // An earlier listener may have moved the object, so the state is checked again before
    // dispatching.
    if (isOnStage(this) != onStage) return;
    const char* type = onStage ? events::ADDED_TO_STAGE : events::REMOVED_FROM_STAGE;
    if (!hasEventListener(type)) return;
    Event e(type);
    e.target = weak_from_this().lock();
    e.currentTarget = e.target;
    dispatchEvent(e);
}

}  // namespace platform
