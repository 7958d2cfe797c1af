#pragma once
#include <functional>
#include <string>

#include "platform/display/EventDispatcher.h"

namespace platform {

// The application shell: ACTIVATE, DEACTIVATE and EXITING go to listeners by priority (higher first,
// equal ones in order of attachment; pass the priority to addEventListener). Each call dispatches,
// also a second deactivate while inactive: listeners guard themselves; active() follows the last call.
// exit() records the code and calls the hook (the backend ends its loop after the current tick;
// tests record). Only the first exit() counts.
class Application : public EventDispatcher {
  public:
    void activate();
    void deactivate();
    // EXITING; returns false when a listener prevented the default.
    bool exiting();
    bool active() const { return active_; }

    void exit(int code);
    std::function<void(int)> exitHook;  // a failure inside it is logged
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }

    // Recorded modes.
    std::string systemIdleMode = "normal";    // "normal" or "keepAwake"
    std::string audioPlaybackMode = "media";  // "media" or "ambient"

  private:
    bool active_ = true;
    bool exitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace platform
