#include "platform/backends/Runner.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "platform/backends/Lifecycle.h"
#include "platform/backends/SdlInput.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/backends/WindowPresence.h"
#ifdef __EMSCRIPTEN__
#include "platform/backends/web/BrowserRunner.h"
#endif
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/NodeDump.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "platform/services/KeyValueStore.h"

namespace platform {

namespace {

RunOptions& options() {
    static RunOptions o;
    return o;
}

// The signal (SIGINT or SIGTERM) that asked the run to stop, 0 while none did.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) { stopSignal = sig; }

// Turns SIGINT and SIGTERM into a request to end the run cleanly, for as long as it lives; a
// second signal of the same kind ends the process at once.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// The exit status of a run: the application's, or 128 + the signal that stopped it.
int exitStatus(int appStatus) { return stopSignal ? 128 + int(stopSignal) : appStatus; }

void deliver(const ScriptEvent& ev, Lifecycle& life) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    switch (ev.kind) {
    case ScriptEvent::Kind::Began: d->touchBegan(ev.id, ev.location, ev.pointer); break;
    case ScriptEvent::Kind::Moved: d->touchMoved(ev.id, ev.location); break;
    case ScriptEvent::Kind::Ended: d->touchEnded(ev.id, ev.location); break;
    case ScriptEvent::Kind::Back:
        d->keyPressed(KeyCode::Back);
        d->keyReleased(KeyCode::Back);
        break;
    case ScriptEvent::Kind::Background: life.background(); break;
    case ScriptEvent::Kind::Foreground: life.foreground(); break;
    case ScriptEvent::Kind::Text: d->textInput(ev.text); break;
    }
}

bool loadScript(const RunOptions& o, std::vector<ScriptEvent>& events) {
    if (o.script.empty()) return true;
    std::string text, error;
    if (!FileUtils::readInputFile(o.script, kMaxScriptBytes, text, error)) {
        std::fprintf(stderr, "script %s %s\n", o.script.c_str(), error.c_str());
        return false;
    }
    if (!parseScript(text, events, error)) {
        std::fprintf(stderr, "%s: %s\n", o.script.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool saveScreenshot(Renderer& renderer, const std::string& path) {
    Director::getInstance()->drawScene();
    Image image;
    if (!renderer.readPixels(image) || !image.savePng(path)) {
        std::fprintf(stderr, "cannot write screenshot %s\n", path.c_str());
        return false;
    }
    log::print("screenshot written to %s", path.c_str());
    return true;
}

bool dumpNodes(const std::string& path) {
    if (writeRunningSceneTree(path)) return true;
    std::fprintf(stderr, "cannot write the node tree %s\n", path.c_str());
    return false;
}

// Writes the run's options and every input the dispatcher is given, with the game time it came at,
// as a script a later run replays ("# end T" closes a recording that ran to its end).
class InputRecorder {
public:
    // Records into path (nothing when it is empty); the clock is read at each input.
    InputRecorder(const RunOptions& o, const double& clock) : clock_(clock) {
        if (o.record.empty()) return;
        file_ = std::fopen(o.record.c_str(), "w");
        if (!file_) {
            std::fprintf(stderr, "cannot write the recording %s\n", o.record.c_str());
            return;
        }
        std::fputs(replayHeader(o).c_str(), file_);
        std::fflush(file_);
        Director::getInstance()->getEventDispatcher()->setInputObserver([this](const InputRecord& r) { write(r); });
    }
    ~InputRecorder() {
        if (!file_) return;
        Director::getInstance()->getEventDispatcher()->setInputObserver({});
        std::fprintf(file_, "# end %.9f\n", clock_);
        std::fclose(file_);
    }
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    // False when a recording was asked for and its file could not be opened.
    bool ok(const RunOptions& o) const { return o.record.empty() || file_; }

private:
    void write(const InputRecord& r) {
        static const char* const kinds[] = {"began", "moved", "ended", "back"};
        const char* kind = kinds[int(r.kind)];
        if (r.kind == InputRecord::Kind::Back)
            std::fprintf(file_, "%.9f back\n", clock_);
        else
            std::fprintf(file_, "%.9f %s %.9g %.9g %d%s\n", clock_, kind, double(r.location.x), double(r.location.y), r.id,
                         r.kind == InputRecord::Kind::Began && r.pointer == PointerKind::Mouse ? " mouse" : "");
        // Each line reaches the disk at once, so a run that crashes leaves its replay behind.
        std::fflush(file_);
    }

    const double& clock_;
    std::FILE* file_ = nullptr;
};

void finish(Application&) {
    Director* d = Director::getInstance();
    d->purge();
    TextureCache::getInstance()->removeAllTextures();
    d->setRenderer(nullptr);
    AudioEngine::getInstance()->end();
}

int runHeadless(Application& app, const RunOptions& o, const std::vector<ScriptEvent>& events) {
    Director* director = Director::getInstance();
    auto renderer = SdlRenderer::createSoftware(int(o.size.width), int(o.size.height));
    if (!renderer) {
        std::fprintf(stderr, "cannot create the software renderer\n");
        return 1;
    }
    renderer->setFrameCacheEnabled(true);
    director->setRenderer(renderer.get());
    Lifecycle life(app);
    if (!app.applicationDidFinishLaunching()) {
        finish(app);
        return 1;
    }
    double limit = o.seconds;
    if (limit < 0) limit = events.empty() ? 10.0 : events.back().time + 1.0;
    // The virtual clock advances in whole frames; events fire before the frame that reaches their time.
    const double step = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
    double now = 0;
    std::size_t next = 0;
    long long frame = 0;
    InputRecorder recorder(o, now);
    if (!recorder.ok(o)) {
        finish(app);
        return 1;
    }
    while (!director->isEnded() && !stopSignal) {
        while (next < events.size() && events[next].time <= now + 1e-9) deliver(events[next++], life);
        if (now >= limit - 1e-9) break;
        if (director->isAnimating())
            director->mainLoop(float(step), false);
        else
            director->runMainThreadQueue();
        ++frame;
        now = double(frame) * step;
    }
    int code = 0;
    if (!o.screenshot.empty() && !saveScreenshot(*renderer, o.screenshot)) code = 1;
    if (!o.dumpNodes.empty() && !dumpNodes(o.dumpNodes)) code = 1;
    const int appCode = life.terminate();
    if (code == 0) code = appCode;
    finish(app);
    return exitStatus(code);
}

int runWindow(Application& app, const RunOptions& o, const std::vector<ScriptEvent>& events) {
    if (!startSdlVideo()) return 1;
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Fit the portrait window into 90 % of the display height.
    int winW = int(o.size.width), winH = int(o.size.height);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && winH > usable.h * 9 / 10) {
        float k = float(usable.h) * 0.9f / float(winH);
        winW = int(float(winW) * k);
        winH = int(float(winH) * k);
    }
    SDL_Window* window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) {
        // The software renderer's window picture goes straight to the window, not through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        std::fprintf(stderr, "cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    Director* director = Director::getInstance();
    int code = 0;
    {
        SdlRenderer renderer(sdl);
        renderer.setFrameCacheEnabled(true);
        // The back buffer is undefined after presenting: keep a copy of the frame for the screenshot.
        if (!o.screenshot.empty()) renderer.setKeepLastFrame(true);
        director->setRenderer(&renderer);
        Lifecycle life(app);
        const bool launched = app.applicationDidFinishLaunching();
        if (!launched) {
            director->end();
            code = 1;
        }
        // Opening the window and its renderer may have hidden and shown it again; what counts is how
        // it stands now. Without focus it still starts in the foreground.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
        const Uint32 flags = SDL_GetWindowFlags(window);
        WindowPresence presence((flags & SDL_WINDOW_HIDDEN) != 0, (flags & SDL_WINDOW_MINIMIZED) != 0,
                                (flags & SDL_WINDOW_INPUT_FOCUS) != 0);
        auto tell = [&](WindowPresence::Event ev) {
            switch (presence.onEvent(ev)) {
            case WindowPresence::Change::ToBackground: life.background(); break;
            case WindowPresence::Change::ToForeground: life.foreground(); break;
            case WindowPresence::Change::None: break;
            }
        };
        if (presence.inBackground()) life.background();

        SdlInput input(window, renderer, tell);

        double gameTime = 0;
        std::size_t next = 0;
        auto last = std::chrono::steady_clock::now();
        auto deadline = last;
        // A run that is recorded or replayed keeps the virtual clock of the headless runs: every
        // frame is one animation interval, so that the recording and its replay see the same frames.
        const bool virtualClock = !o.record.empty() || !o.replay.empty();
        long long frame = 0;
        InputRecorder recorder(o, gameTime);
        if (!recorder.ok(o)) {
            director->end();
            code = 1;
        }
        while (!director->isEnded() && !stopSignal) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT)
                    director->end();
                else
                    input.handle(e);
                // What the window shows is no longer known to be the last frame.
                if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET ||
                    (e.type == SDL_WINDOWEVENT &&
                     (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                      e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)))
                    renderer.invalidateFrame();
            }
            while (next < events.size() && events[next].time <= gameTime + 1e-9) deliver(events[next++], life);
            auto now = std::chrono::steady_clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // A long stall (a dragged window, a debugger) counts as one slow frame.
            if (dt > 0.1) dt = 0.1;
            const double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
            if (virtualClock) dt = interval;
            if (director->isAnimating()) {
                director->mainLoop(float(dt), true);
                ++frame;
                gameTime = virtualClock ? double(frame) * interval : gameTime + dt;
            } else {
                director->runMainThreadQueue();
            }
            if (o.seconds >= 0 && gameTime >= o.seconds) break;
            // Rest until the next frame is due. On vsync the present has waited already; a frame that
            // did not change (and was not presented) or a renderer without vsync sleeps here.
            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(interval));
            const auto after = std::chrono::steady_clock::now();
            if (after < deadline) {
                const double wait = std::chrono::duration<double>(deadline - after).count();
                if (wait >= 0.001) SDL_Delay(Uint32(wait * 1000));
            } else if (after - deadline > std::chrono::duration<double>(interval)) {
                // Far behind (a slow frame, a stall): start the beat again from now.
                deadline = after;
            }
        }
        if (!o.screenshot.empty() && !saveScreenshot(renderer, o.screenshot)) code = 1;
        if (!o.dumpNodes.empty() && !dumpNodes(o.dumpNodes)) code = 1;
        if (launched) {
            const int appCode = life.terminate();
            if (code == 0) code = appCode;
        }
        finish(app);
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return exitStatus(code);
}

} // namespace

const RunOptions& currentRunOptions() { return options(); }

int runApplication(Application& app, const RunOptions& o) {
    options() = o;
    log::setEnabled(o.log);
    FileUtils* files = FileUtils::getInstance();
    if (!o.assetsDir.empty()) files->setAssetsPath(o.assetsDir);
    if (!o.dataDir.empty()) {
        files->setWritablePath(o.dataDir);
        KeyValueStore::resetInstance();
    }
    uint64_t seed = o.hasSeed ? o.seed : uint64_t(std::time(nullptr));
    Random::game().seed(seed);
    Random::cosmetic().seed(seed ^ 0x9e3779b97f4a7c15ULL);
    Director::getInstance()->setVisibleSize(o.size);

    std::vector<ScriptEvent> events;
    if (!loadScript(o, events)) return 2;
    StopSignals signals;
    if (o.headless) {
        AudioEngine::useSilentEngine();
        return runHeadless(app, o, events);
    }
#ifdef __EMSCRIPTEN__
    // In a browser page the browser drives the frame loop.
    (void)runWindow;
    return runBrowser(app, o);
#else
    return runWindow(app, o, events);
#endif
}

} // namespace platform
