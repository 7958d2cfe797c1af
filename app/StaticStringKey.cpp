/*
 * Fills the static configuration constants from a GameConfig and looks them up by name. The
 * settings table drives load: each name is checked against its form, then textField or numberField
 * finds the variable to write. value() reads through the same two lookups, so a name resolves to
 * the same variable in both directions. Until load has run, the texts are empty and the numbers 0.
 */
#include "app/StaticStringKey.h"

#include <regex>

#include "app/GameConfig.h"
#include "platform/ext/SdkRecord.h"

namespace {

constexpr const char* kLetters6 = "[a-z]{6}";
constexpr const char* kLettersDigits6 = "[a-z0-9]{6}";
constexpr const char* kHex14 = "[0-9a-f]{14}";

// Returns the address of the static string with this name, or nullptr when the name is not a text
// setting. A new text setting needs a row here as well as in settings(); without it load would
// check the value but store it nowhere.
std::string* textField(const std::string& name) {
    static const std::map<std::string, std::string*> fields = {
        {"FIRST_RATE_TOKEN", &StaticStringKey::FIRST_RATE_TOKEN},
        {"INTERSITIAL_SHOW_COUNT_TOKEN", &StaticStringKey::INTERSITIAL_SHOW_COUNT_TOKEN},
        {"VIDEO_SHOW_COUNT_TOKEN", &StaticStringKey::VIDEO_SHOW_COUNT_TOKEN},
        {"SECOND_LAUNCH_DAY_TOKEN", &StaticStringKey::SECOND_LAUNCH_DAY_TOKEN},
        {"VIDEO_AND_INTERITIAL_COUNT_TOKEN", &StaticStringKey::VIDEO_AND_INTERITIAL_COUNT_TOKEN},
        {"FINISH_TOKEN", &StaticStringKey::FINISH_TOKEN},
        {"APPLE_APP_ID", &StaticStringKey::APPLE_APP_ID},
        {"UMENG_APPKEY", &StaticStringKey::UMENG_APPKEY},
        {"ADJUST_APP_TOKEN", &StaticStringKey::ADJUST_APP_TOKEN},
        {"GA_gameKey", &StaticStringKey::GA_gameKey},
        {"GA_secretKey", &StaticStringKey::GA_secretKey},
        {"UPARPU_APPID", &StaticStringKey::UPARPU_APPID},
        {"UPARPU_APPKEY", &StaticStringKey::UPARPU_APPKEY},
        {"IntersUnitId", &StaticStringKey::IntersUnitId},
        {"RewardVideoUnitId", &StaticStringKey::RewardVideoUnitId},
        {"OpenScreenUnitId", &StaticStringKey::OpenScreenUnitId},
        {"NativeUnitId", &StaticStringKey::NativeUnitId},
        {"NativeBannerUnitId", &StaticStringKey::NativeBannerUnitId},
        {"admobKey", &StaticStringKey::admobKey},
        {"VORLIN_SDK_APPID", &StaticStringKey::VORLIN_SDK_APPID},
    };
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : it->second;
}

// Counterpart of textField for the integer settings. Callers try textField first, so a name
// belongs in just one of the two maps.
std::int64_t* numberField(const std::string& name) {
    static const std::map<std::string, std::int64_t*> fields = {
        {"ADJUST_APP_INFO1", &StaticStringKey::ADJUST_APP_INFO1},
        {"ADJUST_APP_INFO2", &StaticStringKey::ADJUST_APP_INFO2},
        {"ADJUST_APP_INFO3", &StaticStringKey::ADJUST_APP_INFO3},
        {"ADJUST_APP_INFO4", &StaticStringKey::ADJUST_APP_INFO4},
    };
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : it->second;
}

}  // namespace

