/*
 * Runs the game frame by frame and owns the change from one scene to the next. A requested change
 * waits in pending_ until the next mainLoop call, so a scene is not torn down in the middle of its
 * own callback. During a fade the old scene stays in outgoing_ beside the new one in running_,
 * with event dispatch disabled, until finishTransition lets it go. Each of these three pointers
 * holds its own reference, which moves along with the scene.
 */
#include "platform/core/Director.h"

#include <cmath>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

namespace platform {

Director* Director::getInstance() {
    // Never destroyed: nodes reach it from their destructors until the process ends.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {}

void Director::setRenderer(Renderer* r) {
    renderer_ = r;
    if (r) r->setDesignSize(visibleSize_);
}

// With no scene running, the scene is entered right here instead of at the next frame.
void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    running_->onEnter();
}

void Director::replaceScene(Scene* scene) { replaceSceneWithFade(scene, 0.f); }

void Director::replaceSceneWithFade(Scene* scene, float duration, const Color3B& color) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Retaining before releasing keeps the scene alive when it is already the pending one. The
    // last request before a frame wins.
    scene->retain();
    if (pending_) pending_->release();
    pending_ = scene;
    // A fade that could never end would keep input off for good: such a change is made at once.
    pendingFade_ = std::isfinite(duration) ? duration : 0.f;
    pendingFadeColor_ = color;
}

float Director::getTransitionProgress() const {
    if (!outgoing_ || fadeDuration_ <= 0) return 0;
    return std::min(1.f, fadeElapsed_ / fadeDuration_);
}

void Director::finishTransition() {
    if (!outgoing_) return;
    Scene* old = outgoing_;
    // Cleared before the callbacks below, so a nested call returns at once and the scene is
    // released only once.
    outgoing_ = nullptr;
    // A scene that faded into itself stays running.
    if (old != running_) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    old->release();
    dispatcher_->setEnabled(true);
}

void Director::applyPendingScene() {
    if (!pending_) return;
    // This must come before the fade setup below, because it empties outgoing_ and enables the
    // dispatcher again.
    finishTransition(); // a fade still running ends at once
    Scene* next = pending_;
    pending_ = nullptr;
    Scene* old = running_;
    running_ = next;
    if (pendingFade_ > 0) {
        outgoing_ = old;
        fadeDuration_ = pendingFade_;
        fadeElapsed_ = 0;
        fadeColor_ = pendingFadeColor_;
        dispatcher_->setEnabled(false);
        // Both scenes are entered during a fade; the old one gets onExit only when the fade ends.
        if (next != old) next->onEnter();
    } else if (next == old) {
        old->release(); // replaced with itself: it keeps running on the newer reference
    } else {
        if (old) {
            if (old->isRunning()) old->onExit();
            old->cleanup();
            old->release();
        }
        next->onEnter();
    }
}

void Director::runOnMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::runMainThreadQueue() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping under the lock and calling outside it lets a function queue another without
        // deadlock; that one runs at the next call.
        calls.swap(queue_);
    }
    for (auto& fn : calls) fn();
}

void Director::mainLoop(float dt, bool draw) {
    applyPendingScene();
    runMainThreadQueue();
    actionManager_->update(dt);
    scheduler_->tick(dt);
    if (outgoing_) {
        fadeElapsed_ += dt;
        // The small tolerance stops rounding in the summed steps from costing an extra frame.
        if (fadeElapsed_ >= fadeDuration_ - 1e-5f) finishTransition();
    }
    totalTime_ += dt;
    ++frames_;
    if (draw) drawScene();
    // Drained last, so objects autoreleased during the frame last through drawing.
    AutoreleasePool::drain();
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->beginFrame(clearColor_);
    float overlay = 0;
    Scene* shown = running_;
    if (outgoing_) {
        // First half: the old scene darkens; second half: the new one appears.
        float t = getTransitionProgress();
        if (t < 0.5f) {
            shown = outgoing_;
            overlay = t * 2;
        } else {
            overlay = (1 - t) * 2;
        }
    }
    if (shown) shown->visit(*renderer_, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    if (overlay > 0) {
        const Size s = visibleSize_;
        // At t = 0.25 the overlay is 0.5, giving alpha 128 over the old scene; t = 0.75 gives the
        // same over the new one.
        const Color4B c(fadeColor_, uint8_t(std::min(1.f, overlay) * 255.f + 0.5f));
        Vertex v[4] = {{{0, 0}, c}, {{s.width, 0}, c}, {{s.width, s.height}, c}, {{0, s.height}, c}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(nullptr, v, 4, idx, 6, BlendMode::Alpha);
    }
    renderer_->endFrame();
}

void Director::purge() {
    if (pending_) {
        pending_->release();
        pending_ = nullptr;
    }
    finishTransition();
    if (running_) {
        Scene* s = running_;
        running_ = nullptr;
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    }
    AutoreleasePool::drain();
    actionManager_->clear();
    scheduler_->clear();
    dispatcher_->removeAllEventListeners();
    dispatcher_->dropAllTouches();
    dispatcher_->setEnabled(true);
    // Calls still queued run after the scenes are gone; the second drain frees what they
    // autoreleased.
    runMainThreadQueue();
    AutoreleasePool::drain();
    animating_ = true;
    ended_ = false;
    totalTime_ = 0;
    frames_ = 0;
}

} // namespace platform
