#pragma once
// One-line debug log to standard error, printed only when verbose logging is on. Tests can capture
// the lines instead. Never pass a key, token or secret.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

void setVerbose(bool on);
bool verbose();
void log(std::string_view line);

// Replaces the sink for every line (also when not verbose); an empty function restores stderr.
void setLogCapture(std::function<void(const std::string&)> sink);

}  // namespace platform
