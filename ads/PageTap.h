#pragma once
// The rule that every in-house page view applies to a navigation inside its web view: a tap that
// leads away from the page on show (the address last loaded, complete) is taken out of the view and
// opened in the system browser, web addresses only.
#include <string>

class PageTap {
  public:
    // The page address without its random "&xram=" suffix.
    static std::string withoutRam(const std::string& address);
    // Whether a navigation from `location` to `target` is a tap away from the page: the view shows
    // the slot's page (adUrl, loaded as adUrl_ram and complete) and the target is another address.
    static bool leavesPage(const std::string& location, const std::string& target, const std::string& adUrl,
                           const std::string& adUrl_ram, bool complete);
    // Opens target in the system browser when it is an http(s) address; any other scheme is refused.
    static void openInBrowser(const std::string& target);
};
