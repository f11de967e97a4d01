#include "platform/nodes/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "platform/nodes/TextureCache.h"

namespace platform {

namespace {
// Ages within this margin of the fade time count as expired, so that several small steps and one
// large step of the same total drop the same points despite float rounding.
constexpr float kAgeEpsilon = 1e-5f;
// Upper bound on kept points, for streaks with a very long fade fed with very small steps.
constexpr std::size_t kMaxPoints = 4096;
} // namespace

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& texturePath) {
    return makeAutoreleased<MotionStreak>(fade, minSeg, stroke, color, texturePath);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture* texture) {
    return makeAutoreleased<MotionStreak>(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::init(float fade, float minSeg, float stroke, const Color3B& color,
                        const std::string& texturePath) {
    Texture* tex = TextureCache::getInstance()->addImage(texturePath);
    return init(fade, minSeg, stroke, color, tex);
}

bool MotionStreak::init(float fade, float minSeg, float stroke, const Color3B& color, Texture* texture) {
    if (!texture || !Node::init()) return false;
    fade_ = std::max(0.f, fade);
    stroke_ = stroke;
    // A negative segment length asks for a fifth of the stroke.
    minSeg_ = minSeg < 0 ? stroke / 5.f : minSeg;
    texture_ = texture;
    origin_ = position_;
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::setPosition(const Vec2& p) {
    startingPositionInitialized_ = true;
    position_ = p;
}

void MotionStreak::setPosition(float x, float y) { setPosition(Vec2(x, y)); }
void MotionStreak::setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
void MotionStreak::setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

void MotionStreak::update(float dt) {
    if (!startingPositionInitialized_) return;
    // Age everything; points are stored oldest first, so the expired ones form a prefix.
    for (Point& pt : points_) pt.age += dt;
    auto firstAlive = std::find_if(points_.begin(), points_.end(),
                                   [this](const Point& pt) { return pt.age < fade_ - kAgeEpsilon; });
    points_.erase(points_.begin(), firstAlive);

    const Vec2 head = position_;
    bool append = points_.empty();
    if (!append) {
        const Vec2 d = head - points_.back().pos;
        append = d.lengthSquared() >= minSeg_ * minSeg_ && d.lengthSquared() > 0;
    }
    if (append && fade_ > 0) {
        points_.push_back({head, 0.f});
        if (points_.size() > kMaxPoints) points_.erase(points_.begin());
    }
}

AffineTransform MotionStreak::getNodeToParentTransform() const {
    // Node places the node at position_ (the head); shift it back to where it was created.
    AffineTransform t = Node::getNodeToParentTransform();
    t.tx += origin_.x - position_.x;
    t.ty += origin_.y - position_.y;
    return t;
}

void MotionStreak::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) {
    if (!startingPositionInitialized_ || points_.empty()) return;

    // The ribbon runs from the oldest point to the head.
    struct Sample {
        Vec2 pos;
        float age;
    };
    std::vector<Sample> samples;
    samples.reserve(points_.size() + 1);
    for (const Point& pt : points_) samples.push_back({pt.pos, pt.age});
    if (position_ != points_.back().pos) samples.push_back({position_, 0.f});
    if (samples.size() < 2) return;

    const std::size_t n = samples.size();
    const float half = stroke_ * 0.5f;
    vertices_.resize(n * 2);
    indices_.clear();
    indices_.reserve((n - 1) * 6);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = samples[i == 0 ? 0 : i - 1].pos;
        const Vec2 next = samples[i + 1 < n ? i + 1 : n - 1].pos;
        Vec2 dir = (next - prev).getNormalized();
        if (dir == Vec2::ZERO && i > 0) dir = (samples[i].pos - samples[i - 1].pos).getNormalized();
        const Vec2 normal(-dir.y * half, dir.x * half);
        const float life = fade_ > 0 ? std::clamp(1.f - samples[i].age / fade_, 0.f, 1.f) : 0.f;
        Color4B c = color;
        c.a = uint8_t(std::lround(color.a * life));
        const float v = fade_ > 0 ? std::clamp(samples[i].age / fade_, 0.f, 1.f) : 1.f;
        vertices_[2 * i] = {transform.apply(samples[i].pos + normal), c, 0.f, v};
        vertices_[2 * i + 1] = {transform.apply(samples[i].pos - normal), c, 1.f, v};
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int a = int(2 * i);
        indices_.insert(indices_.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    renderer.drawTriangles(texture_.get(), vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()), additive_ ? BlendMode::Additive : BlendMode::Alpha);
}

} // namespace platform
