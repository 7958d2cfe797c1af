#include "platform/core/Log.h"

#include <cstdio>

namespace platform {
namespace {
bool g_verbose = false;
std::function<void(const std::string&)>& capture() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void setVerbose(bool on) { g_verbose = on; }
bool verbose() { return g_verbose; }

void log(std::string_view line) {
    if (auto& sink = capture()) {
        sink(std::string(line));
        return;
    }
    if (!g_verbose) return;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void setLogCapture(std::function<void(const std::string&)> sink) { capture() = std::move(sink); }

}  // namespace platform
