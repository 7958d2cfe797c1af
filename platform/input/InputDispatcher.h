#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"

namespace platform {

// Delivers pointer, touch-point and key input to the display list (stage coordinates).
//
// - Press, release and move go to the topmost visible hit object and bubble through each ancestor
//   up to the stage (phase Target, then Bubbling; currentTarget and localX/localY per object;
//   stopPropagation() ends the path). The path is fixed when the dispatch begins: objects removed
//   meanwhile still receive it and stay alive while it runs. With nothing hit, the stage is the
//   target. Shapes are hit by their area, bitmaps and text fields by their rectangle; a hitArea
//   stands in for its owner's own content (hit-tested by its shape where it stands, even when
//   hidden); an object that is another object's hitArea or mask is never a target itself. An
//   object with mouseEnabled false is no target itself (the search goes on beneath it; its children
//   still are) and a container with mouseChildren false takes every hit on its visible subtree as
//   its own. Hidden objects and their subtrees are never hit; alpha 0 is still hit. A mask clips
//   the hits of the object it masks (a hidden mask too).
// - Roll-over and roll-out fire (without bubbling) for each object whose area, taken with its
//   descendants, the pointer enters or leaves: the objects under the pointer are the hit object and
//   its ancestors below the stage. Before each pointer event, those that left get ROLL_OUT (innermost
//   first), then those that joined get ROLL_OVER (outermost first). Leaving the window
//   (pointerLeave) rolls out of all and sends MOUSE_LEAVE to the stage.
// - A release goes to what is under the pointer at that moment; there is no capture.
// - Touch points go the same way (bubbling, with touchPointID) when the stage's touch-point mode is
//   on, and are ignored otherwise. They do not drive the pointer events by themselves: the backend
//   calls the pointer methods for the primary touch as well.
// - Keys go to the stage; keyDown/keyUp return whether a listener prevented the default.
// - stage.mouseX/mouseY follow every pointer event.
class InputDispatcher {
  public:
    explicit InputDispatcher(std::shared_ptr<Stage> stage);

    void pointerDown(double x, double y);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    void pointerLeave();

    void touchBegin(int id, double x, double y, bool primary);
    void touchMove(int id, double x, double y, bool primary);
    void touchEnd(int id, double x, double y, bool primary);

    bool keyDown(std::uint32_t keyCode);
    bool keyUp(std::uint32_t keyCode);

    // Topmost object that takes a pointer event at a stage point, or null (the stage itself is
    // the target then).
    static std::shared_ptr<DisplayObject> hitTest(const std::shared_ptr<Stage>& stage, double x, double y);

    bool pointerIsDown() const { return down_; }

  private:
    void pointerEvent(const char* type, double x, double y);
    void touchEvent(const char* type, int id, double x, double y, bool primary);
    bool keyEvent(const char* type, std::uint32_t keyCode);
    // The hit object, or the stage when nothing is hit.
    std::shared_ptr<DisplayObject> targetAt(double x, double y) const;
    void dispatchBubbling(const std::shared_ptr<DisplayObject>& target, Event& e);
    void dispatchRoll(const std::shared_ptr<DisplayObject>& object, const char* type, double x, double y);
    void updateRollOver(double x, double y);

    std::shared_ptr<Stage> stage_;
    bool down_ = false;
    // Objects under the pointer (the hit object and its ancestors), innermost first.
    std::vector<std::weak_ptr<DisplayObject>> over_;
};

}  // namespace platform
