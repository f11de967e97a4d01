#include "scene/Dashboard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GameManager.h"
#include "board/BoardGeometry.h"
#include "board/LevelsRepository.h"
#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/Sprite.h"

namespace {

constexpr int kStarHolderTag = 10;
constexpr int kTargetScoreTag = 20;
constexpr int kPearlHolderTag = 30;
constexpr int kPearlCounterTag = 31;
constexpr int kMovesLabelTag = 40;
const platform::Color4B kDarkText(60, 60, 60, 255);
const float kStarStops[3] = {0.54f, 0.76f, 0.95f};

// Scales a node so that its width becomes `width`.
void scaleToWidth(platform::Node* n, float width) {
    const float w = n->getContentSize().width;
    if (w > 0) n->setScale(width / w);
}

// A sparkle of the flower preset that removes itself after a second.
void sparkle(platform::Node* parent, const platform::Vec2& point, int particles, float emitting, float life,
             float lifeVar) {
    auto* p = platform::ParticleFlower::createWithTotalParticles(particles);
    if (!p) return;
    p->setDuration(emitting);
    p->setRadialAccel(0);
    p->setLife(life);
    p->setLifeVar(lifeVar);
    p->setPosition(point);
    parent->addChild(p, 6);
    p->runAction(platform::Sequence::create(platform::DelayTime::create(1.f), platform::RemoveSelf::create()));
}

} // namespace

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

void Dashboard::DrawDashboard(int moves, int targetScore, const std::vector<int>& starThresholds) {
    using namespace platform;
    thresholds_ = starThresholds;
    while (thresholds_.size() < 3) thresholds_.push_back(thresholds_.empty() ? 1 : thresholds_.back() + 1);

    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width;
    const float D = 0.26f * W;
    const BoardGeometry geometry = BoardGeometry::fromVisibleSize(vs.width, vs.height);
    setPosition(0, geometry.restrictedHeight);

    float S = 1;
    if (auto* bg = Sprite::createWithSpriteFrameName("dashboard.png")) {
        bg->setAnchorPoint({0.5f, 0});
        bg->setPosition(0.5f * W, 0);
        scaleToWidth(bg, W);
        S = bg->getScale();
        addChild(bg, 4);
    }

    barLength_ = 0.355f * W;
    const Vec2 barOrigin(0.28f * W, 0.78f * D);
    float frameW = barLength_, frameH = 0.06f * D;
    barFrame_ = Sprite::createWithSpriteFrameName("frame_clear.png");
    if (barFrame_) {
        barFrame_->setAnchorPoint({0.02f, 0.5f});
        barFrame_->setPosition(barOrigin);
        scaleToWidth(barFrame_, barLength_);
        frameW = barFrame_->getContentSize().width * barFrame_->getScaleX();
        frameH = barFrame_->getContentSize().height * barFrame_->getScaleY();
        addChild(barFrame_, 8);
    }
    if (auto* barBg = Sprite::createWithSpriteFrameName("ScoreBarBG.png")) {
        barBg->setAnchorPoint({0, 0.5f});
        barBg->setPosition(barOrigin);
        const Size cs = barBg->getContentSize();
        if (cs.width > 0 && cs.height > 0) barBg->setScale(0.94f * frameW / cs.width, 0.96f * frameH / cs.height);
        addChild(barBg, 6);
    }
    scoreBar_ = Sprite::createWithSpriteFrameName("ScoreBar.png");
    if (scoreBar_) {
        scoreBar_->setAnchorPoint({0, 0.5f});
        scoreBar_->setPosition(barOrigin);
        const Size cs = scoreBar_->getContentSize();
        scoreBar_->setScale(0.001f, cs.height > 0 ? 0.98f * frameH / cs.height : 1.f);
        addChild(scoreBar_, 7);
    }
    for (int i = 0; i < 3; ++i) {
        if (auto* holder = Sprite::createWithSpriteFrameName("starholder.png")) {
            holder->setPosition(barOrigin + Vec2(kStarStops[i] * barLength_, -0.24f * D));
            scaleToWidth(holder, 0.25f * D);
            addChild(holder, 5, kStarHolderTag + i);
        }
    }

    movesLabel_ = Label::createWithTTF("", "fonts/pacifico.ttf", 0.25f * D);
    if (movesLabel_) {
        movesLabel_->setTextColor(kDarkText);
        movesLabel_->setPosition(0.84f * W, 0.26f * D);
        addChild(movesLabel_, 6, kMovesLabelTag);
    }
    UpdateNumberOfTouches(moves);

    const std::string scoreCaption = "Score:";
    const int captionChars = std::max(1, GameManager::countUTFcharacters(scoreCaption));
    if (auto* caption = Label::createWithTTF(scoreCaption, "fonts/Playball.ttf", 0.25f * D * 7.f / float(captionChars))) {
        caption->setTextColor(Color4B(255, 255, 255, 255));
        caption->enableOutline(Color4B(0, 0, 0, 255), 3);
        caption->setPosition(0.88f * W, 0.82f * D);
        addChild(caption, 10);
    }
    scoreLabel_ = Label::createWithTTF(std::to_string(displayedScore_), "fonts/pacifico.ttf", 0.25f * D);
    if (scoreLabel_) {
        scoreLabel_->setTextColor(kDarkText);
        scoreLabel_->setPosition(0.88f * W, 0.63f * D);
        addChild(scoreLabel_, 6);
    }

    const Vec2 targetPos(0.15f * W, 0.7f * D);
    if (auto* icon = Sprite::createWithSpriteFrameName("Target.png")) {
        icon->setPosition(targetPos);
        icon->setScale(S);
        addChild(icon, 5);
    }
    if (auto* caption = Label::createWithTTF("Target:", "fonts/Playball.ttf", 0.25f * D)) {
        caption->setTextColor(Color4B(255, 255, 255, 255));
        caption->enableOutline(Color4B(0, 0, 0, 255), 3);
        caption->setPosition(0.15f * W, 0.82f * D);
        addChild(caption, 10);
    }
    if (auto* target = Label::createWithTTF(std::to_string(targetScore), "fonts/pacifico.ttf", 0.3f * D)) {
        target->setTextColor(kDarkText);
        target->setPosition(targetPos - Vec2(0, 0.07f * D));
        addChild(target, 6, kTargetScoreTag);
    }

    LevelsRepository* levels = LevelsRepository::getInstance();
    const int condition = levels->getLevelEndCondition();
    if (condition == 2 || condition == 4 || condition == 6) {
        const std::vector<int> opts = levels->getLevelEndConditionOpts();
        pearlsToCollect_ = opts.size() > 1 ? opts[1] : 0;
        if (auto* holder = Sprite::createWithSpriteFrameName("PearlHolder.png")) {
            holder->setPosition(getPearlHolderPosition());
            holder->setScale(S);
            addChild(holder, 5, kPearlHolderTag);
        }
        const float fontSize = 0.15f * D;
        if (auto* counter = Label::createWithTTF("0/" + std::to_string(pearlsToCollect_), "fonts/Playball.ttf", fontSize)) {
            counter->setTextColor(kDarkText);
            counter->enableOutline(kDarkText, std::max(1, int(0.05f * fontSize)));
            counter->setPosition(0.71f * W, 0.55f * D);
            addChild(counter, 6, kPearlCounterTag);
        }
    }
}

