/*
 * Builds the scrolling, zoomable level map out of square stages stacked upwards, and plays the
 * celebration after a won level. init fixes the highest reached level, its stage and the stage
 * width first, because the build steps take their positions and their open or locked look from
 * these three. The pieces hang in one clipped content node inside a Zoomable, so map coordinates
 * stay the same while the camera moves. Touches go to both the Zoomable and the level buttons, and
 * a completed tap ends in the play window. Celebration effects are laid over a map that is already
 * built in its unlocked state.
 */
#include "map/LayerMapWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GameManager.h"
#include "app/Player.h"
#include "bridges/SocialManager.h"
#include "bridges/SoundManager.h"
#include "map/LayerMapButtons.h"
#include "map/LayerPlayWindow.h"
#include "map/MapWaves.h"
#include "map/Zoomable.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

#include "menus/LayerAskToConnect.h"
#include "menus/LayerAskToRate.h"
#include "menus/LayerNoMoreLevel.h"

using namespace platform;

namespace {

// Level spots as fractions of the stage width; the whole part of y is the stage.
constexpr float kLevelSpots[LayerMapWorld::kLevelCount][2] = {
    {0.117f, 0.425f}, {0.34f, 0.52f}, {0.52f, 0.61f}, {0.72f, 0.52f}, {0.88f, 0.81f}, {0.62f, 0.72f},
    {0.42f, 0.8f},    {0.22f, 0.72f}, // stage 0
    {0.12f, 1.24f},   {0.31f, 1.15f}, {0.51f, 1.24f}, {0.71f, 1.15f}, {0.89f, 1.4f},  {0.71f, 1.33f},
    {0.71f, 1.54f},   {0.89f, 1.62f}, {0.81f, 1.85f}, {0.62f, 1.76f}, {0.43f, 1.85f}, {0.24f, 1.76f}, // stage 1
    {0.12f, 2.15f},   {0.31f, 2.24f}, {0.5f, 2.15f},  {0.69f, 2.22f}, {0.88f, 2.15f}, {0.79f, 2.4f},
    {0.6f, 2.31f},    {0.41f, 2.4f},  {0.22f, 2.31f}, {0.12f, 2.85f}, {0.31f, 2.76f}, {0.5f, 2.85f},
    {0.69f, 2.76f},   {0.88f, 2.85f}, // stage 2
    {0.88f, 3.24f},   {0.69f, 3.15f}, {0.5f, 3.24f},  {0.31f, 3.15f}, {0.12f, 3.24f}, {0.15f, 3.6f},
    {0.33f, 3.68f},   {0.51f, 3.6f},  {0.69f, 3.51f}, {0.87f, 3.6f},  {0.88f, 3.8f},  {0.7f, 3.87f},
    {0.52f, 3.8f},    {0.34f, 3.87f}, {0.16f, 3.8f}, // stage 3
    {0.16f, 4.16f},   {0.34f, 4.25f}, {0.52f, 4.16f}, {0.7f, 4.25f},  {0.88f, 4.16f}, {0.8f, 4.45f},
    {0.61f, 4.36f},   {0.42f, 4.45f}, {0.23f, 4.54f}, {0.13f, 4.75f}, {0.32f, 4.84f}, {0.51f, 4.75f},
    {0.7f, 4.84f},    {0.89f, 4.75f}, // stage 4
    {0.86f, 5.16f},   {0.69f, 5.25f}, {0.67f, 5.45f}, {0.86f, 5.36f}, {0.83f, 5.65f}, {0.64f, 5.56f},
    {0.45f, 5.65f}, // stage 5
};

// This fill shows wherever no opaque stage picture lies over it, mainly above the open stages;
// draw leaves out the rest.
const Color4B kMapBackground{179, 99, 46, 255};
// Height of the players' pictures on the map, in points.
constexpr float kPictureHeight = 40;
// Scale of the level bubbles and of the stars beneath them.
constexpr float kLevelScale = 0.7f;
// This is also the size at which a popping star comes to rest in popUpStars, so new and old stars
// match.
constexpr float kStarScale = 0.14f;

// Tint of a coloured rope by the stage of the level it starts from.
Color3B ropeTint(int level) {
    // The limits are the last levels of stages 0 to 3 in kLevelSpots, so they must move together
    // with that table. Levels from 49 on, in stages 4 and 5, share the last tint.
    if (level <= 7) return {255, 255, 255};
    if (level <= 19) return {255, 130, 190};
    if (level <= 33) return {1, 255, 255};
    if (level <= 48) return {255, 255, 50};
    return {50, 255, 255};
}

// Index of the reference value nearest to v.
int nearestVariant(float v, const float (&refs)[3]) {
    // The comparison is strict, so a tie keeps the lower index: a length of 200 lies 25 from both
    // 175 and 225 and gives variant 0.
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v - refs[i]) < std::fabs(v - refs[best])) best = i;
    return best;
}

// An action eased with sine in-out.
ActionInterval* sineInOut(ActionInterval* a) { return EaseSineInOut::create(a); }

} // namespace

// ---------------------------------------------------------------- geometry

Vec2 LayerMapWorld::levelFraction(int level) {
    // Levels outside the table are pulled to its first or last spot, so callers may pass any
    // number without reading past the array.
    level = std::clamp(level, 0, kLevelCount - 1);
    return {kLevelSpots[level][0], kLevelSpots[level][1]};
}

