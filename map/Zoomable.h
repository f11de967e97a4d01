#pragma once

#include <array>

#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace platform {
class Event;
class Touch;
} // namespace platform

class GameButtonGroup;

// A container that pans and zooms its content: one finger drags, two fingers pinch, a released
// drag flies on with inertia, a double tap zooms in or out around the tapped point, and content
// pulled past an edge springs back. It takes no touches itself: the owner forwards each phase to
// handleTouch(). Its position is the bottom-left corner of the content on the screen.
class Zoomable : public platform::Node {
public:
    // Number of finger-distance ratios averaged while pinching.
    static constexpr int kRatioSamples = 40;
    // Longest gap between two taps that makes a double tap, in seconds.
    static constexpr float kDoubleTapSeconds = 0.3f;
    // Duration of the spring back to an edge, in seconds.
    static constexpr float kSpringSeconds = 0.3f;

    // A container for content of contentSize, pullable margin points past its edges, on a screen of
    // visibleSize, zooming between minScale and maxScale; it starts at minScale.
    static Zoomable* create(const platform::Size& contentSize, const platform::Size& margin,
                            const platform::Size& visibleSize, float minScale, float maxScale);
    // Second phase of construction.
    bool init(const platform::Size& contentSize, const platform::Size& margin, const platform::Size& visibleSize,
              float minScale, float maxScale);

    // The group whose pressed button a drag cancels (not owned; may be null).
    void setButtons(GameButtonGroup* group) { buttons_ = group; }
    // Moves the content to p, clamped so it is pulled at most the margin past any edge.
    void checkAndSetPosition(const platform::Vec2& p);
    // One touch phase (0 began, 1 moved, 2 ended) of finger 0 or 1; true when an ended touch was a tap.
    bool handleTouch(platform::Touch* touch, platform::Event* event, int phase);
    // Zooms by factor around a screen point in a short eased glide (the desktop's mouse wheel).
    void zoomAround(const platform::Vec2& focus, float factor);
    // One frame of inertia, zoom glide and spring back.
    void updateScrollandZoom(float dt);

    // Seconds since creation on this node's clock.
    double getTimeNow() const { return clock_; }
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }
    // Current fling speed in points per second.
    const platform::Vec2& getVelocity() const { return velocity_; }
    // Current zoom glide rate (scale factor per second; 1 when not zooming).
    float getZoomRate() const { return zoomRate_; }
    // True when the content lies inside its edges on both axes at the current scale.
    bool isInBounds() const;

private:
    // What the node remembers of one finger.
    struct Finger {
        platform::Vec2 start;
        platform::Vec2 last;
        double time = 0;
        bool down = false;
    };
    // The spring back of one axis: a cubic from the release to the edge.
    struct Spring {
        bool started = false;
        float x0 = 0;
        float u = 0;
        double startTime = 0;
        float a2 = 0;
        float a3 = 0;
    };

    void touchBegan(int id, const platform::Vec2& location);
    void touchMoved(int id, const platform::Vec2& location);
    bool touchEnded(int id, const platform::Vec2& location);
    // Number of fingers down.
    int fingersDown() const;
    // The next position of one axis with no finger down: inertia in bounds, else the spring.
    float stepAxis(float pos, float minPos, float& velocity, Spring& spring, float dt) const;

    platform::Size content_;
    platform::Size margin_;
    platform::Size visible_;
    float minScale_ = 1;
    float maxScale_ = 1;
    float maxSpeed_ = 0;
    float tapTolerance_ = 0;
    double clock_ = 0;
    std::array<Finger, 2> fingers_{};
    bool tapCandidate_ = false;
    double lastTapTime_ = 0;
    bool tapPending_ = false;
    platform::Vec2 focus_;
    platform::Vec2 velocity_;
    float zoomRate_ = 1;
    platform::Vec2 accumMove_;
    float accumScale_ = 1;
    double lastSampleTime_ = 0;
    std::array<float, kRatioSamples> ratios_{};
    Spring springX_;
    Spring springY_;
    GameButtonGroup* buttons_ = nullptr;
};
