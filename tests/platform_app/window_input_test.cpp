// The window's mapping of SDL input and window events, in process on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "platform/backend/sdl/SdlWindow.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/input/Keyboard.h"

namespace platform {
namespace {

// A 320 x 560 window (half the design size, so design = 2 * window + 1 at pixel centres) over a
// stage covered by one listening sprite; events are pushed before the loop runs.
class WindowInput : public RuntimeFixture {
  protected:
    void SetUp() override {
        // Set before the window opens, since SDL reads the driver's name when its video part
        // starts; the 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        rt.stage().multitouchInputMode = Stage::MultitouchMode::TouchPoint;
        auto cover = std::make_shared<Sprite>();
        cover->graphics.beginFill(0);
        // Spans -1000 to 2000 on both axes, well past the 640 x 1120 design area, so a pointer
        // position inside the window hits the sprite.
        cover->graphics.drawRect(-1000, -1000, 3000, 3000);
        rt.stage().addChild(cover);
        for (const char* type : {events::MOUSE_DOWN, events::MOUSE_MOVE, events::MOUSE_UP,
                                 events::TOUCH_BEGIN, events::TOUCH_MOVE, events::TOUCH_END})
            cover->addEventListener(type, [this, type](Event& e) {
                trace.push_back(std::string(type) + " " + std::to_string(e.touchPointID) + " " +
                                std::to_string(int(e.stageX)) + "," + std::to_string(int(e.stageY)));
            });
        rt.stage().addEventListener(events::MOUSE_LEAVE, [this](Event&) { trace.push_back("mouseLeave"); });
        rt.stage().addEventListener(
            events::KEY_DOWN, [this](Event& e) { trace.push_back("key " + std::to_string(e.keyCode)); });
        for (const char* type : {events::ACTIVATE, events::DEACTIVATE, events::EXITING})
            rt.application().addEventListener(type, [this, type](Event&) { trace.push_back(type); });
        openWindow(3);
    }
    // Also replaces a window opened earlier, closing the old one before the new one is made. The
    // frame limit ends run() even when no event closes the window. A failed ASSERT here leaves
    // only this helper, not the calling test.
    void openWindow(int frames) {
        window.reset();
        SdlWindow::Config config;
        config.width = 320;
        config.height = 560;
        config.maxFrames = frames;
        window = std::make_unique<SdlWindow>(rt, config);
        std::string error;
        ASSERT_TRUE(window->open(error)) << error;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    }
    // Closes the window while `trace` still exists: members are destroyed in reverse order, so
    // `trace` would otherwise go before `window`, and the listeners write to it.
    void TearDown() override { window.reset(); }

    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    // `which` is the button's number; the event's own `which` field, the mouse device, stays 0
    // like the other fields not set here. Coordinates are window pixels, not design units.
    static void button(Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    static void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    static void key(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        push(e);
    }

    std::unique_ptr<SdlWindow> window;
    std::vector<std::string> trace;
};

// Window 100,200 becomes design 201,401. While the button is down, each step gives a touch event
// and then its mouse twin; after the release a motion gives mouseMove alone.
TEST_F(WindowInput, LeftButtonIsThePrimaryTouchInDesignCoordinates) {
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    motion(100, 200);  // no change of position: no move
    motion(110, 210);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 210);
    motion(120, 220);  // hover
    EXPECT_EQ(window->run(), 0);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"touchBegin 0 201,401", "mouseDown 0 201,401", "touchMove 0 221,421",
                                        "mouseMove 0 221,421", "touchEnd 0 221,421", "mouseUp 0 221,421",
                                        "mouseMove 0 241,441"}));
}

// The touch ends at its last position inside, window 10,10 or design 21,21, and no mouseUp is
// sent. The later release outside finds no touch to end and adds nothing.
TEST_F(WindowInput, LeavingTheWindowEndsTheTouchWithoutARelease) {
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    motion(-5, 10);  // dragged out of the window
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -5, 10);
    EXPECT_EQ(window->run(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"touchBegin 0 21,21", "mouseDown 0 21,21", "touchEnd 0 21,21",
                                               "mouseLeave"}));
}

