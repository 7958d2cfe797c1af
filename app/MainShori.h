#pragma once
// Application-wide processing that is not a scene: the stage and display-size set-up at start, the
// suspension of the whole game when it goes to the background, its resumption (or the return to
// the title after a long absence), the Android away check that quits a game left in the background
// too long, and the exit.
#include <memory>

#include "platform/core/Subscription.h"

class Main;
namespace platform {
class Timer;
class Sound;
class SoundChannel;
}  // namespace platform

class MainShori {
  public:
    MainShori() = delete;

    static constexpr int kAwayLimitSeconds = 900;
    static constexpr int kAwayLimitAfterAdSeconds = 1800;
    static constexpr int kAwayCheckMs = 10000;

    // Stage and display set-up (start-up step 3).
    static void _constract(Main& main);
    // Suspends the application (deactivate). The flag changes nothing.
    static void _chudan(Main& main, bool flag = false);
    // Resumes it, or goes back to the title after `limit` seconds or more away.
    static void _active(Main& main, int limit = kAwayLimitSeconds);
    // Quits at once with exit code 0.
    static void _exit(Main& main);

    static std::shared_ptr<platform::Timer> timer;
    static std::shared_ptr<platform::Sound> dummySound;
    static std::shared_ptr<platform::SoundChannel> dummyChannel;
    static int chudanFPS;

    // Forgets the timer and the silent loop (a new run in the same process: tests).
    static void resetForTests();

  private:
    static void awayCheck(Main& main);
    static void removeAwayCheck();
    // The away check's listeners on the timer and on Main's frame event.
    static platform::Subscription awayOnTimer_, awayOnFrame_;
    static bool isIOS();
    static bool isAndroid();
};
