#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class EventDispatcher;
class DisplayObject;

// One event object carries every kind of payload; fields that do not apply keep their defaults.
struct Event {
    enum class Phase { Target, Bubbling };

    std::string type;
    bool bubbles = false;
    Phase phase = Phase::Target;

    // The innermost object the event was aimed at and the one whose listeners run now. For display
    // events these are display objects; for others `target` stays empty.
    std::shared_ptr<DisplayObject> target;
    std::shared_ptr<DisplayObject> currentTarget;

    // Pointer and touch: stage (design) coordinates, and coordinates in currentTarget's space.
    double stageX = 0, stageY = 0;
    double localX = 0, localY = 0;
    bool buttonDown = false;
    int touchPointID = 0;
    bool isPrimaryTouchPoint = true;

    // Keys.
    std::uint32_t keyCode = 0;

    // Status and errors (extensions, loads): code and level texts, or an error message.
    std::string code;
    std::string level;
    std::string text;

    void stopPropagation() { stopped_ = true; }
    void preventDefault() { prevented_ = true; }
    bool isDefaultPrevented() const { return prevented_; }
    bool propagationStopped() const { return stopped_; }

    explicit Event(std::string t = {}, bool bubbles_ = false) : type(std::move(t)), bubbles(bubbles_) {}

private:
    bool stopped_ = false;
    bool prevented_ = false;
};

}  // namespace platform