// Cutting off the fraction of y gives the stage: level 7 has y 0.72 and is in stage 0, level 8 has
// y 1.24 and is in stage 1. The table therefore has to keep each spot's whole part in step with
// the square it is drawn in.
int LayerMapWorld::stageOfLevel(int level) { return std::clamp(int(levelFraction(level).y), 0, kStageCount - 1); }

// Both fractions are scaled by the stage width because stages are square. With a width of 1000,
// level 8 lies at (120, 1240), inside the square from y 1000 to 2000. The result is in content_
// coordinates, not screen coordinates, and needs stageWidth_ to be set.
Vec2 LayerMapWorld::getLevelPosition(int level) const { return levelFraction(level) * stageWidth_; }

Node* LayerMapWorld::getMapContent() const { return content_; }

Node* LayerMapWorld::getStageGate(int stage) const {
    // The range is tested before the cast to an unsigned index, so a negative stage yields null
    // instead of a huge index.
    return stage >= 0 && stage < kStageCount ? gates_[std::size_t(stage)] : nullptr;
}

Sprite* LayerMapWorld::frameSprite(const std::string& name) {
    // A frame of a loaded sheet wins over a file of the same name; the file is the fallback when
    // no sheet holds the name.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}

// ---------------------------------------------------------------- building

LayerMapWorld* LayerMapWorld::create() {
    auto* layer = new LayerMapWorld();
    if (!layer->init()) {
        // A failed init gives up the reference that new created, so the caller gets null and has
        // nothing to free.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Defined here, where GameButtonGroup is a complete type, as deleting it through a unique_ptr
// requires.
LayerMapWorld::~LayerMapWorld() = default;

bool LayerMapWorld::init() {
    GameManager* gm = GameManager::getInstance();
    const Size vs = gm->getVisibleSize();
    if (!LayerColor::init(kMapBackground, vs.width, vs.height)) return false;
    const Player* me = gm->getMainUser();
    // Without a main user the map opens at level 0. The clamp keeps maxLevel_ a valid table index
    // even when the stored progress runs past the last level.
    maxLevel_ = std::clamp(me ? me->getMaxLevelReached() : 0, 0, kLevelCount - 1);
    activeStage_ = stageOfLevel(maxLevel_);

    // Only the open stages' sheets are loaded; the digits of the level numbers live in the game sheet.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    // Sheets are numbered from 1 and stages from 0, so active stage 2 loads sheets 01, 02 and 03.
    for (int k = 1; k <= activeStage_ + 1; ++k) {
        char plist[64];
        std::snprintf(plist, sizeof plist, "SpriteSheets/MapStage%02d.plist", k);
        frames->addSpriteFramesWithFile(plist);
    }
    // The floor picture serves twice: its absence shows that the sheets failed to load, and its
    // untrimmed width becomes the unit for the whole map.
    SpriteFrame* floor = frames->getSpriteFrameByName("ocean_floor.png");
    if (!floor) {
        log::print("__ LayerMapWorld: the map sheets did not load");
        return false;
    }
    stageWidth_ = floor->getOriginalSize().width;
    const float W = stageWidth_;

    // The stencil limits drawing to the stage column, which cuts off whatever reaches past the
    // sides, such as gates that have been pushed open.
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(W, kStageCount * W), Color4F(1, 1, 1, 1));
    content_ = ClippingNode::create(stencil);
    content_->setAnchorPoint({0, 0});
    content_->setContentSize(Size(W, kStageCount * W));

    // The group has to exist before buildLevelButtons adds to it. This layer keeps ownership; the
    // Zoomable is later given only a plain pointer.
    levelButtons_ = std::make_unique<GameButtonGroup>();
    buildStages();
    buildRopes();
    buildLevelButtons();
    buildMarkerAndGlow();
    buildFriends();

    // At this scale one stage is exactly as wide as the view, so zooming out shows no gap at the
    // sides. With a view of 320 and a stage width of 640 the scale runs from 0.5 to 1.0 and starts
    // at 0.95.
    const float minScale = vs.width / W;
    zoomable_ = Zoomable::create(Size(W, kStageCount * W), Size(vs.width * 0.05f, vs.width * 0.05f), vs, minScale,
                                 2 * minScale);
    if (!zoomable_) return false;
    zoomable_->addChild(content_);
    zoomable_->setScale(1.9f * minScale);
    zoomable_->setPosition(0, 0);
    zoomable_->setButtons(levelButtons_.get());
    addChild(zoomable_);

    buildBorders();
    buildDecorations();

    auto* listener = EventListenerTouchOneByOne::create();
    // Touches are not swallowed, so this layer taking a touch does not keep it from listeners that
    // come after it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void LayerMapWorld::buildStages() {
    const float W = stageWidth_;
    for (int s = 0; s < kStageCount; ++s) {
        const bool open = s <= activeStage_;
        if (open) {
            // The bottom stage is the sea floor; the others have their own water.
            char name[32];
            // Picture names count from 1, so stage 1 uses stage02_bg.png; the name built for stage
            // 0 is passed over in favour of the sea floor.
            std::snprintf(name, sizeof name, "stage%02d_bg.png", s + 1);
            if (Sprite* bg = frameSprite(s == 0 ? "ocean_floor.png" : name)) {
                bg->setAnchorPoint({0, 0});
                bg->setPosition(0, s * W);
                bg->setScale(W / bg->getContentSize().width);
                // The stage picture is opaque: copied, not blended.
                bg->setBlendMode(BlendMode::None);
                content_->addChild(bg, kStageBackgroundZ);
            }
        }
        // The wave sprites are 2.2 stage widths across and turn, so they reach far outside their
        // stage. The square clip keeps coloured waves of an open stage from spilling onto a locked
        // neighbour, and the other way round.
        DrawNode* square = DrawNode::create();
        square->drawSolidRect(Vec2(0, 0), Vec2(W, W), Color4F(1, 1, 1, 1));
        ClippingNode* clip = ClippingNode::create(square);
        clip->setAnchorPoint({0, 0});
        clip->setContentSize(Size(W, W));
        clip->setPosition(0, s * W);
        content_->addChild(clip, kWavesZ);
        const char* wavePicture = open ? "maps/newmap/waves.png" : "maps/newmap/waves_bw.png";
        struct Wave {
            Vec2 at;
            float degrees;
            float seconds;
            uint8_t opacity;
        };
        // The two layers turn against each other at different speeds, 48 s and 32 s for a full
        // turn (eight steps of 45 degrees each), so their pattern keeps shifting. The second is
        // half transparent to let the first show through.
        const Wave waves[] = {{{0.2f * W, 0.2f * W}, -45, 6, 255}, {{0.8f * W, 0.8f * W}, 45, 4, 127}};
        MapWaves* stageWaves = MapWaves::create();
        stageWaves->setContentSize(Size(W, W));
        clip->addChild(stageWaves);
        for (const Wave& w : waves) {
            Sprite* wave = stageWaves->addWave(wavePicture, w.at);
            if (!wave) continue;
            wave->setScale(2.2f * W / wave->getContentSize().width);
            wave->setOpacity(w.opacity);
            wave->runAction(RepeatForever::create(RotateBy::create(w.seconds, w.degrees)));
        }
        // Dividers lie between stages, so the top stage gets none. The colour follows the stage
        // below the line.
        if (s < kStageCount - 1) {
            if (Sprite* divider = Sprite::create(open ? "maps/newmap/divider2.png" : "maps/newmap/divider2_bw.png")) {
                divider->setAnchorPoint({0, 0.5f});
                divider->setPosition(0, (s + 1) * W);
                divider->setScaleX(W / divider->getContentSize().width);
                content_->addChild(divider, kDividerZ);
            }
        }
    }
}

Sprite* LayerMapWorld::addRopes(int level, bool coloured, int z) {
    // A rope runs from a level to the next one, so the last level has none. Callers that loop over
    // levels rely on the null here.
    if (level < 0 || level >= kLevelCount - 1) return nullptr;
    const Vec2 from = getLevelPosition(level);
    const Vec2 to = getLevelPosition(level + 1);
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const std::string prefix = std::string("maps/newmap/") + (coloured ? "" : "bw_");
    Sprite* rope = nullptr;
    // Squares compare the distances without regard to sign. Level 7 to 8 goes 0.1 left and 0.52 up
    // and takes a curve; level 0 to 1 goes 0.223 right and 0.095 up and takes a sideways rope.
    if (dy * dy > dx * dx) {
        // A hanging curve between two levels above each other, turned along the line between them.
        static const float kLengths[3] = {175, 225, 450};
        // These are the heights, as fractions of each picture, at which the drawn rope begins and
        // ends. They belong to the individual pictures, so a changed picture needs new values at
        // the same index.
        static const float kLow[3] = {0.086f, 0.06f, 0.03f};
        static const float kHigh[3] = {0.925f, 0.95f, 0.97f};
        const float length = std::sqrt(dx * dx + dy * dy);
        const int v = nearestVariant(length, kLengths);
        rope = Sprite::create(prefix + "crv" + std::to_string(v + 1) + ".png");
        if (!rope) return nullptr;
        // Alternate curves bow the other way: turned round, they hang from their other end.
        const bool turned = level == 0 || getLevelPosition(level - 1).x >= from.x;
        // With dx first, atan2 measures from straight up, positive to the right, which is the
        // clockwise angle the rotation takes. Level 7 to 8 gives about -11 degrees; level 6 lies
        // further right, so the curve is turned and ends at about 169.
        const float degrees = std::atan2(dx, dy) * 180.f / float(M_PI) + (turned ? 180.f : 0.f);
        // The anchor is the rope's drawn end, not the picture's edge, so that end sits on the
        // level and rotation swings the rope about it. A turned curve starts from its high end.
        rope->setAnchorPoint({0.5f, turned ? kHigh[v] : kLow[v]});
        rope->setRotation(degrees);
        // Only the part between the two fractions has to span the distance. For the first curve
        // that is 0.839 of the height: a picture 200 high has 167.8 of rope, so a length of 175
        // needs a scale of about 1.04.
        rope->setScaleY(length / ((kHigh[v] - kLow[v]) * rope->getContentSize().height));
    } else {
        // A rope climbing sideways from one level to the next.
        static const float kRises[3] = {100, 130, 140};
        static const float kLow[3] = {0.133f, 0.094f, 0.082f};
        static const float kHigh[3] = {0.855f, 0.91f, 0.92f};
        const int v = nearestVariant(std::fabs(dy), kRises);
        rope = Sprite::create(prefix + "asc" + std::to_string(v + 1) + ".png");
        if (!rope) return nullptr;
        // The pictures rise from left to right, so a rope that falls to the right or rises to the
        // left is mirrored. Level 2 to 3 goes right and down: flipped, anchored at the left edge,
        // and with the first variant at height 1 - 0.133 = 0.867.
        const bool flipped = dx * dy <= 0;
        const bool rightwards = dx > 0;
        rope->setFlippedY(flipped);
        // The anchor is the rope's end at this level: left or right by the direction, at the end
        // fraction that the flip brings to that side.
        float anchorY;
        if (rightwards) anchorY = flipped ? 1 - kLow[v] : kLow[v];
        else anchorY = flipped ? 1 - kHigh[v] : kHigh[v];
        rope->setAnchorPoint({rightwards ? 0.f : 1.f, anchorY});
        const Size size = rope->getContentSize();
        rope->setScaleX(std::fabs(dx) / size.width);
        // Two levels at the same height would scale the rope to nothing; one point is the least
        // height it keeps.
        const float span = std::max(std::fabs(dy), 1.f);
        rope->setScaleY(span / ((kHigh[v] - kLow[v]) * size.height));
    }
    rope->setPosition(from);
    // Only coloured ropes are tinted; the grey pictures keep their own look.
    if (coloured) rope->setColor(ropeTint(level));
    content_->addChild(rope, z);
    return rope;
}

void LayerMapWorld::buildRopes() {
    // The level at the far end decides the colour. With stage 1 active, the rope from 7 to 8 is
    // coloured, while the one from 19 to 20 is grey because level 20 belongs to stage 2.
    for (int k = 0; k < kLevelCount - 1; ++k) addRopes(k, stageOfLevel(k + 1) <= activeStage_, kRopeZ);
}

void LayerMapWorld::buildLevelButtons() {
    for (int k = 0; k < kLevelCount; ++k) {
        const Vec2 at = getLevelPosition(k);
        Node* node = nullptr;
        if (k <= maxLevel_) {
            // The zero-based level is the button's id, which is what onTouchEnded gets back from
            // the group and passes to openLevel. The number drawn on the bubble is one higher.
            GameButton* button = GameButton::create("maps/newmap/bubble.png", k);
            if (!button) continue;
            if (Node* number = GameManager::getNumberSprite(k + 1, 2, 0.1f)) {
                number->setScale(0.7f);
                const Size size = button->getContentSize();
                number->setPosition(size.width / 2, size.height / 2);
                // The number hangs on the button's sprite rather than on the map, so it moves and
                // scales together with the bubble.
                button->getSprite()->addChild(number, 5);
            }
            button->setScalePersistent(kLevelScale);
            levelButtons_->addButton(button);
            node = button;
        } else {
            // A locked level in an open stage gets a different picture from one in a closed stage.
            // Neither is a button, so locked levels do not react to taps.
            const bool openStage = stageOfLevel(k) <= activeStage_;
            Sprite* locked = Sprite::create(openStage ? "maps/newmap/bubble_bw.png" : "maps/newmap/bubble_b.png");
            if (!locked) continue;
            locked->setScale(kLevelScale);
            node = locked;
        }
        node->setPosition(at);
        content_->addChild(node, kLevelZ, k);
        levelNodes_[std::size_t(k)] = node;
    }
    levelButtons_->reset();
}

Sprite* LayerMapWorld::createPlayerPicture(const Player& player, float height, const Vec2& anchor) const {
    Sprite* picture = SocialManager::getInstance()->createSpriteForID(player.getID());
    if (!picture) return nullptr;
    const Size size = picture->getContentSize();
    // A picture without height cannot be scaled to the wanted height, since that would divide by
    // zero, so it is returned as it is, without anchor or frame.
    if (size.height <= 0) return picture;
    picture->setAnchorPoint(anchor);
    picture->setScale(height / size.height);
    if (Sprite* frame = Sprite::create("social/frame.png")) {
        frame->setPosition(size.width / 2, size.height / 2);
        // The frame is a child and inherits the picture's scale, so it is sized in the picture's
        // own units. A picture 100 high shown at 40 gets a frame of 125, which appears 50 high on
        // the map.
        frame->setScale(1.25f * size.height / frame->getContentSize().height);
        picture->addChild(frame, 1);
    }
    return picture;
}

void LayerMapWorld::buildMarkerAndGlow() {
    const Vec2 at = getLevelPosition(maxLevel_);
    if (Sprite* glow = Sprite::create("maps/newmap/lightbg.png")) {
        glow->setScale(0.4f);
        glow->setPosition(at);
        // Each pair is seconds and target scale. The last target equals the starting scale of 0.4,
        // so the 1.5 s pulse repeats without a jump.
        const float steps[][2] = {{0.1f, 0.32f}, {0.15f, 0.38f}, {0.1f, 0.312f}, {0.15f, 0.36f}, {0.5f, 0.24f}, {0.5f, 0.4f}};
        std::vector<FiniteTimeAction*> pulse;
        for (const auto& s : steps) pulse.push_back(sineInOut(ScaleTo::create(s[0], s[1])));
        glow->runAction(RepeatForever::create(Sequence::create(pulse)));
        content_->addChild(glow, kGlowZ);
        glow_ = glow;
    }
    if (const Player* me = GameManager::getInstance()->getMainUser()) {
        // An anchor above the picture's top hangs it below the level: at a height of 40 its top is
        // 36 points and its bottom 76 points beneath the spot, clear of the bubble.
        if (Sprite* marker = createPlayerPicture(*me, kPictureHeight, {0.5f, 1.9f})) {
            marker->setPosition(at);
            content_->addChild(marker, kMarkerZ);
            marker_ = marker;
        }
    }
}

void LayerMapWorld::buildFriends() {
    // The placeholder friends stand in until the social network delivers real friends.
    const std::vector<Player*> friends = GameManager::getInstance()->getSocialFriends();
    // Friends are gathered by level so that those on the same one can be fanned out together. A
    // friend whose level is outside the map matches no pass and is not shown.
    for (int k = 0; k < kLevelCount; ++k) {
        std::vector<const Player*> here;
        for (const Player* f : friends)
            if (f && f->getMaxLevelReached() == k) here.push_back(f);
        const int n = int(here.size());
        for (int i = 1; i <= n; ++i) {
            Sprite* picture = createPlayerPicture(*here[std::size_t(i - 1)], kPictureHeight, {0.5f, 0});
            if (!picture) continue;
            // Several friends spread evenly over about 90 degrees around straight up: two stand at
            // -45 and 45 degrees, three at -45, 0 and 45. A single friend is handled apart because
            // n - 1 would be zero.
            const float angle = n == 1 ? 0.f : (float(i) - float(n + 1) / 2) * 1.57f / float(n - 1);
            // The radius grows towards the sides, from 40 points straight up to about 43.5 at 45
            // degrees.
            const float r = (1 + (1 - std::cos(angle)) * 0.3f) * kPictureHeight;
            picture->setPosition(getLevelPosition(k) + Vec2(r * std::sin(angle), r * std::cos(angle)));
            content_->addChild(picture, kFriendZ + i);
        }
    }
}

Vec2 LayerMapWorld::gatePosition(int stage, bool open) const {
    const float W = stageWidth_;
    // Gates of stages 2 and 4 grow from the left edge, the others from the right.
    const bool fromLeft = stage == 2 || stage == 4;
    // An open gate is pushed a quarter stage width beyond its own edge, where the content clip
    // hides that part. With a width of 1000, the open gate of stage 2 is at (-250, 3000) and that
    // of stage 1 at (1250, 2000). The height is the upper edge of the stage.
    const float closedX = fromLeft ? 0.f : W;
    const float push = open ? W / 4 : 0.f;
    return {fromLeft ? closedX - push : closedX + push, (stage + 1) * W};
}

void LayerMapWorld::buildBorders() {
    const float W = stageWidth_;
    for (float x : {0.f, W}) {
        // The count and the step belong together: 72 times W / 12 is the height of six stages, and
        // the 12 used for a gate gives one stage width. A different number of stages needs a
        // different count here.
        Node* border = createSeaWeedBorder(72, W / 12);
        border->setPosition(x, 0);
        content_->addChild(border, kBorderZ);
    }
    for (int s = 0; s < kStageCount; ++s) {
        Node* gate = createSeaWeedBorder(12, W / 12);
        const bool fromLeft = s == 2 || s == 4;
        gate->setRotation(fromLeft ? 90.f : -90.f);
        // Gates below the active stage stand open and its own is closed. After a win that opened a
        // stage, the gate just passed is therefore already open here, and unlockStageDivider shuts
        // it again to show it moving.
        gate->setPosition(gatePosition(s, s < activeStage_));
        content_->addChild(gate, kGateZ);
        gates_[std::size_t(s)] = gate;
    }
}

void LayerMapWorld::buildDecorations() {
    const float W = stageWidth_;
    for (int s = 0; s < kStageCount; ++s) {
        Node* items = createMapItems(s, s <= activeStage_, Size(W, W));
        items->setPosition(0, s * W);
        content_->addChild(items, kItemsZ);
    }
    addClouds();
    if (ParticleSystem* bubbles = ParticleSystem::create("maps/newmap/bubble_map.plist")) {
        if (Texture* tex = GameManager::getInstance()->addImageToTextureCache("mainmenu/bubble.png"))
            bubbles->setTexture(tex);
        // The stream starts at the middle of the map's lower edge, and the loop below runs it
        // through 120 steps of 0.1 s, 12 s in all.
        bubbles->setPosition(W / 2, 0);
        // The stream is already rising when the map appears.
        for (int i = 0; i < 120; ++i) bubbles->update(0.1f);
        content_->addChild(bubbles, kItemsZ + 1);
    }
}

void LayerMapWorld::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) {
    if (!content_ || !zoomable_) {
        LayerColor::draw(renderer, transform, color);
        return;
    }
    // The open stages, from the bottom of the map up, hide the fill under their pictures (one point
    // in from their edges, where rounding may leave a sliver).
    const AffineTransform toWorld = content_->getNodeToWorldTransform();
    // The covered area is worked out from two opposite corners, which only describes an upright,
    // unmirrored rectangle. With any rotation, skew or flip the whole layer is filled instead.
    if (toWorld.b != 0 || toWorld.c != 0 || toWorld.a <= 0 || toWorld.d <= 0) {
        LayerColor::draw(renderer, transform, color);
        return;
    }
    // The covered area is measured in world coordinates, and so is the layer's rectangle, so the
    // two can be compared directly.
    const Vec2 low = toWorld.apply({0, 0});
    const Vec2 high = toWorld.apply({stageWidth_, float(activeStage_ + 1) * stageWidth_});
    const Rect layer = transform.applyRect(Rect(Vec2::ZERO, getContentSize()));
    const float cx0 = low.x + 1, cy0 = low.y + 1, cx1 = high.x - 1, cy1 = high.y - 1;
    std::vector<Rect> fills;
    // When the inset leaves no covered area, the full fill is needed.
    if (cx1 <= cx0 || cy1 <= cy0) {
        fills.push_back(layer);
    } else {
        const float lx0 = layer.getMinX(), ly0 = layer.getMinY(), lx1 = layer.getMaxX(), ly1 = layer.getMaxY();
        // Below and above the covered rectangle, then left and right of it between the two.
        if (cy0 > ly0) fills.emplace_back(lx0, ly0, lx1 - lx0, std::min(cy0, ly1) - ly0);
        if (cy1 < ly1) fills.emplace_back(lx0, std::max(cy1, ly0), lx1 - lx0, ly1 - std::max(cy1, ly0));
        // Limiting the side strips to the height between the lower and upper ones keeps the fills
        // from overlapping, which would blend a translucent colour twice. For a layer of 320 by
        // 480 and a covered area from x -99 to 501 and y -200 to 300, one rectangle remains: 320
        // by 180 at y 300.
        const float my0 = std::max(cy0, ly0), my1 = std::min(cy1, ly1);
        if (my1 > my0) {
            if (cx0 > lx0) fills.emplace_back(lx0, my0, std::min(cx0, lx1) - lx0, my1 - my0);
            if (cx1 < lx1) fills.emplace_back(std::max(cx1, lx0), my0, lx1 - std::max(cx1, lx0), my1 - my0);
        }
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (const Rect& r : fills) {
        // A covered area entirely outside the layer can give strips of zero or negative size,
        // which are dropped here.
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        Vertex v[4] = {{{r.getMinX(), r.getMinY()}, color},
                       {{r.getMaxX(), r.getMinY()}, color},
                       {{r.getMaxX(), r.getMaxY()}, color},
                       {{r.getMinX(), r.getMaxY()}, color}};
        renderer.drawTriangles(nullptr, v, 4, idx, 6, BlendMode::Alpha);
    }
}

// ---------------------------------------------------------------- camera and celebration

void LayerMapWorld::moveToLevel(int from, int to, float delay) {
    if (!zoomable_) return;
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const float s = zoomable_->getScaleX();
    const float W = stageWidth_;
    // These are the furthest left and down the map may be shifted while still filling the view.
    // With a view 320 wide and a map 608 wide, minX is -288: a level at 535 would need -375 to be
    // centred and stops at -288. The clamp needs both limits to be at most zero, so the map must
    // be no smaller than the view.
    const float minX = vs.width - W * s;
    const float minY = vs.height - kStageCount * W * s;
    auto viewOf = [&](int level) {
        const Vec2 p = getLevelPosition(level);
        // The level is centred as far as the map's edges allow.
        return Vec2(std::clamp(vs.width / 2 - p.x * s, minX, 0.f), std::clamp(vs.height / 2 - p.y * s, minY, 0.f));
    };
    // A negative from starts the travel at the map's lower left corner; a negative to is treated
    // as level 0.
    const Vec2 start = from < 0 ? Vec2(0, 0) : viewOf(from);
    const Vec2 target = viewOf(std::max(to, 0));
    // An earlier travel is ended first, or two moves would pull at the same position.
    zoomable_->stopAllActions();
    zoomable_->setPosition(start);
    // The zoom-out grows with distance but levels off, since atan stays below 1.57 and the dip
    // thus below 16 percent. A travel of one stage width gives 0.785, a dip of about 8 percent; no
    // distance gives none. The scale returns to s, for which the target was calculated.
    const float a = std::atan(start.distance(target) / W);
    auto* travel = Spawn::create(sineInOut(MoveTo::create(2, target)),
                                 Sequence::create(sineInOut(ScaleTo::create(1, s * (1 - 0.1f * a))),
                                                  sineInOut(ScaleTo::create(1, s))));
    zoomable_->runAction(Sequence::create(DelayTime::create(std::max(delay, 0.f)), travel));
}

int LayerMapWorld::starsOnLevel(int level) const {
    const Player* me = GameManager::getInstance()->getMainUser();
    if (!me) return 0;
    const int score = me->getScoreForLevel(level);
    int stars = 0;
    // The last threshold reached decides, so thresholds are expected to rise with n: with 100, 200
    // and 300, a score of 250 gives two stars. A score of zero earns none, even if a threshold is
    // zero.
    for (int n = 0; n < 3; ++n)
        if (score > 0 && score >= GameManager::getInstance()->getScoreForStars(level, n)) stars = n + 1;
    return stars;
}

void LayerMapWorld::popUpStars(int level, bool newLevelUnlocked) {
    struct StarPlace {
        const char* picture;
        Vec2 offset;
        int z;
    };
    const StarPlace places[3] = {{"maps/newmap/star_1.png", {0, -40}, 40},
                                 {"maps/newmap/star_2.png", {-20, -30}, 39},
                                 {"maps/newmap/star_3.png", {20, -30}, 39}};
    // Stars are added for the levels below the highest reached one, whatever level is passed in.
    // Earlier star sprites are not removed, so a second call on the same map would stack another
    // set.
    for (int i = 0; i < maxLevel_; ++i) {
        const int stars = starsOnLevel(i);
        for (int n = 0; n < stars; ++n) {
            Sprite* star = Sprite::create(places[n].picture);
            if (!star) continue;
            star->setPosition(getLevelPosition(i) + places[n].offset);
            star->setScale(kStarScale);
            content_->addChild(star, places[n].z);
            if (i == level) {
                // The stars of the level just won pop in one after another.
                star->setScale(0.001f);
                // The stars start at 1.0, 1.2 and 1.4 s, so a third one has settled by 1.75 s.
                star->runAction(Sequence::create(DelayTime::create(1.f + 0.2f * float(n)),
                                                 EaseBounceOut::create(ScaleTo::create(0.35f, kStarScale))));
            }
        }
    }
    // With no level to celebrate, for instance -1, the call has done its work once the stars are
    // drawn.
    if (level < 0 || level >= kLevelCount) return;

    // Set before the coins are started, so getCountryXYPosition already answers with this level
    // instead of the highest reached one.
    celebratedLevel_ = level;
    const Vec2 at = getLevelPosition(level);
    if (ParticleGalaxy* galaxy = ParticleGalaxy::createWithTotalParticles(700)) {
        galaxy->setPosition(at);
        galaxy->setAutoRemoveOnFinish(true);
        galaxy->setDuration(1.5f);
        content_->addChild(galaxy, kGateParticleZ + 1);
    }
    // After the last level there is no next one, so its effects fall on the level itself.
    const int next = std::min(level + 1, kLevelCount - 1);
    if (ParticleFlower* flower = ParticleFlower::create()) {
        flower->setPosition(getLevelPosition(next));
        flower->setAutoRemoveOnFinish(true);
        flower->setDuration(1.5f);
        content_->addChild(flower, kGateParticleZ + 1);
    }
    // Each new star flies into the coin box as one coin.
    if (mapButtons_) mapButtons_->showCoinAnimation(starsGained_, 1);
    // A win that unlocks nothing ends here with stars, particles and coins; the steps below act
    // out an unlocking.
    if (!newLevelUnlocked) return;

    const Player* me = GameManager::getInstance()->getMainUser();
    // This list and the one for connecting share no level, so one win brings up at most one of the
    // two windows.
    const bool rateLevel = level == 10 || level == 22 || level == 36 || level == 51 || level == 65;
    if (me && !me->hasRated && rateLevel && LayerAskToRate::pInstance) LayerAskToRate::pInstance->showTheWindow(kAskDelay);
    const bool connectLevel = level == 8 || level == 15 || level == 27 || level == 41 || level == 56 || level == 70;
    if (!GameManager::getInstance()->getIsGameSocial() && connectLevel && LayerAskToConnect::pInstance)
        LayerAskToConnect::pInstance->showTheWindow(kAskDelay);
    SoundManager::getInstance()->playSoundEffect("Sounds/LevelUp.wav", 3.f);

    const Vec2 nextAt = getLevelPosition(next);
    if (marker_) {
        marker_->stopAllActions();
        marker_->setPosition(at + Vec2(0, -40));
        // The marker was built at the newly reached level, so it is set back to just below the won
        // one. It waits 1 s and arrives at 3.3 s, while the covers are fading.
        marker_->runAction(Sequence::create(DelayTime::create(1.f), EaseSineOut::create(MoveTo::create(2.3f, nextAt))));
    }
    // Each call makes a new sequence because a running action belongs to one node and cannot be
    // shared among the covers. The last step removes the cover, so it leaves nothing behind.
    auto fadeAway = [] { return Sequence::create(DelayTime::create(3.f), FadeOut::create(1.f), RemoveSelf::create()); };
    // Bubbles and ropes were already built as unlocked, so locked pictures are laid over them and
    // fade away. At 0.8 they are larger than the 0.7 bubbles and hide them.
    if (stageOfLevel(next) == stageOfLevel(level)) {
        if (Sprite* cover = Sprite::create("maps/newmap/bubble_bw.png")) {
            cover->setScale(0.8f);
            cover->setPosition(nextAt);
            content_->addChild(cover, kCoverZ);
            cover->runAction(fadeAway());
        }
    } else {
        unlockStageDivider(stageOfLevel(level));
        const int opened = stageOfLevel(next);
        // A newly opened stage is covered as a whole, not just its first level. Winning level 7
        // moves gate 0 and puts locked bubbles over levels 8 to 19, with grey ropes over the
        // coloured ones leading on from them.
        for (int k = next; k < kLevelCount && stageOfLevel(k) == opened; ++k) {
            if (Sprite* cover = Sprite::create("maps/newmap/bubble_b.png")) {
                cover->setScale(0.8f);
                cover->setPosition(getLevelPosition(k));
                content_->addChild(cover, kCoverZ);
                cover->runAction(fadeAway());
            }
            if (Sprite* grey = addRopes(k, false, kGreyRopeZ)) grey->runAction(fadeAway());
        }
    }
    if (glow_) {
        // The glow stays invisible until 3 s, when the covers begin to fade. Its pulse changes
        // only the scale and runs on undisturbed.
        glow_->setOpacity(0);
        glow_->runAction(Sequence::create(DelayTime::create(3.f), FadeIn::create(1.f)));
    }
}

void LayerMapWorld::unlockStageDivider(int stage) {
    Node* gate = getStageGate(stage);
    if (!gate) return;
    gate->stopAllActions();
    // The gate is put back to its closed place before it slides open between 1.5 and 3 s, so the
    // way is free when the covers start to fade.
    gate->setPosition(gatePosition(stage, false));
    gate->runAction(Sequence::create(DelayTime::create(1.5f),
                                     EaseSineOut::create(MoveTo::create(1.5f, gatePosition(stage, true)))));
    SoundManager::getInstance()->playSoundEffect("Sounds/StageUp.wav", 1.5f);
    if (ParticleSystem* blub = ParticleSystem::create("maps/newmap/blurry_blub.plist")) {
        if (Texture* tex = GameManager::getInstance()->addImageToTextureCache("maps/newmap/blurry_blub.png"))
            blub->setTexture(tex);
        blub->setScale(0.4f * stageWidth_ / 500.f);
        blub->setPosition(stageWidth_ / 2, (stage + 1) * stageWidth_);
        blub->setAutoRemoveOnFinish(true);
        content_->addChild(blub, kGateParticleZ);
    }
}

Vec2 LayerMapWorld::getCountryXYPosition() const {
    // Before any celebration the highest reached level stands in. The conversion uses the map's
    // present position and scale, so the answer is valid for the moment of the call and changes
    // while the camera travels.
    const int level = celebratedLevel_ >= 0 ? celebratedLevel_ : maxLevel_;
    return content_ ? content_->convertToWorldSpace(getLevelPosition(level)) : Vec2();
}

void LayerMapWorld::resetSmoke() {
    for (ParticleSystem* smoke : smokes_) smoke->resetSystem();
}

// ---------------------------------------------------------------- touches

void LayerMapWorld::openLevel(int level) {
    // This test comes first because the map can show more levels than can be played. The window
    // for the end of the game needs no play window to be set.
    if (level > GameManager::kLastPlayableLevel) {
        if (LayerNoMoreLevel::pInstance) LayerNoMoreLevel::pInstance->showTheWindow(0);
        return;
    }
    if (!playWindow_) return;
    // The number is handed over before the window is shown, so it opens for the tapped level.
    playWindow_->setLevelNumber(level);
    playWindow_->showTheWindow(0);
}

bool LayerMapWorld::onTouchBegan(Touch* touch, Event* event) {
    const int id = touch->getId();
    // Touches 0 and 1 are the map's fingers. The last argument of handleTouch is the phase: 0 for
    // began, 1 for moved, 2 for ended.
    if (id == 0 || id == 1) {
        // A touch stops a camera travel where it is.
        zoomable_->stopAllActions();
        levelButtons_->handleTouch(touch, event, 0);
        zoomable_->handleTouch(touch, event, 0);
        return true;
    }
    // Other touches take the first free slot, marked by a negative id. When none is free the touch
    // is refused and its later moves do not arrive here.
    for (ExtraTouch& e : extra_) {
        if (e.id < 0) {
            e.id = id;
            e.last = touch->getLocation();
            return true;
        }
    }
    return false;
}

void LayerMapWorld::onTouchMoved(Touch* touch, Event* event) {
    const int id = touch->getId();
    if (id == 0 || id == 1) {
        zoomable_->handleTouch(touch, event, 1);
        levelButtons_->handleTouch(touch, event, 1);
        return;
    }
    // Two touches that are not fingers of the map (the desktop's wheel) zoom by their spread.
    ExtraTouch* moving = nullptr;
    // A touch without a partner only has its position recorded; zooming needs two.
    ExtraTouch* other = nullptr;
    for (ExtraTouch& e : extra_) {
        if (e.id == id) moving = &e;
        else if (e.id >= 0) other = &e;
    }
    if (!moving) return;
    const Vec2 now = touch->getLocation();
    if (other) {
        const float before = moving->last.distance(other->last);
        const float after = now.distance(other->last);
        // A spread of zero has no usable ratio. Going from 100 to 150 points apart zooms by 1.5
        // around the midpoint between the two touches.
        if (before > 0 && after > 0) {
            zoomable_->stopAllActions();
            zoomable_->zoomAround((now + other->last) * 0.5f, after / before);
        }
    }
    // The position is stored after every move, so each zoom step covers only the change since the
    // last one.
    moving->last = now;
}

void LayerMapWorld::onTouchEnded(Touch* touch, Event* event) {
    const int id = touch->getId();
    if (id == 0 || id == 1) {
        zoomable_->handleTouch(touch, event, 2);
        // The group answers with the id of the pressed button, which is the level, or a negative
        // number when the touch ended on none.
        const int level = levelButtons_->handleTouch(touch, event, 2);
        if (level >= 0) openLevel(level);
        return;
    }
    // Freeing the slot lets a later touch take it; a slot left occupied would also count as the
    // partner of the next touch.
    for (ExtraTouch& e : extra_)
        if (e.id == id) e.id = -1;
}

void LayerMapWorld::onTouchCancelled(Touch* touch, Event* event) {
    const int id = touch->getId();
    if (id == 0 || id == 1) {
        // The Zoomable is told that the touch ended so that its drag finishes, but the buttons
        // drop their press instead, so a cancelled touch opens no level.
        zoomable_->handleTouch(touch, event, 2);
        levelButtons_->cancelClicked();
        return;
    }
    for (ExtraTouch& e : extra_)
        if (e.id == id) e.id = -1;
}
