#pragma once
#include <string>
#include <vector>

namespace platform {

// Opens addresses in the system browser or store. Every request is recorded (tests and headless
// scripts read the record). What else happens depends on the mode the app layer sets:
// - Record (the default, headless): nothing more;
// - Print: the address is also written to the log (the window without an explicit option);
// - Open: http and https addresses are handed to xdg-open, spawned with an argument vector (never a
//   shell); other schemes have no handler here and are only logged. Failures are logged and swallowed.
class UrlOpener {
  public:
    enum class Mode { Record, Print, Open };
    static void setMode(Mode mode);
    static Mode mode();

    static void open(const std::string& url);

    static const std::vector<std::string>& opened();
    static void clearRecord();

    // The argument vector open() would spawn for url, or empty when the address is not opened
    // (not http(s), begins with '-', holds control characters).
    static std::vector<std::string> commandFor(const std::string& url);
};

}  // namespace platform
