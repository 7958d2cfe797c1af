/*
 * The numbers here are the contract between the native status messages and the listener table in
 * VorlinAdvert. A setter stores its listener at the index given by a code, and dispatchStatus
 * looks up the same index from the message's "what" value, so renumbering a code on one side alone
 * would run the wrong listener. The codes run from 0 without gaps, which lets an array serve as
 * the table.
 */
#pragma once
// Status codes, status-message keys and banner alignment bits of the publisher extension.

struct VorlinPrivateConst {
    // Status codes (the "what" of a status message).
    static constexpr int VorlinInterstitialClose = 0;
    static constexpr int VorlinInterstitialShow = 1;
    static constexpr int VorlinInterstitialShowFail = 2;
    static constexpr int VorlinInterstitialDidLoad = 3;
    static constexpr int VorlinInterstitialLoadFail = 4;
    static constexpr int VorlinInterstitialClick = 5;
    static constexpr int VorlinVideoClose = 6;
    static constexpr int VorlinVideoCilck = 7;
    static constexpr int VorlinVideoShow = 8;
    static constexpr int VorlinVideoShowFail = 9;
    static constexpr int VorlinVideoDidLoad = 10;
    static constexpr int VorlinVideoLoadFail = 11;
    // Codes 12 and 13 are logged and then ignored by dispatchStatus; the reward text arrives with
    // codes 6 and 43.
    static constexpr int VorlinVideoRewardSuccess = 12;
    static constexpr int VorlinVideoRewardFail = 13;
    static constexpr int VorlinBannerDidShow = 14;
    static constexpr int VorlinBannerClose = 15;
    static constexpr int VorlinBannerDidLoad = 16;
    static constexpr int VorlinBannerLoadFail = 17;
    static constexpr int VorlinNativeDidShow = 18;
    static constexpr int VorlinNativeLoadFail = 19;
    static constexpr int VorlinNativeClick = 20;
    static constexpr int VorlinNativeStartPlay = 21;
    static constexpr int VorlinNativeEndPlay = 22;
    // Codes 23 and 24 act on the clip before any listener runs, and do nothing when the clip is
    // gone.
    static constexpr int XCodeSendZero = 23;
    static constexpr int XCodeSendSixty = 24;
    static constexpr int presentVC = 25;
    static constexpr int dismissVC = 26;
    static constexpr int VorlinSplashDidClick = 27;
    static constexpr int VorlinSplashDidClose = 28;
    static constexpr int VorlinSplashDidShow = 29;
    static constexpr int MTGInterActivAdsDidload = 30;
    static constexpr int MTGInterActivAdsLoadFail = 31;
    static constexpr int MTGInterActivAdsDidShow = 32;
    static constexpr int MTGInterActivAdsShowFail = 33;
    static constexpr int MTGInterActivAdsDidClick = 34;
    static constexpr int MTGInterActivAdsDidMiss = 35;
    static constexpr int MTGInterActivAdsDidCompleted = 36;
    static constexpr int MTGInterActivAdsRewardSuccess = 37;
    static constexpr int MTGInterActivAdsRewardFail = 38;
    static constexpr int VorlinBannerClick = 39;
    static constexpr int VorlinOnlinePara_app = 40;
    static constexpr int VorlinOnlinePara_unit = 41;
    static constexpr int VorlinNativeLoadSuccess = 42;
    static constexpr int VorlinVideoRewarded = 43;
    // Must stay one above the highest code, as it both sizes the slot array and bounds
    // dispatchStatus. Adding a code 44 means raising this to 45, or its messages would be dropped.
    static constexpr int kCodeCount = 44;

    // Status-message keys; only "what" is read.
    static constexpr const char* KEY_WHAT = "what";
    // The text fields passed to listeners, such as "reward_status", are written as literals in
    // dispatchStatus and not taken from these keys.
    static constexpr const char* KEY_PARAMST = "params";
    static constexpr const char* KEY_REWARD_NAMET = "name";
    static constexpr const char* KEY_REWARD_TYPET = "typeId";
    static constexpr const char* KEY_REWARD_VALUET = "value";

    // Banner alignment bits, combined by bitwise or.
    static constexpr int VorlinBannerAlignLeft = 1;
    // Each value is a separate power of two, so a horizontal and a vertical choice fit in one int:
    // centre 2 with top 8 gives 10.
    static constexpr int VorlinBannerAlignHorizontalCenter = 2;
    static constexpr int VorlinBannerAlignRight = 4;
    static constexpr int VorlinBannerAlignTop = 8;
    static constexpr int VorlinBannerAlignVerticalCenter = 16;
    static constexpr int VorlinBannerAlignBottom = 32;
};
