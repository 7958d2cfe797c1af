#pragma once
// Runs one callback whose failure must not escape (a listener, a frame script, a timer, a hook):
// an exception is logged as "<what> failed: <reason>" and swallowed, so the caller goes on with
// the next. `what` is a text, or a function making it (built only when something failed).
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Log.h"

namespace platform {

template <class What, class F>
bool guarded(What&& what, F&& fn) {
    auto text = [&what]() -> std::string {
        if constexpr (std::is_invocable_v<What>)
            return what();
        else
            return std::string(what);
    };
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const std::exception& e) {
        log(text() + " failed: " + e.what());
    } catch (...) {
        log(text() + " failed");
    }
    return false;
}

}  // namespace platform
