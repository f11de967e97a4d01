#include "scene/Dashboard.h"

#include <algorithm>

Dashboard* Dashboard::create() {
    auto* d = new Dashboard();
    if (!d->init()) {
        d->release();
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool Dashboard::init() { return Node::init(); }
void Dashboard::DrawDashboard(int, int, const std::vector<int>& starThresholds) { thresholds_ = starThresholds; }
void Dashboard::UpdateNumberOfTouches(int) {}
void Dashboard::UpdateScore(int points, float) { currentScore_ = std::min(currentScore_ + points, kMaxScore); }
void Dashboard::ScoreLabelCounter(float) {}
void Dashboard::ScoreLabelParticleEffect(const platform::Vec2&) {}
void Dashboard::AddStar(int) {}
void Dashboard::updatePearlCounter(int) {}
void Dashboard::PearlLabelParticleEffect(const platform::Vec2&) {}
platform::Vec2 Dashboard::getTouchCounterPosition() const { return getPosition(); }
platform::Vec2 Dashboard::getScoreCounterLabelPosition() const { return getPosition(); }
platform::Vec2 Dashboard::getPearlHolderPosition() const { return {}; }
float Dashboard::drawnBarLength() const { return 0; }
