#pragma once
// The iOS share and advertising-id extension "ane.mellowfern.tweetiOS.TweetiOSANE". Every operation
// catches the failure of its native call (a missing extension fails every call).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class BitmapData;
}
namespace platform::ext {
class ExtensionContext;
}

class TweetANEiOS {
  public:
    static inline const std::string EXTENSION_ID = "ane.mellowfern.tweetiOS.TweetiOSANE";

    // Makes the context on every device; it stays null when the extension is not there.
    TweetANEiOS();

    // True only when the device is iOS and the native answer is the Boolean true.
    bool isSupported();
    // Posts: the native answer when it is text, else empty; the failure's message on failure.
    std::string tweet_text(const std::string& text);
    // The bitmap goes as PNG bytes, or as an empty value when there is none.
    std::string tweet_img(const std::string& text, const std::shared_ptr<platform::BitmapData>& bitmapData);
    std::string tweet_url(const std::string& text, const std::string& urlText);
    // True only when the device is iOS and the native answer is the Boolean true.
    bool isSupportedIDFA();
    // The advertising id when the device is iOS and allows it; else (or on failure) the empty text.
    std::string get_adid();

    // PNG encoding of a bitmap; empty when it cannot be encoded.
    static std::vector<std::uint8_t> pngBytes(const platform::BitmapData& bitmap);

    std::shared_ptr<platform::ext::ExtensionContext> _context;

  private:
    static bool onIos();
    bool askBoolean(const char* function);
};
