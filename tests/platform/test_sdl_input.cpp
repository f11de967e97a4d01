// SDL's mouse, finger, key and window events as the game sees them, through a half-size window of
// SDL's dummy video driver (a build without that driver skips these).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/SdlInput.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

// Gives each test a real SDL window and renderer, with listeners that write touches and keys to
// log as short strings; window events and presses land in windowEvents. Tests build SDL events by
// hand and pass them straight to SdlInput::handle, so nothing depends on SDL's own event queue.
struct SdlInputTest : ::testing::Test {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::vector<std::string> log;
    std::vector<WindowPresence::Event> windowEvents;

    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // Google Test runs TearDown even after a skip or a failed SetUp, which is why the SDL
        // pointers start as null and are checked before they are destroyed.
        if (!startSdlVideo()) GTEST_SKIP() << "no dummy video driver";
        window = SDL_CreateWindow("input", 0, 0, 270, 480, 0);
        if (window) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_TRUE(sdl) << SDL_GetError();
        Director* d = Director::getInstance();
        d->purge();
        // Twice the window's 270 × 480, so one window pixel is two world points. World y runs
        // upwards: window (135, 240) is world (270, 480), and window (0, 0) is world (0, 960).
        d->setVisibleSize(Size(540, 960));
        renderer = std::make_unique<SdlRenderer>(sdl);
        d->setRenderer(renderer.get());
        d->runWithScene(Scene::create());
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t, Event*) {
            record("began", t);
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        touches->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { log.push_back("press" + std::to_string(int(k))); };
        keys->onKeyReleased = [this](KeyCode k, Event*) { log.push_back("release" + std::to_string(int(k))); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 2);
    }
    void TearDown() override {
        Director* d = Director::getInstance();
        d->purge();
        // Teardown runs from user to used: the Director lets go of the renderer, then the wrapper
        // goes, then the SDL renderer it was built on, and the window last.
        d->setRenderer(nullptr);
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Writes phase, touch id, an "m" for a mouse and the world position in whole points, such as
    // "began0m@270,480".
    void record(const char* phase, Touch* t) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%d%s@%.0f,%.0f", phase, t->getId(), t->isMouse() ? "m" : "",
                      t->getLocation().x, t->getLocation().y);
        log.push_back(buf);
    }
    // The result refers to the fixture's window and renderer and its callback holds this, so it
    // must be used only within the test body.
    SdlInput make() {
        return SdlInput(window, *renderer, [this](WindowPresence::Event e) { windowEvents.push_back(e); });
    }
    // Here which is the mouse button and mouse is the device id, while SDL's own field named which
    // holds the device. Positions are window pixels with y down.
    static SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.which = mouse;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event motion(int x, int y, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = mouse;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window with y down: (0.25, 0.75) becomes
    // world x 0.25 × 540 = 135 and y (1 - 0.75) × 960 = 240.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
};

TEST_F(SdlInputTest, TheLeftButtonIsFingerZeroInWorldPointsOfTheScaledWindow) {
    SdlInput input = make();
    input.handle(motion(10, 10)); // no button down: nothing
    input.handle(button(SDL_MOUSEBUTTONDOWN, 135, 240));
    input.handle(motion(0, 0));
    // Mouse events SDL makes up from touches are not a second finger.
    input.handle(motion(200, 200, SDL_TOUCH_MOUSEID));
    input.handle(button(SDL_MOUSEBUTTONUP, 270, 480));
    // A second release with no button held adds nothing to the log.
    input.handle(button(SDL_MOUSEBUTTONUP, 270, 480));
    EXPECT_EQ(log, (std::vector<std::string>{"began0m@270,480", "moved0m@0,960", "ended0m@540,0"}));
    // Only the press counts as PointerDown; moves and releases are not reported to the window
    // callback.
    EXPECT_EQ(windowEvents, std::vector<WindowPresence::Event>{WindowPresence::Event::PointerDown});
}

TEST_F(SdlInputTest, FingersGetSmallIdsFromZeroAndFreedIdsAreReused) {
    SdlInput input = make();
    input.handle(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f));
    input.handle(finger(SDL_FINGERDOWN, 42, 0.25f, 0.75f));
    input.handle(finger(SDL_FINGERMOTION, 9001, 0.5f, 0.25f));
    input.handle(finger(SDL_FINGERUP, 9001, 0.5f, 0.25f));
    // SDL's ids can be any number, so they are mapped: 9001 took 0 and 42 took 1. Lifting 9001
    // frees 0, and the new finger gets it while 42 still holds 1.
    input.handle(finger(SDL_FINGERDOWN, 77, 1.0f, 0.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"began0@270,480", "began1@135,240", "moved0@270,720", "ended0@270,720",
                                             "began0@540,960"}));
    EXPECT_EQ(windowEvents.size(), 3u); // each finger down is a press
}

TEST_F(SdlInputTest, AFingerTakesNoIdAHeldMouseButtonUses) {
    SdlInput input = make();
    input.handle(button(SDL_MOUSEBUTTONDOWN, 135, 240, SDL_BUTTON_LEFT));
    input.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    input.handle(button(SDL_MOUSEBUTTONUP, 135, 240, SDL_BUTTON_LEFT));
    // The mouse held 0, so finger 5 got 1. With the button up 0 is free again, and finger 6 takes
    // it although finger 5 is still down.
    input.handle(finger(SDL_FINGERDOWN, 6, 0.25f, 0.75f));
    EXPECT_EQ(log, (std::vector<std::string>{"began0m@270,480", "began1@270,480", "ended0m@270,480", "began0@135,240"}));
}

TEST_F(SdlInputTest, TheRightButtonAddsAFingerMirroredAroundTheCentre) {
    SdlInput input = make();
    input.handle(button(SDL_MOUSEBUTTONDOWN, 135, 240, SDL_BUTTON_LEFT));
    // Window x 200 is world x 400, and mirrored around the centre at 270 that is 540 - 400 = 140.
    // The y of 480 is the centre line, so it stays the same. The release is mirrored in the same
    // way.
    input.handle(button(SDL_MOUSEBUTTONDOWN, 200, 240, SDL_BUTTON_RIGHT));
    input.handle(button(SDL_MOUSEBUTTONUP, 200, 240, SDL_BUTTON_RIGHT));
    EXPECT_EQ(log, (std::vector<std::string>{"began0m@270,480", "began1m@140,480", "ended1m@140,480"}));
}

TEST_F(SdlInputTest, EscapeAndBackspaceAreTheBackKey) {
    SdlInput input = make();
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        input.handle(e);
        e.key.repeat = 1; // held keys repeat; the game sees one press
        input.handle(e);
        e.type = SDL_KEYUP;
        // The same event object is reused, so the repeat mark must be cleared before it stands for
        // the release.
        e.key.repeat = 0;
        input.handle(e);
    }
    const std::string back = std::to_string(int(KeyCode::Back));
    EXPECT_EQ(log, (std::vector<std::string>{"press" + back, "release" + back, "press" + back, "release" + back}));
}

TEST_F(SdlInputTest, WindowEventsReachTheCallerOnceEachAndOthersNot) {
    using E = WindowPresence::Event;
    SdlInput input = make();
    for (Uint8 w : {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                    SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_RESIZED})
        input.handle(windowEvent(w));
    // Eight events go in and six come out, in order: moving and resizing have no counterpart here.
    EXPECT_EQ(windowEvents, (std::vector<E>{E::Hidden, E::Shown, E::FocusLost, E::FocusGained, E::Minimised, E::Restored}));
    EXPECT_TRUE(log.empty());
}

} // namespace
