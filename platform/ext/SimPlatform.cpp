/*
 * Sorts a device into a simulated platform by substring tests on its manufacturer and OS texts,
 * and keeps no result between calls.
 */
#include "platform/ext/SimPlatform.h"

#include "platform/app/Runtime.h"

namespace platform::ext {

SimPlatform simPlatformOf(const Device& d) {
    // An iOS manufacturer settles the matter here: with "x86_64" in the OS text the answer is
    // Neither, and the Android test is not reached.
    if (d.manufacturer.find("iOS") != std::string::npos) {
        if (d.os.find("x86_64") == std::string::npos && d.os.find("i386") == std::string::npos)
            return SimPlatform::Ios;
        return SimPlatform::Neither;
    }
    if (d.manufacturer.find("Android") != std::string::npos) return SimPlatform::Android;
    return SimPlatform::Neither;
}

const Device& currentDevice() {
    // Static, so the returned reference stays valid after the call when there is no runtime.
    static const Device fallback;
    Runtime* rt = Runtime::current();
    return rt ? rt->device() : fallback;
}

SimPlatform currentSimPlatform() {
    return simPlatformOf(currentDevice());
}

const char* simPlatformName(SimPlatform p) {
    switch (p) {
        case SimPlatform::Ios:
            return "iOS";
        case SimPlatform::Android:
            return "Android";
        case SimPlatform::Neither:
            break;
    }
    return "neither iOS nor Android";
}

}  // namespace platform::ext
