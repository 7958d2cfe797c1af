#pragma once
#include <functional>
#include <string>

#include "platform/display/EventDispatcher.h"

namespace platform {

// The application shell: ACTIVATE, DEACTIVATE and EXITING go to listeners by priority (higher first,
// equal ones in order of attachment). exit() goes through a hook (the backend quits; tests record).
class Application : public EventDispatcher {
public:
    void activate();
    void deactivate();
    // EXITING; returns false when a listener prevented the default.
    bool exiting();
    bool active() const { return active_; }

    void exit(int code);
    std::function<void(int)> exitHook;
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }

    // Recorded modes.
    std::string systemIdleMode = "normal";  // "normal" or "keepAwake"
    std::string audioPlaybackMode = "media";  // "media" or "ambient"

private:
    bool active_ = true;
    bool exitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace platform
