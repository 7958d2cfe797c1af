#pragma once
// Event type names dispatched by the runtime.

namespace platform::events {

inline constexpr const char* ENTER_FRAME = "enterFrame";
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";

// Pointer (mouse-style) events; press, release and move bubble, roll-over/roll-out do not.
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* ROLL_OVER = "rollOver";
inline constexpr const char* ROLL_OUT = "rollOut";
// On the stage when the pointer leaves the window.
inline constexpr const char* MOUSE_LEAVE = "mouseLeave";

// Touch points (only while the touch-point input mode is on); bubble like pointer events.
inline constexpr const char* TOUCH_BEGIN = "touchBegin";
inline constexpr const char* TOUCH_MOVE = "touchMove";
inline constexpr const char* TOUCH_END = "touchEnd";

// Keys, on the stage.
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";

// Application lifecycle, on the Application.
inline constexpr const char* ACTIVATE = "activate";
inline constexpr const char* DEACTIVATE = "deactivate";
inline constexpr const char* EXITING = "exiting";

// Timers.
inline constexpr const char* TIMER = "timer";
inline constexpr const char* TIMER_COMPLETE = "timerComplete";

// Loads and requests.
inline constexpr const char* COMPLETE = "complete";
inline constexpr const char* IO_ERROR = "ioError";
inline constexpr const char* SECURITY_ERROR = "securityError";
inline constexpr const char* SOUND_COMPLETE = "soundComplete";
inline constexpr const char* STATUS = "status";

}  // namespace platform::events
