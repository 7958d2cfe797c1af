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
//   up to the stage. Shapes are hit by their area, bitmaps and text fields by their rectangle; a
//   hitArea stands in for its owner; an object with mouseEnabled false is no target itself (the
//   search goes on beneath it) and a container with mouseChildren false takes its descendants' hits
//   as its own. Hidden objects and their subtrees are never hit; alpha 0 is still hit. Masks clip hits.
// - Roll-over and roll-out fire (without bubbling) for each object whose area, taken with its
//   descendants, the pointer enters or leaves; leaving the window (pointerLeave) rolls out of all
//   and sends MOUSE_LEAVE to the stage.
// - A release goes to what is under the pointer at that moment; there is no capture.
// - Touch points go the same way when the stage's touch-point mode is on.
// - Keys go to the stage; keyDown returns whether a listener prevented the default.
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
    void dispatchBubbling(const std::shared_ptr<DisplayObject>& target, Event& e);
    void updateRollOver(double x, double y);

    std::shared_ptr<Stage> stage_;
    bool down_ = false;
    // Objects under the pointer (the hit object and its ancestors), innermost first.
    std::vector<std::weak_ptr<DisplayObject>> over_;
};

}  // namespace platform
