/*
 * These strings select the native function that VorlinAdvert calls through its extension context.
 * They are passed on unchanged as the function name, so each must match the native side letter for
 * letter, and a changed value breaks the call at run time and not at compile time. The constant
 * names matter only to C++ code and often differ from the text they hold.
 */
#pragma once
// Native function names of the publisher extension "com.vorlin.ane".

struct VorlinFunctions {
    static constexpr const char* SDK_INIT_GAMENAME = "initSDKWithGameName";
    // Called on iOS only; Android's version text is fixed in VorlinAdvert::sdkVersion.
    static constexpr const char* SDK_VERSION = "sdkVersion";
    static constexpr const char* VORLIN_VIDEO_START = "loadVideoWithUnitId";
    static constexpr const char* VORLIN_VIDEO_ISREADY = "isReadyVideoWithUnitId";
    static constexpr const char* VORLIN_VIDEO_SHOW = "showVideoWithUnitId";
    static constexpr const char* VORLIN_INTERSTITIAL_START = "loadInterstitialWithUnitId";
    static constexpr const char* VORLIN_INTERSTITIAL_ISREADY = "isReadyInterstitialWithUnitId";
    static constexpr const char* VORLIN_INTERSTITIAL_SHOW = "showInterstitialWithUnitId";
    static constexpr const char* VORLIN_BANNER_START = "loadBannerWithUnitId";
    static constexpr const char* VORLIN_BANNER_SETALIGN = "setBannerAlignWithOffset";
    static constexpr const char* VORLIN_BANNER_SHOW = "showBannerWithUnitId";
    static constexpr const char* VORLIN_BANNER_HIDE = "hideBanner";
    static constexpr const char* VORLIN_BANNER_REMOVE = "removeBanner";
    static constexpr const char* VORLIN_BANNER_ISREADY = "isReadyBannerWithUnitId";
    static constexpr const char* VORLIN_NATIVE_START = "loadNativeWithUnitId";
    static constexpr const char* VORLIN_NATIVE_ISREADY = "isReadyNativeWithUnitId";
    static constexpr const char* VORLIN_NATIVE_SHOW = "showNativeWithUnitId";
    // Called on iOS only, with x, y, width and height in that order.
    static constexpr const char* VORLIN_NATIVE_LAYOUT = "layoutWithFrame";
    static constexpr const char* VORLIN_NATIVE_REMOVE = "removeNative";
    static constexpr const char* VORLIN_NATIVE_HIDE = "hideNative";
    static constexpr const char* REVEIVE_GAME_GROUP_ID = "receiveGameGroupId";
    // The capital J belongs to the native name, unlike the spelling of the C++ method that uses
    // it.
    static constexpr const char* REVEICE_ADJUST_DATA = "receiveAdJustData";
    static constexpr const char* GET_DEVICE_ID = "getDeviceID";
    // From here to MTG_INTERACTIVE_ISREADY the functions are called on iOS only; on Android their
    // operations pass NoCall.
    static constexpr const char* VORLIN_SPLASH_SHOW = "showNativeSplash";
    static constexpr const char* VORLIN_VLNISREADY_IV = "VLNIsReadyIV";
    static constexpr const char* MTG_INIT_APPID = "MTGInitWithAppId";
    static constexpr const char* MTG_INTERACTIVE_START = "startMTGInterActiveWithUnitId";
    static constexpr const char* MTG_INTERACTIVE_SHOW = "showMTGInterActiveWithUnitId";
    static constexpr const char* MTG_INTERACTIVE_ISREADY = "isReadyMTGInterActiveAd";
    static constexpr const char* VORLIN_EVENT_LOG = "vorlinEventLog";
    // Called only while a code-23 status is dispatched.
    static constexpr const char* VORLIN_STOP_DISPLAYLINK = "stopDisplayLink";
};
