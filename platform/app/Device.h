#pragma once
#include <string>

namespace platform {

// Facts about the device the game runs on, from a profile (android, ios, desktop, windows) and an
// optional screen size.
struct Device {
    std::string profile = "android";
    std::string manufacturer = "Android Linux";
    std::string os = "Linux 5.10";
    std::string language = "en";
    int screenResolutionX = 1080;
    int screenResolutionY = 1920;
    std::string runtimeVersion = "AND 33,1,1,0";
    bool simulatedSdks = true;  // extension contexts available

    // Known profiles: "android", "ios", "desktop", "windows"; returns false for another name.
    static bool fromProfile(const std::string& name, Device& out);
};

}  // namespace platform
