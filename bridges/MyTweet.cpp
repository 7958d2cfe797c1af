/*
 * Turns a message into one share text and sends it down one of two roads: a native post through
 * TweetANEiOS, or a web page opened with the text in its query. The road is worked out afresh on
 * every send from the current runtime's device strings, so no choice is kept between calls. The
 * senders return nothing, and an exception that reaches them ends as a log line.
 */
#include "bridges/MyTweet.h"

#include "app/MyUtil.h"
#include "bridges/TweetANEiOS.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"

namespace {

// Case-sensitive and matches anywhere, so an os text such as "Windows 10" counts as Windows.
bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// An appCode of "abc" gives the prefix "zw-abc", which shareText uses as the path of the share
// link.
MyTweet::MyTweet(std::string domain_, std::string appName_, std::string appCode)
    : domain(std::move(domain_)), appName(std::move(appName_)), appPrefix("zw-" + appCode) {
    tweetANEiOS = std::make_shared<TweetANEiOS>();
}

std::string MyTweet::get_ad_id() {
    auto* rt = platform::Runtime::current();
    if (!rt) return {};
    const auto& device = rt->device();
    // Tested before the manufacturer, so a Windows desktop gets its fixed text without reaching
    // the extension.
    if (contains(device.os, "Windows")) return "windows dummy ad_id";
    if (!contains(device.manufacturer, "iOS")) return {};
    return tweetANEiOS->get_adid();
}

std::string MyTweet::shareText(const std::string& message, bool linkVariant) const {
    std::string text = appName + "\n" + message + "\n" + "アプリ→" + "http://" + domain + "/" + appPrefix;
    // The two breaks leave an empty line between the share link and the movie url that the senders
    // append.
    if (linkVariant) text += "\n\n";
    return text;
}

MyTweet::Road MyTweet::road() {
    auto* rt = platform::Runtime::current();
    if (!rt) return Road::None;
    const auto& device = rt->device();
    const bool ios = contains(device.manufacturer, "iOS");
    const bool windows = contains(device.os, "Windows");
    if (!ios && !windows) return Road::None;
    // On Windows isSupported answers false without a native call, unless the manufacturer names
    // iOS, so Windows takes the browser road.
    return tweetANEiOS->isSupported() ? Road::Extension : Road::Browser;
}

void MyTweet::_send_for_image(const std::string& message,
                              const std::shared_ptr<platform::BitmapData>& bitmapData) {
    try {
        const std::string text = shareText(message, false);
        switch (road()) {
            case Road::Extension:
                tweetANEiOS->tweet_img(text, bitmapData);
                break;
            case Road::Browser:
                // The browser road carries text only; the bitmap is not sent.
                _tw(text);
                break;
            case Road::None:
                break;
        }
    } catch (const std::exception& e) {
        platform::log(std::string("MyTweet._send_for_image: ") + e.what());
    }
}

void MyTweet::_send_for_image_movie(const std::string& message,
                                    const std::shared_ptr<platform::BitmapData>& bitmapData,
                                    const std::string& url) {
    try {
        const std::string text = shareText(message, true);
        switch (road()) {
            case Road::Extension:
                // The image post has no url argument, so the url travels at the end of the text.
                tweetANEiOS->tweet_img(text + url, bitmapData);
                break;
            case Road::Browser:
                _tw(text + url);
                break;
            case Road::None:
                break;
        }
    } catch (const std::exception& e) {
        platform::log(std::string("MyTweet._send_for_image_movie: ") + e.what());
    }
}

void MyTweet::_send_for_movie(const std::string& message, const std::string& url) {
    try {
        const std::string text = shareText(message, true);
        switch (road()) {
            case Road::Extension:
                // Here the url is an argument of its own, so it is not joined to the text.
                tweetANEiOS->tweet_url(text, url);
                break;
            case Road::Browser:
                _tw(text + url);
                break;
            case Road::None:
                break;
        }
    } catch (const std::exception& e) {
        platform::log(std::string("MyTweet._send_for_movie: ") + e.what());
    }
}

void MyTweet::_tw(const std::string& text) {
    // Escaping keeps the text's line breaks, Japanese characters and any "&" inside the one in_msg
    // parameter.
    MyUtil::webOpen("http://" + domain + "/api_v1/tw_common.php?in_msg=" + MyUtil::urlEscape(text));
}
