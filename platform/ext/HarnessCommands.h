#pragma once

namespace platform::ext {

// Adds the SDK and address commands to the headless script runner (ScriptRunner::addCommand):
//
//   dump-sdk PATH              every recorded SDK call, status, fault and event as JSON lines
//   dump-urls PATH             the addresses opened in the browser so far, one a line
//   sdk-auto                   the publisher simulation closes interstitials and watches videos by itself
//   sdk-device-like            the application deactivates around full-screen ads
//   sdk-interstitial-close | sdk-interstitial-tap | sdk-banner-tap | sdk-native-tap
//   sdk-video-skip | sdk-video-close
//   sdk-load-fail KIND         the next load of KIND (banner, interstitial, video, native) fails
//   sdk-video-outcome MODE     interactive, watch, skip, show-failure
//   sdk-status LEVEL           a raw status level text from the publisher side (the rest of the line)
//   sdk-online JSON            status 40 now, with JSON as its app_extra (the rest of the line)
//
// The sdk-* commands fail the script when the publisher simulation is not registered.
void registerHarnessCommands();

}  // namespace platform::ext
