#pragma once
// The game's share class: builds the share texts, picks the road for each platform (the iOS
// extension, or the share page of the maker's server in the browser) and answers the advertising id.
#include <memory>
#include <string>

namespace platform {
class BitmapData;
}
class TweetANEiOS;

class MyTweet {
  public:
    // Stores the host and display name, sets the share-link suffix "zw-" + appCode and opens the
    // iOS extension.
    MyTweet(std::string domain, std::string appName, std::string appCode);

    // Always 0.
    int get_api_level() const { return api_level; }
    // "windows dummy ad_id" on Windows; the empty text on any device but iOS (no native call); on
    // iOS the advertising id when the device allows it, else the empty text.
    std::string get_ad_id();

    // Shares: through the iOS extension when it is supported; through the browser share page on
    // iOS without it and on Windows; nothing on Android (and other devices). Failures are ignored.
    void _send_for_image(const std::string& message, const std::shared_ptr<platform::BitmapData>& bitmapData);
    void _send_for_image_movie(const std::string& message,
                               const std::shared_ptr<platform::BitmapData>& bitmapData,
                               const std::string& url);
    void _send_for_movie(const std::string& message, const std::string& url);

    // appName, line break, message, line break, "アプリ→" and the share link; the link variants end
    // with two more line breaks.
    std::string shareText(const std::string& message, bool linkVariant) const;

    std::string domain, appName, appPrefix;
    std::shared_ptr<TweetANEiOS> tweetANEiOS;
    int api_level = 0;

  private:
    enum class Road { Extension, Browser, None };
    Road road();
    // Opens the maker's share page with the text.
    void _tw(const std::string& text);
};
