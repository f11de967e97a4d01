/*
 * Builds the score panel and plays the score's climb on it. DrawDashboard must come first, because
 * it stores the thresholds, the bar's length and the label's fitting box that later calls read.
 * UpdateScore raises the real score at once and starts a timer; each tick of ScoreLabelCounter
 * moves a separate displayed score closer to it, and showDisplayedScore derives the label, bar and
 * stars from that displayed value. Star holders and the pearl counter are not kept in members but
 * found again by their tags.
 */
#include "scene/Dashboard.h"

#include <algorithm>
#include <cmath>
#include <string>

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
#include "platform/nodes/TextureCache.h"
#include "ui/GameText.h"

namespace {

// The three holders use this tag plus the star's index, so 10, 11 and 12 are taken.
constexpr int kStarHolderTag = 10;
constexpr int kTargetScoreTag = 20;
constexpr int kPearlHolderTag = 30;
constexpr int kPearlCounterTag = 31;
constexpr int kMovesLabelTag = 40;
const platform::Color4B kDarkText(60, 60, 60, 255);
// Shares of the bar's length where the holders stand. barLengthForScore uses the same three
// numbers, so they must change together, or the bar would no longer end at a holder when its star
// is earned.
const float kStarStops[3] = {0.54f, 0.76f, 0.95f};

// Scales a node so that its width becomes `width`.
void scaleToWidth(platform::Node* n, float width) {
    const float w = n->getContentSize().width;
    // Both axes get the same factor, so the height follows in proportion. A node without width
    // keeps its scale.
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

// The score bar: a sprite whose round ends keep their shape at every length. Its horizontal scale
// sets its length as for any sprite, but the two end caps (half the bar's height each) are drawn
// unstretched and only the middle stretches; a bar shorter than its two caps shows their outer parts.
class CappedBar : public platform::Sprite {
public:
    // The bar with an atlas frame, or null when the frame is missing.
    static CappedBar* createWithSpriteFrameName(const std::string& name) {
        return platform::makeAutoreleasedWith<CappedBar>(
            [&](CappedBar* b) { return b->initWithSpriteFrameName(name); });
    }

    // Draws three slices of the quad: left cap, stretched middle, right cap.
    void draw(platform::Renderer& renderer, const platform::AffineTransform& t, const platform::Color4B& color) override {
        using namespace platform;
        if (quadSize_.width <= 0 || quadSize_.height <= 0) return;
        if (color.a == 0) return;
        // Corners 0 and 1 are the bottom edge, 2 and 3 the top one. Measuring after the transform
        // gives the drawn length and height, including the node's own uneven scale, which the caps
        // have to cancel.
        const Vec2 p0 = t.apply(corners_[0]), p1 = t.apply(corners_[1]), p2 = t.apply(corners_[2]);
        const float length = (p1 - p0).length(), height = (p2 - p0).length();
        if (length <= 0 || height <= 0) return;
        // The picture's caps are half its height wide; on screen they keep the bar's height / 2.
        const float capTex = std::min(0.5f, 0.5f * quadSize_.height / quadSize_.width);
        const float cap = 0.5f * height;
        float posCut, texCut;
        // With a 100 by 20 picture, capTex is 0.1. Drawn 200 long and 20 high, cap is 10, so
        // posCut is 10 / 200 = 0.05 while the texture is still cut at 0.1. Drawn 10 long, the caps
        // meet at 0.5 and texCut is 0.1 * 5 / 10 = 0.05, the outer half of each cap. At a length
        // of exactly two caps both branches agree, so a growing bar does not jump.
        if (length >= 2 * cap) {
            posCut = cap / length;
            texCut = capTex;
        } else {
            posCut = 0.5f;
            texCut = capTex * (0.5f * length / cap);
        }
        const float pos[4] = {0, posCut, 1 - posCut, 1};
        const float tex[4] = {0, texCut, 1 - texCut, 1};
        Vertex v[8];
        // Four columns of two vertices: even indices lie on the bottom edge, odd ones on the top.
        // Positions and texture coordinates are cut at different shares, and that difference is
        // what stretches the middle alone.
        for (int i = 0; i < 4; ++i) {
            auto along = [&](const Vec2& a, const Vec2& b, float f) { return a + (b - a) * f; };
            v[2 * i].pos = t.apply(along(corners_[0], corners_[1], pos[i]));
            v[2 * i + 1].pos = t.apply(along(corners_[2], corners_[3], pos[i]));
            const Vec2 uvBottom = along(uvs_[0], uvs_[1], tex[i]), uvTop = along(uvs_[2], uvs_[3], tex[i]);
            v[2 * i].u = uvBottom.x;
            v[2 * i].v = uvBottom.y;
            v[2 * i + 1].u = uvTop.x;
            v[2 * i + 1].v = uvTop.y;
            v[2 * i].color = v[2 * i + 1].color = color;
        }
        // Two triangles for each slice, with neighbouring slices sharing the column between them.
        // In a short bar the middle slice has no width and covers nothing.
        static const int idx[18] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
        renderer.drawTriangles(texture_.get(), v, 8, idx, 18, blend_);
    }
};

// Gap between a caption's glyphs and its number's, as a share of the dashboard's height.
constexpr float kTextGap = 0.02f;

// Ratio by which a caption and its number shrink together so that their glyphs, centred on their
// positions, leave kTextGap between them and the caption stays below the screen's top; at most 1.
float sharedTextScale(platform::Label* caption, float captionY, platform::Label* number, float numberY,
                      const std::string& widestNumber, float D) {
    if (!caption || !number) return 1;
    const std::string text = number->getString();
    // Measuring the widest number instead of the current one gives a scale that stays valid while
    // the score climbs. The label's own text is put back right after.
    number->setString(widestNumber);
    const float numberHalf = 0.5f * number->getGlyphBounds().size.height;
    number->setString(text);
    const float captionHalf = 0.5f * caption->getGlyphBounds().size.height;
    float scale = 1;
    // Both texts are centred, so half of each height plus the gap must fit between the two
    // positions. With D = 100, positions 82 and 63 and half heights 12 and 10, the scale is (19 -
    // 2) / 22, about 0.77.
    if (captionHalf + numberHalf > 0)
        scale = std::min(scale, (captionY - numberY - kTextGap * D) / (captionHalf + numberHalf));
    if (captionHalf > 0) scale = std::min(scale, (0.985f * D - captionY) / captionHalf);
    // The floor keeps the scale positive even when the positions leave no room at all.
    return std::max(scale, 0.05f);
}

// Centres a label's glyphs on `centre` at `scale`, shrunk further when they are wider than `box` allows.
void placeGlyphs(platform::Label* label, const platform::Vec2& centre, const platform::Rect& box, float scale) {
    using namespace platform;
    if (!label) return;
    // The position is set before the size checks, so a label with nothing to draw still ends up in
    // its place.
    label->setPosition(centre);
    const Rect glyphs = label->getGlyphBounds();
    const Size cs = label->getContentSize();
    if (glyphs.size.width <= 0 || cs.width <= 0 || cs.height <= 0) return;
    // The anchor is a share of the content size. Glyphs from 10 to 50 in a box 100 wide give 0.3,
    // so their middle lands on the centre and stays there under any scale.
    label->setAnchorPoint(Vec2((glyphs.getMinX() + 0.5f * glyphs.size.width) / cs.width,
                               (glyphs.getMinY() + 0.5f * glyphs.size.height) / cs.height));
    // Centred text can use twice the distance to the nearer side. In a box from 0 to 100 with the
    // centre at 60 that is 80, so glyphs 100 wide at scale 1 are reduced to 0.8.
    const float room = 2.f * std::min(centre.x - box.getMinX(), box.getMaxX() - centre.x);
    if (room > 0 && scale * glyphs.size.width > room) scale = room / glyphs.size.width;
    label->setScale(scale);
}

} // namespace

Dashboard* Dashboard::create() {
    auto* d = new Dashboard();
    if (!d->init()) {
        d->release();
        return nullptr;
    }
    // The caller gets an autoreleased object and has to add it to a parent or retain it to keep
    // it.
    d->autorelease();
    return d;
}

bool Dashboard::init() { return Node::init(); }

void Dashboard::DrawDashboard(int moves, int targetScore, const std::vector<int>& starThresholds) {
    using namespace platform;
    // Short lists are filled up to three rising values, which the bar and the stars count on: an
    // empty list becomes 1, 2, 3 and a list holding just 500 becomes 500, 501, 502.
    thresholds_ = starThresholds;
    while (thresholds_.size() < 3) thresholds_.push_back(thresholds_.empty() ? 1 : thresholds_.back() + 1);

    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width;
    // The layout's unit of height, tied to the screen's width. getPearlHolderPosition repeats the
    // factor 0.26 and must stay in step with it.
    const float D = 0.26f * W;
    const BoardGeometry geometry = BoardGeometry::fromVisibleSize(vs.width, vs.height);
    // Children are placed from the panel's lower left corner, so their coordinates do not depend
    // on the board's height.
    setPosition(0, geometry.restrictedHeight);

    float S = 1;
    if (auto* bg = Sprite::createWithSpriteFrameName("dashboard.png")) {
        bg->setAnchorPoint({0.5f, 0});
        bg->setPosition(0.5f * W, 0);
        scaleToWidth(bg, W);
        // The target icon and the pearl holder reuse this scale to keep their size relative to the
        // background. It stays 1 when the background is missing.
        S = bg->getScale();
        addChild(bg, 4);
    }

    barLength_ = 0.355f * W;
    const Vec2 barOrigin(0.28f * W, 0.78f * D);
    // These sizes stand in when the frame picture is missing, so the bar and its background can
    // still be fitted.
    float frameW = barLength_, frameH = 0.06f * D;
    barFrame_ = Sprite::createWithSpriteFrameName("frame_clear.png");
    if (barFrame_) {
        barFrame_->setAnchorPoint({0.02f, 0.5f});
        barFrame_->setPosition(barOrigin);
        scaleToWidth(barFrame_, barLength_);
        frameW = barFrame_->getContentSize().width * barFrame_->getScaleX();
        frameH = barFrame_->getContentSize().height * barFrame_->getScaleY();
        // The bar is layered by depth: its background at 6, the growing bar at 7 and the frame at
        // 8 on top, all above the panel at 4 and the star holders at 5.
        addChild(barFrame_, 8);
    }
    if (auto* barBg = Sprite::createWithSpriteFrameName("ScoreBarBG.png")) {
        barBg->setAnchorPoint({0, 0.5f});
        barBg->setPosition(barOrigin);
        const Size cs = barBg->getContentSize();
        if (cs.width > 0 && cs.height > 0) barBg->setScale(0.94f * frameW / cs.width, 0.96f * frameH / cs.height);
        addChild(barBg, 6);
    }
    scoreBar_ = CappedBar::createWithSpriteFrameName("ScoreBar.png");
    if (scoreBar_) {
        scoreBar_->setAnchorPoint({0, 0.5f});
        scoreBar_->setPosition(barOrigin);
        const Size cs = scoreBar_->getContentSize();
        // The bar starts almost empty, and its height is settled here for good: later updates
        // change the horizontal scale alone.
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
    // The label was created blank, so its first text comes from the same method as later ones and
    // has the same form.
    UpdateNumberOfTouches(moves);

    // The captions and numbers are centred on their glyphs (script fonts draw far from their line
    // boxes) and shrink together until caption and number clear each other inside their plate.
    const float margin = 0.012f * W;
    const Rect targetPlate(0.041f * W + margin, 0, 0.218f * W - 2 * margin, D);
    // Kept in a member because the score label is fitted again at each counter step. With W = 1000
    // the box runs from 753 to 955; the label's centre at 880 is 75 from the right side, so its
    // glyphs may be 150 wide.
    scoreBox_ = Rect(0.741f * W + margin, 0, 0.226f * W - 2 * margin, D);
    const std::string widestNumber = "999900";

    const std::string scoreCaption = "Score:";
    const int captionChars = std::max(1, gametext::countUtf8Characters(scoreCaption));
    const Vec2 scoreCaptionPos(0.88f * W, 0.82f * D), scorePos(0.88f * W, 0.63f * D);
    // The font shrinks as the caption gets longer, with seven characters as the base. The six of
    // "Score:" give 0.25 * 7 / 6, about 0.29 of D. The lower limit of 1 on the count prevents a
    // division by zero.
    Label* scoreCaptionLabel = Label::createWithTTF(scoreCaption, "fonts/Playball.ttf", 0.25f * D * 7.f / float(captionChars));
    if (scoreCaptionLabel) {
        scoreCaptionLabel->setTextColor(Color4B(255, 255, 255, 255));
        scoreCaptionLabel->enableOutline(Color4B(0, 0, 0, 255), 3);
        addChild(scoreCaptionLabel, 10);
    }
    scoreLabel_ = Label::createWithTTF(std::to_string(displayedScore_), "fonts/pacifico.ttf", 0.25f * D);
    if (scoreLabel_) {
        scoreLabel_->setTextColor(kDarkText);
        addChild(scoreLabel_, 6);
    }
    // The caption and the number share one scale, and it is stored so that later scores are drawn
    // at the same height.
    scoreTextScale_ = sharedTextScale(scoreCaptionLabel, scoreCaptionPos.y, scoreLabel_, scorePos.y, widestNumber, D);
    placeGlyphs(scoreCaptionLabel, scoreCaptionPos, scoreBox_, scoreTextScale_);
    placeGlyphs(scoreLabel_, scorePos, scoreBox_, scoreTextScale_);

    const Vec2 targetPos(0.15f * W, 0.7f * D);
    if (auto* icon = Sprite::createWithSpriteFrameName("Target.png")) {
        icon->setPosition(targetPos);
        icon->setScale(S);
        addChild(icon, 5);
    }
    const Vec2 targetCaptionPos(0.15f * W, 0.82f * D), targetScorePos = targetPos - Vec2(0, 0.07f * D);
    Label* targetCaption = Label::createWithTTF("Target:", "fonts/Playball.ttf", 0.25f * D);
    if (targetCaption) {
        targetCaption->setTextColor(Color4B(255, 255, 255, 255));
        targetCaption->enableOutline(Color4B(0, 0, 0, 255), 3);
        addChild(targetCaption, 10);
    }
    Label* target = Label::createWithTTF(std::to_string(targetScore), "fonts/pacifico.ttf", 0.3f * D);
    if (target) {
        target->setTextColor(kDarkText);
        addChild(target, 6, kTargetScoreTag);
    }
    const float targetScale = sharedTextScale(targetCaption, targetCaptionPos.y, target, targetScorePos.y, widestNumber, D);
    placeGlyphs(targetCaption, targetCaptionPos, targetPlate, targetScale);
    placeGlyphs(target, targetScorePos, targetPlate, targetScale);

    LevelsRepository* levels = LevelsRepository::getInstance();
    const int condition = levels->getLevelEndCondition();
    // The second option is the pearl goal, or 0 when the list is shorter. Under other conditions
    // no child gets the pearl tags, and updatePearlCounter and getPearlCounterText rely on that to
    // do nothing or return an empty text.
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
            // The outline is cut to a whole number, so a small font would lose it: a size of 15
            // gives 0.75, which the minimum raises to 1.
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

// Each range between thresholds maps linearly onto its stretch of the bar. With thresholds 1000,
// 2000 and 3000 and a length of 100, a score of 500 gives 27, 1500 gives 54 + 11 = 65, 2500 gives
// 76 + 9.5 = 85.5, and 3000 or more stays at 95.
float Dashboard::barLengthForScore(int score) const {
    const float L = barLength_;
    const int t0 = thresholds_.size() > 0 ? thresholds_[0] : 1;
    const int t1 = thresholds_.size() > 1 ? thresholds_[1] : t0 + 1;
    const int t2 = thresholds_.size() > 2 ? thresholds_[2] : t1 + 1;
    // How far along a threshold range the score lies, guarding empty ranges.
    auto part = [](int value, int from, int to) { return to > from ? float(value - from) / float(to - from) : 1.f; };
    float b;
    if (score < t0)
        b = t0 > 0 ? 0.54f * L * float(score) / float(t0) : 0.f;
    else if (score < t1)
        b = 0.54f * L + 0.22f * L * part(score, t0, t1);
    else if (score < t2)
        b = 0.76f * L + 0.19f * L * part(score, t1, t2);
    else
        b = 0.95f * L;
    return std::min(b, 0.95f * L);
}

// The result is the position of the last threshold reached, not a count of those passed, so a
// later threshold that is met counts even if an earlier one is not.
int Dashboard::starsForScore(int score) const {
    int stars = 0;
    for (std::size_t i = 0; i < thresholds_.size() && i < 3; ++i)
        if (score >= thresholds_[i]) stars = int(i) + 1;
    return stars;
}

void Dashboard::UpdateScore(int points, float delay) {
    // The real score changes before the delay and the animation, so getCurrentScore can be ahead
    // of the label. The cap matches the widest number the label was fitted for.
    currentScore_ = std::min(currentScore_ + points, kMaxScore);
    schedule([this](float dt) { ScoreLabelCounter(dt); }, 0.1f, 1000, delay, "ScoreLabelCounter");
}

void Dashboard::showDisplayedScore() {
    using namespace platform;
    if (scoreLabel_) {
        scoreLabel_->setString(std::to_string(displayedScore_));
        // New digits change the glyphs' bounds, so the anchor and the width limit are worked out
        // again around the same point. Passing the stored scale, not the label's present one,
        // keeps an earlier shrink from adding up.
        placeGlyphs(scoreLabel_, scoreLabel_->getPosition(), scoreBox_, scoreTextScale_);
    }
    // The bar reaches a holder in the same frame as the label reaches that star's score and the star
    // goes in; it never shrinks.
    const float b = barLengthForScore(displayedScore_);
    if (scoreBar_ && b > drawnBarLength()) {
        const float texW = scoreBar_->getContentSize().width;
        if (texW > 0) scoreBar_->setScaleX(b / texW);
    }
    // Stars go in one after another, never skipping one.
    const int due = starsForScore(displayedScore_);
    // One step of the counter can pass several thresholds, in which case the missing stars are
    // added in order. starsShown_ never goes down, so no star is put in twice.
    while (starsShown_ < due) {
        AddStar(starsShown_);
        ++starsShown_;
    }
}

void Dashboard::ScoreLabelCounter(float) {
    using namespace platform;
    if (displayedScore_ < currentScore_) {
        // Each tick closes 51% of the gap, rounded: from 0 to 100 the label shows 51, 76, 88, 94,
        // 97, 99, 100. The share must not fall below one half, because a last gap of 1 would then
        // round to 0 and the counter would never arrive.
        displayedScore_ += int(std::lround(double(currentScore_ - displayedScore_) * 0.51));
        if (displayedScore_ > currentScore_) displayedScore_ = currentScore_;
        showDisplayedScore();
        if (scoreLabel_) {
            Random& r = Random::cosmetic();
            const Size cs = scoreLabel_->getContentSize();
            const float dx = float(r.next() % 100 - 50) / 100.f * cs.width;
            const float dy = float(r.next() % 100 - 50) / 100.f * cs.height;
            ScoreLabelParticleEffect(scoreLabel_->getPosition() + Vec2(dx, dy));
        }
    } else {
        // The timer ends on the tick after the label has caught up. A displayed score above the
        // real one also ends it, so the label does not count down.
        unschedule("ScoreLabelCounter");
    }
}

void Dashboard::ScoreLabelParticleEffect(const platform::Vec2& point) { sparkle(this, point, 20, 0.1f, 0.3f, 0.2f); }

void Dashboard::PearlLabelParticleEffect(const platform::Vec2& point) { sparkle(this, point, 50, 0.5f, 0.4f, 0.3f); }

void Dashboard::AddStar(int starIndex) {
    using namespace platform;
    // The holder is missing if its picture could not be loaded. The star then keeps its natural
    // size and default position.
    Node* holder = getChildByTag(kStarHolderTag + starIndex);
    auto* star = Sprite::createWithSpriteFrameName("star_" + std::to_string(starIndex + 1) + ".png");
    if (star) {
        if (holder) {
            star->setPosition(holder->getPosition());
            const float hw = holder->getContentSize().width * holder->getScaleX();
            scaleToWidth(star, 0.85f * hw);
        }
        // The final scale has to be read before the action shrinks the star to 0.01, since the
        // bounce grows back to it.
        const float scale = star->getScale();
        addChild(star, 6);
        star->runAction(Sequence::create(ScaleTo::create(0.05f, 0.01f),
                                         EaseBounceOut::create(ScaleTo::create(0.8f, scale))));
    }
    // The sound and the burst do not depend on the star's picture, so they still mark the award
    // without it.
    SoundManager::getInstance()->playSoundEffect("Sounds/StarGame.wav", 0);

    auto* burst = ParticleSystem::create("ParticleEffects/LavaFlow.plist");
    if (!burst) return;
    Texture* texture =
        platform::TextureCache::getInstance()->addImage("ParticleEffects/particle_star_" + std::to_string(starIndex + 1) + ".png");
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
    // The setters from here on replace values loaded from the particle file, so editing those
    // values there has no effect.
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
    // Emission lasts 0.9 s and a particle at most 1 + 0.9 = 1.9 s, so the last one is gone by 2.8
    // s and the removal at 3 s cuts nothing off.
    burst->runAction(Sequence::create(DelayTime::create(3.f), RemoveSelf::create()));
}

void Dashboard::updatePearlCounter(int pearlsCollected) {
    using namespace platform;
    auto* counter = dynamic_cast<Label*>(getChildByTag(kPearlCounterTag));
    if (!counter) return;
    counter->setString(std::to_string(pearlsCollected) + "/" + std::to_string(pearlsToCollect_));
    // The factors 1.2 and 0.8333333 multiply to almost exactly 1, so the counter returns to the
    // scale it had before the bump.
    counter->runAction(EaseBounceInOut::create(
        Sequence::create(ScaleBy::create(0.5f, 1.2f), ScaleBy::create(0.2f, 0.8333333f))));
    PearlLabelParticleEffect(counter->getPosition());
}

std::string Dashboard::getPearlCounterText() const {
    auto* counter = dynamic_cast<platform::Label*>(getChildByTag(kPearlCounterTag));
    return counter ? counter->getString() : std::string();
}

platform::Vec2 Dashboard::getTouchCounterPosition() const {
    // Adding the dashboard's position turns the label's local position into the parent's
    // coordinates, which holds while the dashboard is neither scaled nor rotated. Without a label
    // the result is the dashboard's own position.
    return (movesLabel_ ? movesLabel_->getPosition() : platform::Vec2()) + getPosition();
}

platform::Vec2 Dashboard::getScoreCounterLabelPosition() const {
    return (scoreLabel_ ? scoreLabel_->getPosition() : platform::Vec2()) + getPosition();
}

// Computed from the screen alone, so it also works before DrawDashboard and on levels without a
// holder. A width of 1000 gives (710, 182). Callers that need the parent's coordinates must add
// the dashboard's position, which the two getters above already do.
platform::Vec2 Dashboard::getPearlHolderPosition() const {
    const float W = platform::Director::getInstance()->getVisibleSize().width;
    return {0.71f * W, 0.7f * 0.26f * W};
}
