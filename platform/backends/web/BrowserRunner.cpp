#include "platform/backends/web/BrowserRunner.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>

#include "platform/backends/Lifecycle.h"
#include "platform/backends/SdlInput.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "platform/services/KeyValueStore.h"

namespace platform {

namespace {

// The folder the page mounts on IndexedDB before the game starts (see pre.js).
constexpr const char* kPersistentDir = "/persist";

// Everything the frame callback needs; lives until the page closes.
struct BrowserSession {
    Application* app = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::unique_ptr<Lifecycle> life;
    std::unique_ptr<SdlInput> input;
    double last = 0;
    bool firstFrame = true;
    // With a time limit the game runs on a virtual clock of whole frames, as headless, and holds
    // its last frame once the limit is reached (pictures for comparison with native runs).
    double limit = -1;
    long long frames = 0;
    bool held = false;
    // Time spent in the game's frames (update and drawing), reported to the page every second.
    double costSum = 0, costMax = 0;
    int costFrames = 0;
};

BrowserSession& session() {
    static BrowserSession s;
    return s;
}

// Writes the persistent folder back to IndexedDB (the page batches and serialises the writes).
void syncStorage() {
    EM_ASM({
        if (Module.fizzSyncStorage) Module.fizzSyncStorage();
    });
}

// Sends the app to the background while the page is hidden and back when it shows again; going
// to the background saves, so the storage is written then too. SDL's window events only prompt the
// check: the page's visibility decides.
void followVisibility() {
    BrowserSession& s = session();
    if (!s.life) return;
    EmscriptenVisibilityChangeEvent status;
    if (emscripten_get_visibility_status(&status) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const bool hidden = status.hidden != 0;
    if (s.life->inBackground() == hidden) return;
    s.life->set(hidden);
    if (hidden) syncStorage();
}

// Sees window events as they are sent: a hidden page gets no frames, so the change cannot wait
// for the next one.
int watchEvents(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT &&
        (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_SHOWN))
        followVisibility();
    return 1;
}

void shutDown() {
    BrowserSession& s = session();
    emscripten_cancel_main_loop();
    Director* d = Director::getInstance();
    d->purge();
    TextureCache::getInstance()->removeAllTextures();
    d->setRenderer(nullptr);
    AudioEngine::getInstance()->end();
    syncStorage();
    s.input.reset();
    s.renderer.reset();
    if (s.sdl) SDL_DestroyRenderer(s.sdl);
    if (s.window) SDL_DestroyWindow(s.window);
    s.sdl = nullptr;
    s.window = nullptr;
    EM_ASM({
        if (Module.fizzEnded) Module.fizzEnded();
    });
}

// One browser animation frame: input, then the game's frame.
void frame(void*) {
    BrowserSession& s = session();
    Director* director = Director::getInstance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
            director->end();
        else
            s.input->handle(e);
    }
    if (director->isEnded()) {
        shutDown();
        return;
    }
    const double step = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
    const double now = emscripten_get_now() / 1000.0;
    double dt = s.firstFrame ? step : now - s.last;
    s.last = now;
    // A long stall (a hidden tab, a debugger) counts as one slow frame.
    if (dt > 0.1) dt = 0.1;
    if (dt < 0) dt = 0;
    if (s.limit >= 0) {
        if (double(s.frames) * step >= s.limit - 1e-9) {
            if (!s.held) {
                s.held = true;
                director->drawScene();
                EM_ASM({
                    if (Module.fizzHeld) Module.fizzHeld();
                });
            }
            return;
        }
        dt = step;
        ++s.frames;
    }
    const double began = emscripten_get_now();
    if (director->isAnimating())
        director->mainLoop(float(dt), true);
    else
        director->runMainThreadQueue();
    const double cost = emscripten_get_now() - began;
    // The game's own clock, which a slow page runs behind the wall clock (tests wait on it).
    EM_ASM({ Module.fizzGameSeconds = $0; }, director->getTotalTime());
    s.costSum += cost;
    if (cost > s.costMax) s.costMax = cost;
    if (++s.costFrames == 60) {
        EM_ASM({ Module.fizzFrameCost = ({meanMs : $0, maxMs : $1}); }, s.costSum / s.costFrames, s.costMax);
        s.costSum = s.costMax = 0;
        s.costFrames = 0;
    }
    if (s.firstFrame) {
        s.firstFrame = false;
        EM_ASM({
            if (Module.fizzFirstFrame) Module.fizzFirstFrame();
        });
    }
}

} // namespace

int runBrowser(Application& app, const RunOptions& o) {
    BrowserSession& s = session();
    s.app = &app;
    s.limit = o.seconds;
    if (o.dataDir.empty()) {
        FileUtils::getInstance()->setWritablePath(kPersistentDir);
        KeyValueStore::resetInstance();
    }
    if (!startSdlVideo()) return 1;
    // Keys go to the game only while the canvas has the focus, so the page keeps its own shortcuts.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    // The page's style sizes the canvas; SDL follows it and its device pixel ratio.
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(o.size.width),
                                int(o.size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window) {
        std::fprintf(stderr, "cannot open the canvas: %s\n", SDL_GetError());
        return 1;
    }
    s.sdl = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s.sdl) s.sdl = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.sdl) {
        std::fprintf(stderr, "cannot create a renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(s.sdl, &info) == 0) log::print("browser renderer: %s", info.name);
    s.renderer = std::make_unique<SdlRenderer>(s.sdl);
    Director* director = Director::getInstance();
    director->setRenderer(s.renderer.get());
    s.life = std::make_unique<Lifecycle>(app);
    // Window events only prompt a look at the page's visibility; focus does not count in a page.
    s.input = std::make_unique<SdlInput>(s.window, *s.renderer, [](WindowPresence::Event) { followVisibility(); });
    SDL_AddEventWatch(watchEvents, nullptr);
    if (!app.applicationDidFinishLaunching()) director->end();
    // The browser calls frame() before each repaint; this call does not return to main.
    emscripten_set_main_loop_arg(frame, nullptr, 0, 1);
    return 0;
}

} // namespace platform
