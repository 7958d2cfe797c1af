/*
 * Fetches the per-network video settings, decodes them and has the front create each network from
 * them. The base class drives the attempts and calls takeReply(), which decodes the whole body
 * before record() filters it by region and platform. Nothing is recorded from a body that is only
 * partly readable.
 */
#include "ads/VideoRewardID.h"

#include <array>

#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/storage/Value.h"

namespace {

// These names are both the prefixes of the reply's keys and the order in which the networks are
// created.
constexpr std::array<const char*, 4> kNetworks = {"vungle", "maio", "nend", "admob"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" at the end or "%G1" is refused. On a
// refusal out may hold a partial result, so callers must discard it.
bool formDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= in.size()) return false;
            int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A share counts when its key is present and its text reads as a number of 0 or more (the empty
// text reads as 0).
bool shareCounts(const VideoRewardID::Pairs& pairs, const std::string& key) {
    auto it = pairs.find(key);
    return it != pairs.end() && platform::Value::parseNumber(it->second) >= 0;
}

std::string get(const VideoRewardID::Pairs& pairs, const std::string& key) {
    auto it = pairs.find(key);
    return it == pairs.end() ? std::string() : it->second;
}

}  // namespace

VideoRewardID::VideoRewardID(std::weak_ptr<VideoRewardsPlus> front, Main* main)
    : RetriedRequest("VideoRewardID: the settings request", kTimeoutMs, kRetryMs),
      video_rewards(std::move(front)) {
    const std::string host = main ? main->domain : std::string();
    const int appID = main ? main->appID : 0;
    url = "http://" + host + kPath + "?app_id=" + MyUtil::urlEscape(std::to_string(appID));
    // Called here and not in the base constructor because attemptAddress() is virtual and needs
    // url to be set.
    check_start();
}

bool VideoRewardID::suspended() const {
    // Looks up the current hub each time instead of keeping the constructor's pointer.
    const Main* hub = Main::getInstance();
    return hub && hub->chudanFlg != 0;
}

std::string VideoRewardID::attemptAddress() {
    // The random number keeps caches out of the way; joined with "&" so that app_id stays a clean value.
    return url + "&xram=" + MyUtil::urlEscape(std::to_string(MyUtil::xGetRandom(1, 1000)));
}

bool VideoRewardID::takeReply(const std::string& body) {
    auto pairs = decodePairs(body);
    if (!pairs) return false;  // not name=value pairs
    record(std::move(*pairs));
    return true;
}

// Pieces are split before decoding, so an escaped "&" or "=" stays inside its value. Only the
// first "=" divides: "a=b=c" gives a the value "b=c". A trailing "&" leaves an empty last piece,
// which has no "=" and makes the whole body fail.
std::optional<VideoRewardID::Pairs> VideoRewardID::decodePairs(const std::string& body) {
    Pairs pairs;
    std::string_view rest = body;
    while (true) {
        std::size_t amp = rest.find('&');
        std::string_view piece = rest.substr(0, amp);
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        std::string name, value;
        if (!formDecode(piece.substr(0, eq), name) || !formDecode(piece.substr(eq + 1), value))
            return std::nullopt;
        pairs[std::move(name)] = std::move(value);
        // Must be tested before the next line: npos + 1 wraps to 0 and the loop would never end.
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return pairs;
}

void VideoRewardID::record(Pairs pairs) {
    auto front = video_rewards.lock();
    // With the front gone the reply still counts as taken, so it is not retried, and settings_
    // stays as it was.
    if (!front) return;
    auto* rt = platform::Runtime::current();
    const std::string manufacturer = rt ? rt->device().manufacturer : std::string();
    const std::string os = rt ? rt->device().os : std::string();
    const bool ios = contains(manufacturer, "iOS");

    if (!MyUtil::checkJP()) {
        // Where vungle or admob has a share, nend and maio are left out, per group.
        const std::string platformTag = ios ? "ios" : "and";
        // The two groups are judged apart: outside Japan on Android, an admob_per_and of "30"
        // blanks nend_key_and and maio_key_and, but leaves nend_key_and_inter to the "_inter"
        // shares.
        for (const std::string suffix : {"", "_inter"}) {
            const std::string tail = "_" + platformTag + suffix;
            if (shareCounts(pairs, "vungle_per" + tail) || shareCounts(pairs, "admob_per" + tail)) {
                pairs["nend_key" + tail] = "";
                pairs["maio_key" + tail] = "";
            }
        }
    }

    // Stored before the Windows test, so settings() can be read there although no network is
    // created.
    settings_ = pairs;
    if (!ios && contains(os, "Windows")) return;
    const std::string tag = ios ? "ios" : "and";
    for (const char* network : kNetworks) {
        const std::string n = network;
        // For maio on iOS, the field "zone" with "_inter" reads "maio_zone_ios_inter". A missing
        // key gives an empty text, and the network's create call is still made with it.
        auto key = [&](const char* field, const char* suffix) {
            return get(pairs, n + "_" + field + "_" + tag + suffix);
        };
        const std::string a = key("key", ""), b = key("zone", ""), c = key("per", ""),
                          d = key("key", "_inter"), e = key("zone", "_inter"), f = key("per", "_inter");
        if (n == "vungle") front->createVungle(a, b, c, d, e, f);
        if (n == "maio") front->createMaio(a, b, c, d, e, f);
        if (n == "nend") front->createNend(a, b, c, d, e, f);
        if (n == "admob") front->createAdmob(a, b, c, d, e, f);
    }
}
