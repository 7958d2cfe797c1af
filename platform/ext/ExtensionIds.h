#pragma once
// Extension ids of the native extensions the runtime knows, and the function names of the two
// services whose native interface is this project's own (attribution and game analytics).

namespace platform::ext {

inline constexpr const char* PUBLISHER_ADS = "com.vorlin.ane";
inline constexpr const char* USAGE_STATS = "com.umeng.ane";
inline constexpr const char* AD_ID_IOS = "ane.mellowfern.tweetiOS.TweetiOSANE";
inline constexpr const char* AD_ID_ANDROID = "ane.mellowfern.tweet.TweetANE";
inline constexpr const char* ATTRIBUTION = "ext.attribution";
inline constexpr const char* GAME_ANALYTICS = "ext.gameanalytics";

// Attribution service, called in this order at start-up; then "trackEvent" per event.
namespace attribution {
// (appToken text, environment text: "production" or "sandbox")
inline constexpr const char* CONFIGURE = "configure";
// (seconds, a number)
inline constexpr const char* SET_DELAY_START = "setDelayStart";
// (secretId integer, info1, info2, info3, info4 integers)
inline constexpr const char* SET_APP_SECRET = "setAppSecret";
// (level text: "verbose", "debug", "info", "warn", "error", "assert", "suppress")
inline constexpr const char* SET_LOG_LEVEL = "setLogLevel";
// (Boolean) each
inline constexpr const char* SET_SEND_IN_BACKGROUND = "setSendInBackground";
inline constexpr const char* SET_DEVICE_KNOWN = "setDeviceKnown";
inline constexpr const char* SET_READ_EQUIPMENT_ID = "setReadMobileEquipmentIdentity";
// () asks for the attribution record: it arrives as a status with code ATTRIBUTION_STATUS and the
// record as JSON text in the level.
inline constexpr const char* SET_ATTRIBUTION_CALLBACK = "setAttributionCallback";
inline constexpr const char* START = "start";
inline constexpr const char* SEND_FIRST_PACKAGES = "sendFirstPackages";
// (token text)
inline constexpr const char* TRACK_EVENT = "trackEvent";
inline constexpr const char* ATTRIBUTION_STATUS = "attribution";
}  // namespace attribution

// Game analytics.
namespace analytics {
// (platform text: "android", "mac" or "windows"; build text)
inline constexpr const char* CONFIGURE_BUILD = "configureBuild";
// (gameKey text, secretKey text)
inline constexpr const char* CONFIGURE_KEYS = "configureKeys";
// (Boolean)
inline constexpr const char* SET_INFO_LOG = "setEnabledInfoLog";
inline constexpr const char* INITIALIZE = "initialize";
// (event id text)
inline constexpr const char* ADD_DESIGN_EVENT = "addDesignEvent";
}  // namespace analytics

}  // namespace platform::ext