void Dashboard::UpdateNumberOfTouches(int moves) {
    if (movesLabel_) movesLabel_->setString(std::to_string(moves) + " x");
}

float Dashboard::drawnBarLength() const {
    if (!scoreBar_) return 0;
    return scoreBar_->getScaleX() * scoreBar_->getContentSize().width;
}

void Dashboard::UpdateScore(int points, float delay) {
    using namespace platform;
    currentScore_ = std::min(currentScore_ + points, kMaxScore);
    const int score = currentScore_;
    const float L = barLength_;
    const int t0 = thresholds_.size() > 0 ? thresholds_[0] : 1;
    const int t1 = thresholds_.size() > 1 ? thresholds_[1] : t0 + 1;
    const int t2 = thresholds_.size() > 2 ? thresholds_[2] : t1 + 1;
    // How far along a threshold range the score lies, guarding empty ranges.
    auto part = [](int value, int from, int to) {
        return to > from ? float(value - from) / float(to - from) : 1.f;
    };

    float b;
    int starsDue;
    if (score < t0) {
        b = t0 > 0 ? 0.54f * L * float(score) / float(t0) : 0.f;
        starsDue = 0;
    } else if (score < t1) {
        b = 0.54f * L + 0.22f * L * part(score, t0, t1);
        starsDue = 1;
    } else if (score < t2) {
        b = 0.76f * L + 0.19f * L * part(score, t1, t2);
        starsDue = 2;
    } else {
        b = 0.95f * L;
        starsDue = 3;
    }
    // Stars go in one after another, never skipping one.
    while (starsShown_ < starsDue) {
        AddStar(starsShown_);
        ++starsShown_;
    }

    b = std::min(b, 0.95f * L);
    if (scoreBar_ && b > drawnBarLength() && b != 0.f && b > barTargetLength_) {
        const float texW = scoreBar_->getContentSize().width;
        if (texW > 0) {
            scoreBar_->stopAllActions();
            scoreBar_->runAction(Sequence::create(DelayTime::create(0.7f),
                                                  ScaleTo::create(0.3f, b / texW, scoreBar_->getScaleY())));
        }
    }
    barTargetLength_ = std::max(barTargetLength_, b);

    schedule([this](float dt) { ScoreLabelCounter(dt); }, 0.1f, 1000, delay, "ScoreLabelCounter");
}