// The forms need no ^ or $ because load uses regex_match, which must cover the whole text. The
// numeric forms start with [1-9], so a number has no leading zero and value() gives back exactly
// the configured digits.
const std::vector<StaticStringKey::Setting>& StaticStringKey::settings() {
    static const std::vector<Setting> table = {
        {"FIRST_RATE_TOKEN", kLetters6},
        {"INTERSITIAL_SHOW_COUNT_TOKEN", kLettersDigits6},
        {"VIDEO_SHOW_COUNT_TOKEN", kLettersDigits6},
        {"SECOND_LAUNCH_DAY_TOKEN", kLetters6},
        {"VIDEO_AND_INTERITIAL_COUNT_TOKEN", kLettersDigits6},
        {"FINISH_TOKEN", kLettersDigits6},
        {"APPLE_APP_ID", "[0-9]{10}"},
        {"UMENG_APPKEY", "[0-9a-f]{24}"},
        {"ADJUST_APP_TOKEN", "[a-z]{12}"},
        {"ADJUST_APP_INFO1", "[1-9][0-9]{9}"},
        {"ADJUST_APP_INFO2", "[1-9][0-9]{9}"},
        {"ADJUST_APP_INFO3", "[1-9][0-9]{9}"},
        {"ADJUST_APP_INFO4", "[1-9][0-9]{8}"},
        {"GA_gameKey", "[0-9a-f]{32}"},
        {"GA_secretKey", "[0-9a-f]{40}"},
        {"UPARPU_APPID", kHex14},
        {"UPARPU_APPKEY", "[0-9a-f]{32}"},
        {"IntersUnitId", kHex14},
        {"RewardVideoUnitId", kHex14},
        {"OpenScreenUnitId", kHex14},
        {"NativeUnitId", kHex14},
        {"NativeBannerUnitId", kHex14},
        {"admobKey", "[a-z-]+-[0-9]{16}~[0-9]{10}"},
        {"VORLIN_SDK_APPID", "[0-9a-f]{10}"},
    };
    return table;
}

std::vector<std::string> StaticStringKey::load(const GameConfig& config, platform::ext::SdkRecord* secrets) {
    std::vector<std::string> problems;
    for (const auto& s : settings()) {
        std::string text = config.get(s.name);
        // An absent key fails even if its form could match an empty text.
        bool ok = config.has(s.name) && std::regex_match(text, std::regex(s.form));
        // A bad setting does not stop the loop, so the caller gets the full list of problems in
        // table order.
        if (!ok) problems.push_back(s.name);
        // A text is stored even when its form is wrong, while a number becomes 0. stoll runs only
        // after a match, so it sees at most ten digits and can neither throw nor overflow 64 bits.
        if (auto* field = textField(s.name)) {
            *field = text;
        } else if (auto* number = numberField(s.name)) {
            *number = ok ? std::stoll(text) : 0;
        }
        // Registered whether or not the form matched, since a mistyped key can still be sensitive.
        // Empty texts are left out.
        if (secrets && !text.empty()) secrets->setSecret(s.name, text);
    }
    // The current value is passed as the fallback. This key is not in settings(), so it is neither
    // checked, reported nor registered as a secret.
    PUBLISHER_SITE = config.get("PUBLISHER_SITE", PUBLISHER_SITE);
    return problems;
}

std::string StaticStringKey::value(const std::string& name) {
    if (auto* field = textField(name)) return *field;
    // A number that was missing or malformed reads as "0", not as an empty text.
    if (auto* number = numberField(name)) return std::to_string(*number);
    return {};
}

// Builds a new map on each call, so a map taken before load keeps the empty tokens.
std::map<std::string, std::string> StaticStringKey::attributionTokens() {
    return {
        {"FIRST_RATE_TOKEN", FIRST_RATE_TOKEN},
        {"INTERSITIAL_SHOW_COUNT_TOKEN", INTERSITIAL_SHOW_COUNT_TOKEN},
        {"VIDEO_SHOW_COUNT_TOKEN", VIDEO_SHOW_COUNT_TOKEN},
        {"SECOND_LAUNCH_DAY_TOKEN", SECOND_LAUNCH_DAY_TOKEN},
        {"VIDEO_AND_INTERITIAL_COUNT_TOKEN", VIDEO_AND_INTERITIAL_COUNT_TOKEN},
        {"FINISH_TOKEN", FINISH_TOKEN},
    };
}
