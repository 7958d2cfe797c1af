/*
 * Drives a native extension through three functions, two of which take a command word as their
 * first argument. The constructor opens the context and sends the advertising-id setup before any
 * other operation can run. Each operation then goes through callText, which folds the answer or
 * the thrown failure into a single string, so callers cannot tell an error from an answer by its
 * type.
 */
#include "bridges/TweetANE.h"

#include <vector>

#include "app/Main.h"
#include "bridges/TweetANEiOS.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/BitmapData.h"
#include "platform/display/EventType.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionRegistry.h"

namespace {

using platform::Value;
using platform::ext::ExtensionContext;

std::string callText(const std::shared_ptr<ExtensionContext>& context, const char* function,
                     const std::vector<Value>& args) {
    try {
        Value answer = ExtensionContext::callOn(context, function, args);
        // A null or undefined answer becomes the empty text, so it is never spelled out as a word.
        return answer.isNullish() ? std::string() : answer.toString();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TweetANE::TweetANE() {
    _context = ExtensionContext::createExtensionContext(Main::runtime().extensions(), EXTENSION_ID);
    if (_context) {
        // A status from this extension would once quit the application on the spot, losing
        // unsaved progress; it carries nothing the game needs, so it is only noted.
        _context->addEventListener(platform::events::STATUS, [](platform::Event& e) {
            platform::log("TweetANE status ignored (code " + e.code + ")");
        });
    }
    // Runs even when no context was made; callText catches the failure and its text is dropped
    // here.
    callText(_context, "adid_func", {"adid_init"});
}

std::string TweetANE::get_api_level() {
    return callText(_context, "adid_func", {"api_level"});
}

std::string TweetANE::job_set(int msec) {
    return callText(_context, "job", {"job_set", msec});
}

std::string TweetANE::cancel_job() {
    // The 0 fills the place where job_set passes its msec, so both commands send two arguments.
    return callText(_context, "job", {"job_cancel", 0});
}

std::string TweetANE::get_adid() {
    return callText(_context, "adid_func", {"adid_get"});
}

std::string TweetANE::tweet_text(const std::string& text) {
    return callText(_context, "tweet", {text});
}

std::string TweetANE::tweet_img(const std::string& text,
                                const std::shared_ptr<platform::BitmapData>& bitmapData) {
    // Checked first because the bitmap is dereferenced below for its bytes and size.
    if (!bitmapData) return "TweetANE.tweet_img: no bitmap";
    return callText(_context, "tweet",
                    {text, Value::bytes(TweetANEiOS::pngBytes(*bitmapData)), bitmapData->width(),
                     bitmapData->height(), "png"});
}
