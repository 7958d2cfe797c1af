#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/ColorTransform.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace platform {

class DisplayObjectContainer;
class Stage;

// Base of everything on the display list. Held by shared_ptr; a container owns its children and a
// child knows its parent weakly: a plain back pointer that the container sets when it adopts the
// child and clears when it lets it go or is destroyed, so it never dangles. (A shared_ptr/weak_ptr
// cannot be used: clips build their timeline children inside their constructor, before any
// shared_ptr to them exists.) Transform properties are public fields, read and written directly;
// the matrix is composed from them on demand (scale, then rotation in degrees, then x/y).
//
// alpha may be set to any value (negative, above 1) and reads back exactly; drawing clamps it to
// 0..1. An object at alpha 0 is still hit. A hidden object is never drawn and never hit, but its
// bounds still count in its ancestors' bounds.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
  public:
    DisplayObject();
    ~DisplayObject() override;

    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;  // degrees
    double alpha = 1;
    bool visible = true;
    std::string name;
    bool mouseEnabled = true;
    // Takes no touches: neither the object nor, for a container, anything inside it.
    virtual void ignoreTouches() { mouseEnabled = false; }
    ColorTransform colorTransform;

    // Clips the drawing of this object to the mask's drawn shape (in the mask's own place on the
    // display list). A hidden mask still masks.
    std::shared_ptr<DisplayObject> mask;
    // Takes this object's touches: hit-tested by its own shape where it stands, even when hidden;
    // a hit on it counts as a hit on this object.
    std::shared_ptr<DisplayObject> hitArea;

    // Set by the artwork library for instances of a symbol (dump-tree shows it).
    std::string symbolName;
    // Class name shown by dump-tree and log lines; bound classes override.
    virtual std::string className() const { return "DisplayObject"; }

    // Null when there is none, and while the parent itself is still being constructed.
    std::shared_ptr<DisplayObjectContainer> parent() const;
    DisplayObjectContainer* parentRaw() const { return parent_; }
    // The stage this object is under, or null when it is not on the display list.
    std::shared_ptr<Stage> stage() const;
    // Topmost ancestor (the object itself when it has no parent).
    std::shared_ptr<DisplayObject> root();
    // Removes the object from its parent; no-op without one.
    void removeFromParent();

    Matrix transformMatrix() const { return Matrix::compose(x, y, scaleX, scaleY, rotation); }
    // Sets x, y, scale and rotation from a matrix without skew.
    void setTransformMatrix(const Matrix& m);
    // Local to global space: through the object's own transform and every ancestor's, the topmost
    // one's included (the stage, whose transform stays identity, when on the display list).
    Matrix concatenatedMatrix() const;
    // Local to the space of `space` (its children's coordinates, i.e. `space`'s own local space);
    // null gives global space as above.
    Matrix matrixTo(const DisplayObject* space) const;

    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Bounds of the object and all its descendants (hidden ones included) in `space`'s coordinates;
    // null gives global (stage) space. Each object's content rectangle is transformed into `space`
    // and the results united. Empty content gives an empty rectangle at the object's origin there.
    Rectangle getBounds(const DisplayObject* space) const;
    Rectangle getBounds(const std::shared_ptr<DisplayObject>& space) const { return getBounds(space.get()); }
    // Bounds in the parent's space.
    double width() const;
    double height() const;
    // Rescales about the object's origin so that its bounds in the parent's space get this size
    // (no change when the object has no size). Unrotated objects get scaleX = w / local width
    // (keeping a mirroring sign); rotated ones are scaled by the ratio of new to current width.
    void setWidth(double w);
    void setHeight(double h);

    // Stage point against the object: by bounds, or by drawn shape when shapeFlag is set.
    // Visibility is ignored, as for the hit area and masks.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;

    // Own drawn content (without children) in local coordinates.
    virtual Rectangle contentBounds() const { return {}; }
    // Own drawn content hit at a local point: shapes by their area, bitmaps by their rectangle.
    virtual bool hitTestContent(double localX, double localY) const { return false; }

    // Tick number at construction: a clip made during a tick does not advance in it.
    std::uint64_t bornTick() const { return bornTick_; }

    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

  protected:
    friend class DisplayObjectContainer;
    // Called by containers when the object joins or leaves a Stage's display list (after the change):
    // dispatches ADDED_TO_STAGE or REMOVED_FROM_STAGE (not bubbling) to the object, and containers
    // pass it on to their children. REMOVED_FROM_STAGE arrives after the object has left its parent.
    // Nothing is sent when the object's state no longer matches (a listener moved it meanwhile).
    virtual void onStageChanged(bool onStage);

  private:
    DisplayObjectContainer* parent_ = nullptr;  // non-owning; maintained by the container
    std::uint64_t bornTick_ = 0;
};

}  // namespace platform
