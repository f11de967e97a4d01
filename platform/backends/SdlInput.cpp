/*
 * Routes each SDL event through one switch that passes touches, keys and text to the director's
 * dispatcher and window changes to the owner's callback. Positions go from window units to output
 * pixels and then, through the renderer's current mapping, to world points. The held-button flags
 * and the finger map last from one event to the next, so a move or release reaches the same touch
 * id its press opened. SDL must be started before events can arrive.
 */
#include "platform/backends/SdlInput.h"

#include <cstdio>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Backspace doubles as the back key outside text editing, and Tab counts only while editing. Keys
// not listed become Unknown, which is still sent to the dispatcher.
KeyCode keyFor(SDL_Keycode k, bool editing) {
    switch (k) {
    case SDLK_BACKSPACE: return editing ? KeyCode::Backspace : KeyCode::Back;
    case SDLK_TAB: return editing ? KeyCode::Tab : KeyCode::Unknown;
    case SDLK_ESCAPE:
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

} // namespace

bool startSdlVideo() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    // SDL reads the scale quality when a texture is created, so this has to precede the first
    // texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    return true;
}

// The window and renderer are borrowed and must outlive this object. The handler is called without
// a check, so it must not be empty.
SdlInput::SdlInput(SDL_Window* window, SdlRenderer& renderer, WindowHandler onWindow)
    : window_(window), renderer_(renderer), onWindow_(std::move(onWindow)) {}

Vec2 SdlInput::toWorld(float x, float y) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_.getSdlRenderer(), &ow, &oh);
    // A window without area would divide by zero below, so the position is taken as output pixels
    // already.
    if (ww <= 0 || wh <= 0) return renderer_.windowPixelToWorld(x, y);
    // With an 800 x 600 window, a 1600 x 1200 output and an 800 x 600 design, (100, 50) becomes
    // pixel (200, 100), then world (100, 550), since world y runs upwards.
    return renderer_.windowPixelToWorld(x * float(ow) / float(ww), y * float(oh) / float(wh));
}

Vec2 SdlInput::fingerToWorld(float nx, float ny) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // SDL gives fingers as fractions of the window: 0.5 across 800 units is 400.
    return toWorld(nx * float(ww), ny * float(wh));
}

int SdlInput::fingerId(SDL_FingerID f) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    // The smallest id no finger and no held mouse button uses, so the first finger on a touch
    // screen is touch 0, the one the game plays with.
    int id = 0;
    // The break comes before the increment, so id is still the free one. With the left button held
    // and another finger on 1, the result is 2.
    for (bool taken = true; taken; ++id) {
        taken = (id == 0 && leftDown_) || (id == 1 && rightDown_);
        for (auto& [k, v] : fingers_)
            if (v == id) taken = true;
        if (!taken) break;
    }
    fingers_[f] = id;
    return id;
}

void SdlInput::handle(const SDL_Event& e) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    // Reflects a point through the centre: around (400, 300), (500, 320) gives (300, 280).
    auto mirror = [&](const Vec2& p) { return pinchCentre_ * 2 - p; };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes out of touches are dropped, since the finger cases already report
        // them.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        onWindow_(WindowPresence::Event::PointerDown);
        if (e.button.button == SDL_BUTTON_LEFT && !leftDown_) {
            leftDown_ = true;
            Vec2 p = toWorld(float(e.button.x), float(e.button.y));
            log::print("touch began 0 at %.1f %.1f", p.x, p.y);
            input->touchBegan(0, p, PointerKind::Mouse);
        } else if (e.button.button == SDL_BUTTON_RIGHT && !rightDown_) {
            // A second finger mirrored around the screen centre, for pinching.
            rightDown_ = true;
            const Size vs = Director::getInstance()->getVisibleSize();
            // Fixed at the press, so the moves and the release mirror around the same point.
            pinchCentre_ = Vec2(vs.width / 2, vs.height / 2);
            input->touchBegan(1, mirror(toWorld(float(e.button.x), float(e.button.y))), PointerKind::Mouse);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // Motion with no button held sends nothing; with both held, the two touches move in
        // opposite directions.
        if (leftDown_) input->touchMoved(0, toWorld(float(e.motion.x), float(e.motion.y)));
        if (rightDown_) input->touchMoved(1, mirror(toWorld(float(e.motion.x), float(e.motion.y))));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT && leftDown_) {
            leftDown_ = false;
            input->touchEnded(0, toWorld(float(e.button.x), float(e.button.y)));
        } else if (e.button.button == SDL_BUTTON_RIGHT && rightDown_) {
            rightDown_ = false;
            input->touchEnded(1, mirror(toWorld(float(e.button.x), float(e.button.y))));
        }
        break;
    case SDL_MOUSEWHEEL: {
        // The wheel zooms through a short two-finger pinch around the pointer.
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        Vec2 c = toWorld(float(mx), float(my));
        // Half the finger distance: wheel up spreads 60 to 66, wheel down closes it to about 54.5,
        // so one notch each way cancels out.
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
        onWindow_(WindowPresence::Event::PointerDown);
        input->touchBegan(fingerId(e.tfinger.fingerId), fingerToWorld(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        input->touchMoved(fingerId(e.tfinger.fingerId), fingerToWorld(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        input->touchEnded(fingerId(e.tfinger.fingerId), fingerToWorld(e.tfinger.x, e.tfinger.y));
        // Erased after the lookup above, which would otherwise hand out a new id. If finger 0
        // lifts while 1 stays, the next finger gets 0.
        fingers_.erase(e.tfinger.fingerId);
        break;
    case SDL_KEYDOWN:
        // Held keys repeat only while editing text (holding Backspace deletes on).
        if (!e.key.repeat || input->isTextEditing()) input->keyPressed(keyFor(e.key.keysym.sym, input->isTextEditing()));
        break;
    case SDL_KEYUP: input->keyReleased(keyFor(e.key.keysym.sym, input->isTextEditing())); break;
    case SDL_TEXTINPUT: input->textInput(e.text.text); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: onWindow_(WindowPresence::Event::Minimised); break;
        case SDL_WINDOWEVENT_HIDDEN: onWindow_(WindowPresence::Event::Hidden); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: onWindow_(WindowPresence::Event::FocusLost); break;
        case SDL_WINDOWEVENT_RESTORED: onWindow_(WindowPresence::Event::Restored); break;
        case SDL_WINDOWEVENT_SHOWN: onWindow_(WindowPresence::Event::Shown); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: onWindow_(WindowPresence::Event::FocusGained); break;
        default: break;
        }
        break;
    default: break;
    }
}

} // namespace platform