// The touches start 100 design px left and right of the press, at 221 and 421. Each design px
// upwards adds 2 to their distance, half on each side: 20 up turns 200 into 240, giving 201 and
// 441. Their y stays at the press point, and this button gives no mouse events.
TEST_F(WindowInput, RightButtonDragPinchesWithTwoExtraTouches) {
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 160, 280);  // design (321, 561)
    motion(160, 279);                                         // 2 design px up: distance +4
    motion(160, 270);                                         // 20 design px up: +40
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 160, 270);
    EXPECT_EQ(window->run(), 0);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"touchBegin 1 221,561", "touchBegin 2 421,561", "touchMove 1 219,561",
                                        "touchMove 2 423,561", "touchMove 1 201,561", "touchMove 2 441,561",
                                        "touchEnd 1 201,561", "touchEnd 2 441,561"}));
}

TEST_F(WindowInput, CtrlWheelPinchesAboutThePointerAndEndsWhenTheWheelRests) {
    openWindow(15);  // half a second: the wheel pinch ends 300 ms after the last notch
    SDL_WarpMouseInWindow(nullptr, 160, 280);
    // Modifier state is global to SDL, so it is set back to none after the run; otherwise later
    // tests in this process would still see Ctrl held.
    SDL_SetModState(KMOD_CTRL);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1;
    push(e);
    e.wheel.y = -1;
    e.wheel.preciseY = -0.05f;  // a tiny step still moves by more than 2 px (224 -> 221)
    push(e);
    EXPECT_EQ(window->run(), 0);
    SDL_SetModState(KMOD_NONE);
    // The expected positions start from where SDL says the pointer is, so the test does not rely
    // on the warp having landed on 160,280.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    double cx = 2 * mx + 1, cy = 2 * my + 1;  // the pointer in design coordinates
    // Formats and truncates just as the listener does. The first notch widens the pair from 200 to
    // 224, 112 on each side; the tiny one back narrows it to 221, 110.5 on each side.
    auto at = [](const char* what, int id, double x, double y) {
        return std::string(what) + " " + std::to_string(id) + " " + std::to_string(int(x)) + "," +
               std::to_string(int(y));
    };
    EXPECT_EQ(trace, (std::vector<std::string>{
                         at("touchBegin", 1, cx - 100, cy), at("touchBegin", 2, cx + 100, cy),
                         at("touchMove", 1, cx - 112, cy), at("touchMove", 2, cx + 112, cy),
                         at("touchMove", 1, cx - 110.5, cy), at("touchMove", 2, cx + 110.5, cy),
                         at("touchEnd", 1, cx - 110.5, cy), at("touchEnd", 2, cx + 110.5, cy)}));
}

TEST_F(WindowInput, EscapeIsTheBackKeyAndClosesUnlessPrevented) {
    key(SDLK_ESCAPE);
    EXPECT_EQ(window->run(), 0);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"key " + std::to_string(Keyboard::BACK), "deactivate", "exiting"}));
    EXPECT_TRUE(rt.application().exitRequested());
}

TEST_F(WindowInput, FocusAndMinimiseGiveDeactivateAndActivateOnChangesOnly) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already inactive: nothing more
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // SDLK_a is 97, but the key is reported as 65, the code of the capital letter; its arrival
    // also shows that the loop outlived the focus changes.
    key(SDLK_a);
    EXPECT_EQ(window->run(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "activate", "key 65"}));
}

TEST_F(WindowInput, ClosingDeactivatesThenExits) {
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(window->run(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "exiting"}));
    // The window may run 3 frames, so a count of 1 shows that closing, not the limit, ended the
    // loop.
    EXPECT_EQ(rt.frameCount(), 1u) << "the loop ends at once";
}

}  // namespace
}  // namespace platform
