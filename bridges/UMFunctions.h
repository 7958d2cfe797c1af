/*
 * Gathers the strings that UMeng's operations pass to its extension context, in a struct that
 * serves only as a scope and needs no instance. Each string is sent exactly as written, so
 * renaming a constant is harmless but changing its text asks for a different native function.
 */
#pragma once
// Native function names of the usage-statistics extension "com.umeng.ane".

struct UMFunctions {
    // Called through on every platform.
    static constexpr const char* UM_START_WITH_APPKEY = "startWithConfigure";
    static constexpr const char* UM_EVENT_WITH_LABEL = "eventWithLabel";
    static constexpr const char* UM_EVENT_WITH_ATTRIBUTES = "eventWithAttributes";
    // This spelling is what the native side is asked for; keep it in step with the extension.
    static constexpr const char* UM_SHARE_WITH_IMAGE_TEXT = "shareImangeText";
    static constexpr const char* UM_SHARE_WITH_WEB_URL = "shareWebUrl";
    static constexpr const char* UM_ONLINE_STRING = "stringParams";
    static constexpr const char* UM_ONLINE_BOOL = "boolParams";
    static constexpr const char* UM_IS_IPAD = "isIpad";
    // iOS only.
    static constexpr const char* UM_CROSS_INIT = "initCross";
    static constexpr const char* UM_CROSS_SHOW = "showCross";
    static constexpr const char* UM_CROSS_HIDE = "hideCross";
    static constexpr const char* UM_CROSS_ISSHOW = "isShowCross";
    static constexpr const char* UM_START_LOADING_ANIMATE = "startLoadingAnimate";
    static constexpr const char* UM_STOP_LOADING_ANIMATE = "stopLoadingAnimate";
    static constexpr const char* RY_START_WITH_APPKEY = "startReYunWithAppKey";
    static constexpr const char* RY_TRACKING_EVENT = "RYTrackingEvent";
    // Sent by UMeng::SendTaskWithUrlString, the one operation whose own name differs from its
    // native name.
    static constexpr const char* ADJUST_SEND_TASK = "sendTask";
};
