#include "platform/backends/Runner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "platform/backends/SdlRenderer.h"
#include "platform/backends/WindowPresence.h"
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

// Delivers lifecycle changes once per change of state.
class Lifecycle {
public:
    explicit Lifecycle(Application& app) : app_(app) {}
    void background() {
        if (inBackground_) return;
        inBackground_ = true;
        log::print("entering background");
        app_.applicationDidEnterBackground();
    }
    void foreground() {
        if (!inBackground_) return;
        inBackground_ = false;
        log::print("returning to foreground");
        app_.applicationWillEnterForeground();
    }

private:
    Application& app_;
    bool inBackground_ = false;
};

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
    while (!director->isEnded()) {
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
    finish(app);
    return code;
}

// Maps SDL's finger ids to small touch ids (0 stays the mouse).
class FingerMap {
public:
    int idFor(SDL_FingerID f) {
        auto it = ids_.find(f);
        if (it != ids_.end()) return it->second;
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : ids_)
                if (v == id) taken = true;
            if (!taken) break;
        }
        ids_[f] = id;
        return id;
    }
    void release(SDL_FingerID f) { ids_.erase(f); }

private:
    std::map<SDL_FingerID, int> ids_;
};

KeyCode keyFor(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_MENU: return KeyCode::Menu;
    case SDLK_RETURN: return KeyCode::Enter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    default: return KeyCode::Unknown;
    }
}

int runWindow(Application& app, const RunOptions& o, const std::vector<ScriptEvent>& events) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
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
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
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
        // The back buffer is undefined after presenting: keep a copy of the frame for the screenshot.
        if (!o.screenshot.empty()) renderer.setKeepLastFrame(true);
        director->setRenderer(&renderer);
        Lifecycle life(app);
        if (!app.applicationDidFinishLaunching()) director->end();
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

        auto toWorld = [&](float px, float py) {
            // Window coordinates to renderer output pixels (they differ on HiDPI screens).
            int ww = 1, wh = 1, ow = 1, oh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GetRendererOutputSize(sdl, &ow, &oh);
            return renderer.windowPixelToWorld(px * float(ow) / float(ww), py * float(oh) / float(wh));
        };
        auto fingerToWorld = [&](float nx, float ny) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            return toWorld(nx * float(ww), ny * float(wh));
        };
        EventDispatcher* input = director->getEventDispatcher();
        FingerMap fingers;
        bool leftDown = false, rightDown = false;
        Vec2 pinchCentre;
        const Size vs = director->getVisibleSize();
        auto mirror = [&](const Vec2& p) { return pinchCentre * 2 - p; };

        double gameTime = 0;
        std::size_t next = 0;
        auto last = std::chrono::steady_clock::now();
        while (!director->isEnded()) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT: director->end(); break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    tell(WindowPresence::Event::PointerDown);
                    if (e.button.button == SDL_BUTTON_LEFT && !leftDown) {
                        leftDown = true;
                        Vec2 p = toWorld(float(e.button.x), float(e.button.y));
                        log::print("touch began 0 at %.1f %.1f", p.x, p.y);
                        input->touchBegan(0, p, PointerKind::Mouse);
                    } else if (e.button.button == SDL_BUTTON_RIGHT && !rightDown) {
                        // A second finger mirrored around the screen centre, for pinching.
                        rightDown = true;
                        pinchCentre = Vec2(vs.width / 2, vs.height / 2);
                        input->touchBegan(1, mirror(toWorld(float(e.button.x), float(e.button.y))), PointerKind::Mouse);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    if (leftDown) input->touchMoved(0, toWorld(float(e.motion.x), float(e.motion.y)));
                    if (rightDown) input->touchMoved(1, mirror(toWorld(float(e.motion.x), float(e.motion.y))));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    if (e.button.button == SDL_BUTTON_LEFT && leftDown) {
                        leftDown = false;
                        input->touchEnded(0, toWorld(float(e.button.x), float(e.button.y)));
                    } else if (e.button.button == SDL_BUTTON_RIGHT && rightDown) {
                        rightDown = false;
                        input->touchEnded(1, mirror(toWorld(float(e.button.x), float(e.button.y))));
                    }
                    break;
                case SDL_MOUSEWHEEL: {
                    // The wheel zooms through a short two-finger pinch around the pointer.
                    int mx = 0, my = 0;
                    SDL_GetMouseState(&mx, &my);
                    Vec2 c = toWorld(float(mx), float(my));
                    float d0 = 60, d1 = 60 * (e.wheel.y > 0 ? 1.1f : 1 / 1.1f);
                    input->touchBegan(20, c - Vec2(d0, 0), PointerKind::Mouse);
                    input->touchBegan(21, c + Vec2(d0, 0), PointerKind::Mouse);
                    input->touchMoved(20, c - Vec2(d1, 0));
                    input->touchMoved(21, c + Vec2(d1, 0));
                    input->touchEnded(20, c - Vec2(d1, 0));
                    input->touchEnded(21, c + Vec2(d1, 0));
                    break;
                }
                case SDL_FINGERDOWN:
                    tell(WindowPresence::Event::PointerDown);
                    input->touchBegan(fingers.idFor(e.tfinger.fingerId), fingerToWorld(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    input->touchMoved(fingers.idFor(e.tfinger.fingerId), fingerToWorld(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    input->touchEnded(fingers.idFor(e.tfinger.fingerId), fingerToWorld(e.tfinger.x, e.tfinger.y));
                    fingers.release(e.tfinger.fingerId);
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat) input->keyPressed(keyFor(e.key.keysym.sym));
                    break;
                case SDL_KEYUP: input->keyReleased(keyFor(e.key.keysym.sym)); break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED: tell(WindowPresence::Event::Minimised); break;
                    case SDL_WINDOWEVENT_HIDDEN: tell(WindowPresence::Event::Hidden); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: tell(WindowPresence::Event::FocusLost); break;
                    case SDL_WINDOWEVENT_RESTORED: tell(WindowPresence::Event::Restored); break;
                    case SDL_WINDOWEVENT_SHOWN: tell(WindowPresence::Event::Shown); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: tell(WindowPresence::Event::FocusGained); break;
                    default: break;
                    }
                    break;
                default: break;
                }
            }
            while (next < events.size() && events[next].time <= gameTime + 1e-9) deliver(events[next++], life);
            auto now = std::chrono::steady_clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // A long stall (a dragged window, a debugger) counts as one slow frame.
            if (dt > 0.1) dt = 0.1;
            if (director->isAnimating()) {
                director->mainLoop(float(dt), true);
                gameTime += dt;
            } else {
                director->runMainThreadQueue();
                SDL_Delay(16);
            }
            if (o.seconds >= 0 && gameTime >= o.seconds) break;
            // Without vsync, sleep off the rest of the frame.
            double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
            double wait = director->getAnimationInterval() - spent;
            if (wait > 0.002) SDL_Delay(Uint32(wait * 1000 * 0.9));
        }
        if (!o.screenshot.empty() && !saveScreenshot(renderer, o.screenshot)) code = 1;
        if (!o.dumpNodes.empty() && !dumpNodes(o.dumpNodes)) code = 1;
        finish(app);
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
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
    if (o.headless) {
        AudioEngine::useSilentEngine();
        return runHeadless(app, o, events);
    }
    return runWindow(app, o, events);
}

} // namespace platform
