#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Owns the running scene, the clock, the scheduler, the action manager and the input dispatcher.
// Back ends call mainLoop() once per frame.
class Director {
public:
    // The process-wide director, created on first use.
    static Director* getInstance();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    // The renderer that draws frames (null until a back end sets one).
    Renderer* getRenderer() const { return renderer_; }
    void setRenderer(Renderer* r);

    // Logical screen size in points.
    void setVisibleSize(const Size& s) { visibleSize_ = s; }
    Size getVisibleSize() const { return visibleSize_; }
    Size getWinSize() const { return visibleSize_; }
    // Bottom-left corner of the visible area in points.
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    // Makes the first scene the running one at once.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame.
    void replaceScene(Scene* scene);
    // Replaces the running scene through a fade to a colour and back, lasting duration seconds.
    void replaceSceneWithFade(Scene* scene, float duration = 1.f, const Color3B& color = {0, 0, 0});
    // The running scene (the incoming one during a transition).
    Scene* getRunningScene() const { return running_; }
    // True while a fade between scenes is in progress.
    bool isInTransition() const { return outgoing_ != nullptr; }
    // Progress of the running fade in 0..1 (0 when none).
    float getTransitionProgress() const;

    // Seconds between frames (1/60 by default).
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // Stops the frame loop: no ticks and no drawing until startAnimation().
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the back end to end the process after the current frame.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }
    // Turns the statistics overlay on or off (kept for callers; nothing is drawn).
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    // Colour the frame is cleared to.
    void setClearColor(const Color4B& c) { clearColor_ = c; }

    // One frame: pending scene changes, main-thread calls, actions, timers, then drawing when asked.
    void mainLoop(float dt, bool draw = true);
    // Draws the current state without advancing time.
    void drawScene();
    // Runs queued main-thread calls (also while the frame loop is stopped).
    void runMainThreadQueue();
    // Queues a call for the main thread; safe from any thread.
    void runOnMainThread(std::function<void()> fn);
    // Seconds of game time advanced by mainLoop so far.
    double getTotalTime() const { return totalTime_; }
    uint64_t getTotalFrames() const { return frames_; }

    // Tears down the scene, every timer, action and listener (between tests and at exit).
    void purge();

private:
    Director();
    void applyPendingScene();
    void finishTransition();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    Renderer* renderer_ = nullptr;
    Size visibleSize_{540, 960};
    Scene* running_ = nullptr;
    Scene* pending_ = nullptr;
    float pendingFade_ = 0;
    Color3B pendingFadeColor_;
    Scene* outgoing_ = nullptr;
    float fadeDuration_ = 0, fadeElapsed_ = 0;
    Color3B fadeColor_;
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool ended_ = false;
    bool displayStats_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace platform
