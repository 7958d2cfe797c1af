/*
 * Posts texts, images and links through a native iOS extension and reads the advertising id from
 * it. The two support questions and the id are asked only on iOS, while the post methods leave
 * that check to the caller, as MyTweet does through isSupported. Native failures are caught in
 * each method: posts return the message, the others log and answer false or empty. The bitmap
 * encoder stands apart from the context, and TweetANE uses it too.
 */
#include "bridges/TweetANEiOS.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Main.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/BitmapData.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/render/Renderer.h"

namespace {

using platform::Value;
using platform::ext::ExtensionContext;

// Unlike TweetANE, which converts any answer to text, a Boolean or number here gives the empty
// text.
std::string postAnswer(const Value& answer) {
    return answer.isText() ? answer.asText() : std::string();
}

}  // namespace

TweetANEiOS::TweetANEiOS() {
    _context = ExtensionContext::createExtensionContext(Main::runtime().extensions(), EXTENSION_ID);
}

bool TweetANEiOS::onIos() {
    auto* rt = platform::Runtime::current();
    // Without a running runtime the answer is false, so questions asked too early make no native
    // call.
    return rt && rt->device().manufacturer.find("iOS") != std::string::npos;
}

bool TweetANEiOS::askBoolean(const char* function) {
    if (!onIos()) return false;
    try {
        Value answer = ExtensionContext::callOn(_context, function);
        // The type is checked before the value, so an undefined or numeric answer counts as no.
        return answer.isBoolean() && answer.asBoolean();
    } catch (const std::exception& e) {
        platform::log(std::string("TweetANEiOS ") + function + " failed: " + e.what());
        return false;
    }
}

bool TweetANEiOS::isSupported() {
    return askBoolean("isSupported");
}

bool TweetANEiOS::isSupportedIDFA() {
    return askBoolean("isSupportedIDFA");
}

std::string TweetANEiOS::tweet_text(const std::string& text) {
    try {
        return postAnswer(ExtensionContext::callOn(_context, "tweetWithText", {text}));
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TweetANEiOS::tweet_img(const std::string& text,
                                   const std::shared_ptr<platform::BitmapData>& bitmapData) {
    try {
        // An empty value keeps the argument list at two entries when there is no bitmap.
        Value image = bitmapData ? Value::bytes(pngBytes(*bitmapData)) : Value();
        return postAnswer(ExtensionContext::callOn(_context, "tweetWithTextImage", {text, image}));
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TweetANEiOS::tweet_url(const std::string& text, const std::string& urlText) {
    try {
        return postAnswer(ExtensionContext::callOn(_context, "tweetWithTextURL", {text, urlText}));
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TweetANEiOS::get_adid() {
    if (!onIos()) return {};
    // Permission is asked again on every call, so a changed native answer takes effect at once.
    if (!isSupportedIDFA()) return {};
    try {
        Value id = ExtensionContext::callOn(_context, "getUUID");
        if (!id.isText()) return {};
        // Dumps of the SDK record show the identifier's name, never the identifier.
        Main::runtime().sdkRecord().setSecret("ADVERTISING_ID", id.asText());
        return id.asText();
    } catch (const std::exception&) {
        // The message may echo the identifier: only the fact goes to the log.
        platform::log("TweetANEiOS getUUID failed");
        return {};
    }
}

std::vector<std::uint8_t> TweetANEiOS::pngBytes(const platform::BitmapData& bitmap) {
    // The renderer encodes into a file: a private temporary one, read back and removed.
    std::string path = (std::filesystem::temp_directory_path() / "th-share-XXXXXX").string();
    // mkstemp overwrites the six X's in place, so it needs a writable, zero-terminated copy of the
    // path.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        platform::log("TweetANEiOS: no temporary file for the PNG");
        return {};
    }
    ::close(fd);
    // From here the path names the file mkstemp has already created, which savePng fills by name.
    path = name.data();
    std::vector<std::uint8_t> bytes;
    // When encoding fails, bytes stays empty, which is how callers learn of it.
    if (platform::Renderer::savePng(bitmap, path)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    // The error_code form does not throw, so a failed removal cannot cost the caller the encoded
    // bytes.
    std::filesystem::remove(path, ignored);
    return bytes;
}
