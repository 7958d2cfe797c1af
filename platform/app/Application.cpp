/*
 * Turns lifecycle changes into events for listeners, with the active flag changed before dispatch
 * so that handlers already read the new state.
 */
#include "platform/app/Application.h"

#include <exception>

#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"

namespace platform {

void Application::activate() {
    active_ = true;
    Event e(events::ACTIVATE);
    dispatchEvent(e);
}

void Application::deactivate() {
    active_ = false;
    Event e(events::DEACTIVATE);
    dispatchEvent(e);
}

bool Application::exiting() {
    Event e(events::EXITING);
    return dispatchEvent(e);
}

void Application::exit(int code) {
    if (exitRequested_) return;
    // Set before the hook runs, so an exit() made inside the hook returns above instead of calling
    // it again.
    exitRequested_ = true;
    exitCode_ = code;
    log("application: exit(" + std::to_string(code) + ")");
    if (!exitHook) return;
    guarded("application: exit hook", [&] { exitHook(code); });
}

}  // namespace platform
