/*
 * Turns a profile name into a filled set of device facts. The facts are built in a local and
 * copied to the caller only after a name matched, so an unknown name leaves the caller's object as
 * it was.
 */
#include "platform/app/Device.h"

namespace platform {

bool Device::fromProfile(const std::string& name, Device& out) {
    Device d;
    d.profile = name;
    // The same for every profile. The names below are compared exactly, so "Android" with a
    // capital is refused.
    d.language = "en";
    if (name == "android") {
        d.manufacturer = "Android Linux";
        d.os = "Linux 5.10";
        d.screenResolutionX = 1080;
        d.screenResolutionY = 1920;
        d.runtimeVersion = "AND 33,1,1,0";
        d.simulatedSdks = true;
    } else if (name == "ios") {
        d.manufacturer = "iOS iPhone";
        d.os = "iPhone OS 16.0";
        d.screenResolutionX = 1170;
        d.screenResolutionY = 2532;
        d.runtimeVersion = "IOS 33,1,1,0";
        d.simulatedSdks = true;
    } else if (name == "desktop") {
        d.manufacturer = "Linux";
        d.os = "Linux";
        d.screenResolutionX = 640;
        d.screenResolutionY = 1120;
        d.runtimeVersion = "LNX 33,1,1,0";
        d.simulatedSdks = false;
    } else if (name == "windows") {
        d.manufacturer = "Windows";
        d.os = "Windows 10";
        d.screenResolutionX = 640;
        d.screenResolutionY = 1120;
        d.runtimeVersion = "WIN 33,1,1,0";
        d.simulatedSdks = false;
    } else {
        return false;
    }
    out = d;
    return true;
}

}  // namespace platform
