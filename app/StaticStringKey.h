#pragma once
// Configuration constants of the game. The fixed texts are given here; the keys, tokens, ids and
// secrets of the outside services are settings of each build, taken from the configuration at
// start (load) and constant for the rest of the run. Never write one of those to a log line: name
// the constant instead.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameConfig;
namespace platform::ext {
class SdkRecord;
}

class StaticStringKey {
  public:
    static inline const std::string BUNDLE_ID = "com.vorlin.kavel.gp";
    static inline const std::string DEVICEINFO_IPHONE_TOKEN = "";
    static inline const std::string DEVICEINFO_IPAD_TOKEN = "";

    // Attribution event tokens.
    static inline std::string FIRST_RATE_TOKEN;
    static inline std::string INTERSITIAL_SHOW_COUNT_TOKEN;
    static inline std::string VIDEO_SHOW_COUNT_TOKEN;
    static inline std::string SECOND_LAUNCH_DAY_TOKEN;
    static inline std::string VIDEO_AND_INTERITIAL_COUNT_TOKEN;
    static inline std::string FINISH_TOKEN;

    static inline std::string APPLE_APP_ID;
    static inline std::string UMENG_APPKEY;
    static inline const std::string UMENG_CHANNELID = "AppStore";

    // Attribution app token and app secret (id and four integers; ten digits can exceed 32 bits).
    static inline std::string ADJUST_APP_TOKEN;
    static inline const int ADJUST_APP_SECRET = 1;
    static inline std::int64_t ADJUST_APP_INFO1 = 0;
    static inline std::int64_t ADJUST_APP_INFO2 = 0;
    static inline std::int64_t ADJUST_APP_INFO3 = 0;
    static inline std::int64_t ADJUST_APP_INFO4 = 0;

    // Game analytics.
    static inline std::string GA_gameKey;
    static inline std::string GA_secretKey;

    // Ad mediation.
    static inline std::string UPARPU_APPID;
    static inline std::string UPARPU_APPKEY;
    static inline std::string IntersUnitId;
    static inline std::string RewardVideoUnitId;
    static inline std::string OpenScreenUnitId;
    static inline std::string NativeUnitId;
    static inline std::string NativeBannerUnitId;
    static inline std::string admobKey;

    static inline const std::string InterstitalConfig = "interstitialConfig";
    static inline const std::string InterstitalAdorderValue = "00001";
    static inline const std::string InterstitalMinTime = "0";
    static inline const std::string InterstitalMaxTime = "0";
    static inline const std::string InterstitalSid = "0";
    static inline const std::string InterstitalStatus = "1";
    static inline const std::string nativeSwitch = "0";

    static inline const std::string VorlinAppNameKey = "VorlinAppName";
    static inline const std::string VorlinAppName = "Tinkerhaus";
    // The publisher's web site (no trailing slash); its pages are opened in the browser.
    static inline std::string PUBLISHER_SITE = "https://www.vorlin.example";

    // Publisher SDK app id and placement names.
    static inline std::string VORLIN_SDK_APPID;
    static inline const std::string VORLIN_SDK_BANNERID = "TinkerhausBN";
    static inline const std::string VORLIN_SDK_INTERID = "TinkerhausIV";
    static inline const std::string VORLIN_SDK_REWARDID = "TinkerhausRV";
    static inline const std::string VORLIN_SDK_NATIVEID = "TinkerhausNA";
    static inline const std::string VORLIN_SDK_SPID = "TinkerhausSP";

    // One configured value: the configuration key (the constant's name) and the form it must have,
    // as a regular expression. Every one is treated as a secret.
    struct Setting {
        std::string name;
        std::string form;
    };
    static const std::vector<Setting>& settings();

    // Takes every setting from the configuration. Returns the names of the settings that are
    // missing or do not have their form (those keep what the configuration gave, or stay empty).
    // Registers the secret values with `secrets` (the runtime's SDK record) so that no printout
    // shows them.
    static std::vector<std::string> load(const GameConfig& config,
                                         platform::ext::SdkRecord* secrets = nullptr);

    // The text of a setting by its name ("" for an unknown name).
    static std::string value(const std::string& name);
    // Constant name -> value of the six attribution event tokens.
    static std::map<std::string, std::string> attributionTokens();
};
