/*
 * Hands each line to the capture sink when one is set, otherwise to stderr when verbose. One lock
 * covers both writing a line and swapping the sink.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
bool g_verbose = false;
// Lines may come from the renderer's worker threads: one at a time.
std::recursive_mutex& lineMutex() {
    // Recursive, so a sink that logs on the same thread does not deadlock.
    static std::recursive_mutex m;
    return m;
}
std::function<void(const std::string&)>& capture() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void setVerbose(bool on) {
    g_verbose = on;
}
bool verbose() {
    return g_verbose;
}

void log(std::string_view line) {
    std::lock_guard lock(lineMutex());
    if (auto& sink = capture()) {
        sink(std::string(line));
        return;
    }
    if (!g_verbose) return;
    // The precision bounds the read: a string_view need not end in a null.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void setLogCapture(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(lineMutex());
    capture() = std::move(sink);
}

}  // namespace platform
