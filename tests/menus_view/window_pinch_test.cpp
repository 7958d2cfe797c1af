// The house view in a real window under a virtual X server: the mouse's stand-in for two fingers
// (the right button dragged upwards) zooms the open house, which settles to the zoom limit when the
// button is let go. The test runs itself again under xvfb-run and checks the child's result.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ViewFixture.h"
#include "platform/backend/sdl/SdlWindow.h"
#include "platform_app/RunProcess.h"

namespace view {
namespace {

constexpr const char* kChildMark = "TH_VIEW_WINDOW_CHILD";

class ViewWindow : public ViewFixture {
  protected:
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_RMASK;
        } else {
            e.button.button = SDL_BUTTON_RIGHT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
};

TEST_F(ViewWindow, TheRightButtonPinchZoomsTheOpenHouse) {
    if (!std::getenv(kChildMark)) {
        if (!platform::inPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter =
            std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
        platform::TempDir dir;
        auto env = platform::sanitizerEnvironment(false);
        env.push_back(std::string(kChildMark) + "=1");
        env.push_back("SDL_VIDEODRIVER=x11");
        auto run =
            platform::runProcess({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self, filter}, dir, env);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out << run.err;
        return;
    }
    openHouse();
    untilOpen();
    ASSERT_NEAR(widget().scaleX, 0.303, 1e-9);
    platform::SdlWindow::Config config;
    config.width = 320;  // half the design size
    config.height = 560;
    config.maxFrames = 20;
    platform::SdlWindow window(*rt, config);
    std::string error;
    ASSERT_TRUE(window.open(error)) << error;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The right button held at the window's centre and dragged 80 window points up in ten moves.
    mouse(SDL_MOUSEBUTTONDOWN, 160, 280);
    for (int i = 1; i <= 10; ++i) mouse(SDL_MOUSEMOTION, 160, 280 - 8 * i);
    mouse(SDL_MOUSEBUTTONUP, 160, 200);
    EXPECT_EQ(window.run(), 0);
    EXPECT_NEAR(widget().scaleX, 2, 1e-9) << "zoomed past the limit, then settled to it";
    EXPECT_NEAR(widget().scaleY, 2, 1e-9);
    EXPECT_TRUE(behaviorClicks().empty()) << "the stand-in fingers tap nothing";
}

}  // namespace
}  // namespace view
