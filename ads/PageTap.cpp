/*
 * Judges page taps by exact, case-sensitive string comparison.
 */
#include "ads/PageTap.h"

#include "app/MyUtil.h"

std::string PageTap::withoutRam(const std::string& address) {
    auto at = address.find("&xram=");
    return at == std::string::npos ? address : address.substr(0, at);
}

// With adUrl "p" loaded as "p&xram=7" and complete, a navigation to "q" leaves the page, while one
// to "p" or "p&xram=7" does not.
bool PageTap::leavesPage(const std::string& location, const std::string& target, const std::string& adUrl,
                         const std::string& adUrl_ram, bool complete) {
    const std::string current = withoutRam(location);
    return current == adUrl && location != target && current != target && complete && location == adUrl_ram;
}

void PageTap::openInBrowser(const std::string& target) {
    if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) MyUtil::webOpen(target);
}
