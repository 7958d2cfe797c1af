// Minimal version: completed by its own issue.
#pragma once
// The maker's share class; the game uses only its advertising-id query.
#include <memory>
#include <string>

namespace platform::ext {
class ExtensionContext;
}

class MyTweet {
  public:
    // Opens the iOS advertising-id extension.
    MyTweet(std::string domain, std::string appName, std::string appPrefix);

    // "windows dummy ad_id" on Windows; the empty text on any device but iOS; on iOS the
    // advertising id when the device allows it, else the empty text.
    std::string get_ad_id();

    std::string domain, appName, appPrefix;

  private:
    std::shared_ptr<platform::ext::ExtensionContext> iosContext_;
};
