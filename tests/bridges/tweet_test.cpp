// The advertising-id and share bridges: the advertising id per device, the share roads, and the
// Android extension's calls and failures.
#include <memory>
#include <string>
#include <vector>

#include "bridges/BridgeFixture.h"
#include "bridges/MyTweet.h"
#include "bridges/TweetANE.h"
#include "bridges/TweetANEiOS.h"
#include "platform/display/BitmapData.h"
#include "platform/ext/AdIdAndroidSim.h"
#include "platform/ext/AdIdIosSim.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/net/UrlOpener.h"

namespace {

using Calls = std::vector<std::string>;
using platform::ext::AdIdIosSim;

// on() must run before tweet is used, because the pointer starts out null. UrlOpener is reached
// through static calls, so its record does not belong to the fixture object; the destructor clears
// it so that pages opened in one test do not count in the next.
class TweetBridges : public BridgeFixture {
  protected:
    ~TweetBridges() override { platform::UrlOpener::clearRecord(); }
    // The profile is switched before the bridge is built, so that MyTweet's constructor already
    // runs under the new one. The MyTweet of the previous profile is destroyed only after its
    // successor exists.
    void on(const std::string& profile) {
        use(profile);
        platform::UrlOpener::clearRecord();
        tweet = std::make_unique<MyTweet>("127.0.0.1:8765", "Tinkerhaus", "kavel");
    }
    Calls iosCalls() { return calls(platform::ext::AD_ID_IOS); }
    static std::vector<std::string> opened() { return platform::UrlOpener::opened(); }
    std::unique_ptr<MyTweet> tweet;
};

TEST_F(TweetBridges, TheAdvertisingIdIsAskedOnlyOnIosAndOnlyWhenAllowed) {
    struct Case {
        const char* name;
        const char* profile;
        std::function<void(AdIdIosSim*)> script;
        std::string id;
        Calls calls;
    };
    // On iOS the id takes two calls: isSupportedIDFA, then getUUID if the first said yes. With
    // setIdfaAllowed(false) the record therefore stops at isSupportedIDFA. When getUUID itself
    // fails, both calls are still recorded and the answer is empty, since a failing call is
    // recorded too.
    const std::vector<Case> cases = {
        {"android", "android", nullptr, "", {}},
        {"windows", "windows", nullptr, "windows dummy ad_id", {}},
        {"desktop", "desktop", nullptr, "", {}},
        {"ios allowed", "ios", nullptr, AdIdIosSim::kUuid, {"isSupportedIDFA []", "getUUID []"}},
        {"ios not allowed",
         "ios",
         [](AdIdIosSim* s) { s->setIdfaAllowed(false); },
         "",
         {"isSupportedIDFA []"}},
        {"ios query fails",
         "ios",
         [](AdIdIosSim* s) { s->setFailure("isSupportedIDFA", "refused"); },
         "",
         {"isSupportedIDFA []"}},
        {"ios id fails",
         "ios",
         [](AdIdIosSim* s) { s->setFailure("getUUID", "no id"); },
         "",
         {"isSupportedIDFA []", "getUUID []"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.profile);
        // The script needs the simulation of the profile just chosen, so it runs after use(). Rows
        // without a script hold an empty std::function, and calling one would throw
        // std::bad_function_call.
        if (c.script) c.script(runtime->extensions().adIdIos().get());
        MyTweet t("127.0.0.1:8765", "Tinkerhaus", "kavel");
        // Cleared after construction, so that the log check below sees what get_ad_id() writes and
        // nothing from the constructor.
        logLines.clear();
        EXPECT_EQ(t.get_ad_id(), c.id);
        EXPECT_EQ(iosCalls(), c.calls);
        // The iOS calls have just been compared with c.calls, so an equal total over the whole
        // record leaves no room for a call to another extension.
        EXPECT_EQ(runtime->sdkRecord().calls().size(), c.calls.size()) << "no other extension";
        // Lines of the runtime's own call record ("sdk ...") are not the bridge's.
        for (const auto& line : logLines) {
            // rfind with position 0 matches at the start of the line only; a line with "sdk "
            // further in is still searched for the id.
            if (line.rfind("sdk ", 0) == 0) continue;
            EXPECT_EQ(line.find(AdIdIosSim::kUuid), std::string::npos) << "the bridge never logs the id";
        }
    }

    // The iOS extension missing: every call fails inside its catch.
    use("ios");
    runtime->extensions().remove(platform::ext::AD_ID_IOS);
    MyTweet missing("127.0.0.1:8765", "Tinkerhaus", "kavel");
    EXPECT_EQ(missing.get_ad_id(), "");
    EXPECT_FALSE(missing.tweetANEiOS->isSupported());
    EXPECT_NE(missing.tweetANEiOS->tweet_text("hi"), "") << "the failure's message";
    EXPECT_EQ(missing.get_api_level(), 0);
}

TEST_F(TweetBridges, SharesTakeTheExtensionTheBrowserOrNothing) {
    // The shared text is built from the constructor's arguments: the name "Tinkerhaus", the
    // message, then the link from the host and "zw-" plus "kavel", each on its own line. A movie
    // share adds two newlines after it.
    const std::string text = "Tinkerhaus\nmsg\nアプリ→http://127.0.0.1:8765/zw-kavel";
    auto picture = std::make_shared<platform::BitmapData>(4, 3, false, 0xFF336699);

    // Android: nothing at all.
    on("android");
    tweet->_send_for_image("msg", picture);
    tweet->_send_for_movie("msg", "http://m/");
    EXPECT_TRUE(runtime->sdkRecord().entries().empty());
    EXPECT_TRUE(opened().empty());

    // iOS with the extension: the link goes as its own argument.
    on("ios");
    tweet->_send_for_movie("msg", "http://m/");
    // The expected argument goes through toJson because the record holds JSON text: the newlines
    // in the message appear there as escapes, not as line breaks.
    EXPECT_EQ(iosCalls(), (Calls{"isSupported []", "tweetWithTextURL [" +
                                                       platform::toJson(platform::Value(text + "\n\n")) +
                                                       ",\"http://m/\"]"}));
    // Emptied so that the image share's entries count from zero: the support query is entry 0 and
    // the post is entry 1.
    runtime->sdkRecord().clear();
    tweet->_send_for_image("msg", picture);
    auto entries = runtime->sdkRecord().calls(platform::ext::AD_ID_IOS);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "tweetWithTextImage");
    ASSERT_EQ(entries[1].args.size(), 2u);
    EXPECT_EQ(entries[1].args[0], platform::Value(text));
    ASSERT_TRUE(entries[1].args[1].isBytes());
    const auto& png = entries[1].args[1].asBytes();
    // A PNG stream opens with an eight-byte signature whose second to fourth bytes spell "PNG".
    // The size is asserted first because the iterators below would otherwise run past a short
    // buffer.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(tweet->tweetANEiOS->tweet_img("t", nullptr), "sim-posted") << "no bitmap: an empty value";
    EXPECT_EQ(faults(), std::vector<std::string>{});

    // iOS without support, and Windows: the share page, percent-encoded.
    const std::string page = "http://127.0.0.1:8765/api_v1/tw_common.php?in_msg=";
    on("ios");
    // Must follow on(), which changes the runtime that owns the simulation. Saying no to the
    // support query is what sends the share to the browser.
    runtime->extensions().adIdIos()->setSupported(false);
    tweet->_send_for_image_movie("a b", picture, "http://m/");
    ASSERT_EQ(opened().size(), 1u);
    // The whole text is encoded as UTF-8 bytes: the newline becomes %0A, the space in "a b"
    // becomes %20, and the arrow becomes the three bytes %E2%86%92. The movie link follows two
    // newlines, hence %0A%0A before its http.
    EXPECT_EQ(opened()[0],
              page +
                  "Tinkerhaus%0Aa%20b%0A%E3%82%A2%E3%83%97%E3%83%AA%E2%86%92http%3A%2F%2F127.0.0.1%"
                  "3A8765%2Fzw-kavel%0A%0Ahttp%3A%2F%2Fm%2F");
    on("windows");
    tweet->_send_for_image("msg", picture);
    EXPECT_EQ(opened().size(), 1u);
    EXPECT_TRUE(runtime->sdkRecord().entries().empty()) << "no extension asked on Windows";
}

TEST_F(TweetBridges, TheAndroidExtensionAnswersTextsOrFailureMessagesAndIgnoresStatuses) {
    use("android");
    // Registered before TweetANE is built, because the constructor already makes the adid_init
    // call. The test keeps its own pointer to inject a status later.
    auto sim = std::make_shared<platform::ext::AdIdAndroidSim>();
    runtime->extensions().add(sim);
    TweetANE ane;
    EXPECT_EQ(calls(platform::ext::AD_ID_ANDROID), Calls{R"(adid_func ["adid_init"])"});
    // With the constructor's call dropped, the entries below are numbered by the order of the
    // calls: get_adid 0, get_api_level 1, job_set 2, cancel_job 3, tweet_text 4 and the tweet_img
    // with a bitmap 5.
    runtime->sdkRecord().clear();

    EXPECT_EQ(ane.get_adid(), platform::ext::AdIdAndroidSim::kAdId);
    EXPECT_FALSE(ane.get_api_level().empty());
    ane.job_set(1500);
    ane.cancel_job();
    ane.tweet_text("hi");
    EXPECT_NE(ane.tweet_img("hi", nullptr), "") << "a failure message";
    auto picture = std::make_shared<platform::BitmapData>(5, 2);
    ane.tweet_img("hi", picture);
    auto entries = runtime->sdkRecord().calls(platform::ext::AD_ID_ANDROID);
    ASSERT_EQ(entries.size(), 6u) << "tweet_img without a bitmap makes no call";
    // Setting and cancelling share the native function "job" and are told apart by its first
    // argument; cancelling passes 0 as the second.
    EXPECT_EQ(calls(platform::ext::AD_ID_ANDROID)[2], R"(job ["job_set",1500])");
    EXPECT_EQ(calls(platform::ext::AD_ID_ANDROID)[3], R"(job ["job_cancel",0])");
    // The picture travels as bytes, width, height and format. It is 5 by 2 rather than square so
    // that swapped dimensions would fail the test.
    const auto& img = entries[5].args;
    ASSERT_EQ(img.size(), 5u);
    EXPECT_TRUE(img[1].isBytes());
    EXPECT_EQ(img[2], platform::Value(5));
    EXPECT_EQ(img[3], platform::Value(2));
    EXPECT_EQ(img[4], platform::Value("png"));
    EXPECT_EQ(faults(), std::vector<std::string>{});

    // A status no longer quits the application.
    sim->injectStatus("status", "anything");
    frame();
    EXPECT_FALSE(runtime->application().exitRequested());
    EXPECT_EQ(loggedCount("TweetANE status ignored"), 1);

    // Without the extension every call, the first included, answers its failure's message.
    runtime->extensions().remove(platform::ext::AD_ID_ANDROID);
    TweetANE missing;
    EXPECT_NE(missing.get_adid(), "");
    // A failure comes back as ordinary non-empty text, so the check above alone could not tell a
    // message from a real id.
    EXPECT_NE(missing.get_adid(), platform::ext::AdIdAndroidSim::kAdId);
}

}  // namespace
