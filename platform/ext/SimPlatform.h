#pragma once
#include <string>

namespace platform {
struct Device;
}

namespace platform::ext {

// Which native build a simulated extension plays, from the current device facts (read on every call,
// so tests may change them between calls): iOS when the manufacturer text contains "iOS" and the OS
// text contains neither "x86_64" nor "i386"; Android when the manufacturer contains "Android".
enum class SimPlatform { Ios, Android, Neither };

SimPlatform simPlatformOf(const Device& device);
// From Runtime::current()'s device (a default device without a runtime).
SimPlatform currentSimPlatform();
const Device& currentDevice();
const char* simPlatformName(SimPlatform p);

}  // namespace platform::ext