void Dashboard::ScoreLabelCounter(float) {
    using namespace platform;
    if (displayedScore_ < currentScore_) {
        displayedScore_ += int(std::lround(double(currentScore_ - displayedScore_) * 0.51));
        if (displayedScore_ > currentScore_) displayedScore_ = currentScore_;
        if (scoreLabel_) {
            scoreLabel_->setString(std::to_string(displayedScore_));
            Random& r = Random::cosmetic();
            const Size cs = scoreLabel_->getContentSize();
            const float dx = float(r.next() % 100 - 50) / 100.f * cs.width;
            const float dy = float(r.next() % 100 - 50) / 100.f * cs.height;
            ScoreLabelParticleEffect(scoreLabel_->getPosition() + Vec2(dx, dy));
        }
    } else {
        unschedule("ScoreLabelCounter");
    }
}

void Dashboard::ScoreLabelParticleEffect(const platform::Vec2& point) { sparkle(this, point, 20, 0.1f, 0.3f, 0.2f); }

void Dashboard::PearlLabelParticleEffect(const platform::Vec2& point) { sparkle(this, point, 50, 0.5f, 0.4f, 0.3f); }

void Dashboard::AddStar(int starIndex) {
    using namespace platform;
    Node* holder = getChildByTag(kStarHolderTag + starIndex);
    auto* star = Sprite::createWithSpriteFrameName("star_" + std::to_string(starIndex + 1) + ".png");
    if (star) {
        if (holder) {
            star->setPosition(holder->getPosition());
            const float hw = holder->getContentSize().width * holder->getScaleX();
            scaleToWidth(star, 0.85f * hw);
        }
        const float scale = star->getScale();
        addChild(star, 6);
        star->runAction(Sequence::create(ScaleTo::create(0.05f, 0.01f),
                                         EaseBounceOut::create(ScaleTo::create(0.8f, scale))));
    }
    SoundManager::getInstance()->playSoundEffect("Sounds/StarGame.wav", 0);

    auto* burst = ParticleSystem::create("ParticleEffects/LavaFlow.plist");
    if (!burst) return;
    Texture* texture =
        GameManager::getInstance()->addImageToTextureCache("ParticleEffects/particle_star_" + std::to_string(starIndex + 1) + ".png");
    if (texture) {
        burst->setTexture(texture);
        if (texture->getContentSize().width > 0)
            burst->setScale(Director::getInstance()->getVisibleSize().width * 0.02f / texture->getContentSize().width);
    }
    switch (starIndex) {
    case 0: burst->setStartColor(Color4F(1, 1, 0, 1)); break;
    case 1: burst->setStartColor(Color4F(1, 0, 1, 1)); break;
    case 2: burst->setStartColor(Color4F(0, 1, 0, 1)); break;
    default: log::print("Unknown color for the star particel effect"); break;
    }
    burst->setPosition(star ? star->getPosition() : Vec2());
    burst->setTotalParticles(100);
    burst->setDuration(0.9f);
    burst->setRadialAccel(0);
    burst->setLife(1.f);
    burst->setLifeVar(0.9f);
    burst->setSpeed(100);
    burst->setSpeedVar(70);
    burst->setPositionType(ParticleSystem::PositionType::FREE);
    addChild(burst, 15);
    burst->runAction(Sequence::create(DelayTime::create(3.f), RemoveSelf::create()));
}

void Dashboard::updatePearlCounter(int pearlsCollected) {
    using namespace platform;
    auto* counter = dynamic_cast<Label*>(getChildByTag(kPearlCounterTag));
    if (!counter) return;
    counter->setString(std::to_string(pearlsCollected) + "/" + std::to_string(pearlsToCollect_));
    counter->runAction(EaseBounceInOut::create(
        Sequence::create(ScaleBy::create(0.5f, 1.2f), ScaleBy::create(0.2f, 0.8333333f))));
    PearlLabelParticleEffect(counter->getPosition());
}

platform::Vec2 Dashboard::getTouchCounterPosition() const {
    return (movesLabel_ ? movesLabel_->getPosition() : platform::Vec2()) + getPosition();
}

platform::Vec2 Dashboard::getScoreCounterLabelPosition() const {
    return (scoreLabel_ ? scoreLabel_->getPosition() : platform::Vec2()) + getPosition();
}

platform::Vec2 Dashboard::getPearlHolderPosition() const {
    const float W = platform::Director::getInstance()->getVisibleSize().width;
    return {0.71f * W, 0.7f * 0.26f * W};
}
