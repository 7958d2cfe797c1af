#pragma once
// The Android share and advertising-id extension "ane.mellowfern.tweet.TweetANE". Every operation
// answers the native answer as text, or the failure's message when the call fails (a missing
// extension fails every call). Status events of the extension are logged and ignored.
#include <memory>
#include <string>

namespace platform {
class BitmapData;
}
namespace platform::ext {
class ExtensionContext;
}

class TweetANE {
  public:
    static inline const std::string EXTENSION_ID = "ane.mellowfern.tweet.TweetANE";

    // Makes the context, listens to its statuses, and initialises the advertising-id service.
    TweetANE();

    std::string get_api_level();
    std::string job_set(int msec);
    std::string cancel_job();
    std::string get_adid();
    std::string tweet_text(const std::string& text);
    // Without a bitmap: a failure message, and no native call.
    std::string tweet_img(const std::string& text, const std::shared_ptr<platform::BitmapData>& bitmapData);

    std::shared_ptr<platform::ext::ExtensionContext> _context;
};
