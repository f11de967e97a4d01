/*
 * Composes the animated sea scene behind the main menu. init seeds the random stream, makes sure
 * the sprite sheets are loaded, and then adds the layers with their looping actions, which run on
 * without further code. A timer keeps sending up creature bubbles, which remove themselves at the
 * end of their rise. Pictures that fail to load are skipped, so the scene can lack a piece and
 * still open.
 */
#include "menus/LayerMainMenuBackground.h"

#include <cmath>
#include <ctime>
#include <string>

#include "app/GameManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Random.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

namespace {

// Draw order of the pieces behind the decoration (the picture parts sit at z 0 and above).
constexpr int kZSea = -1000;
// The two drifting silhouettes use this depth as well.
constexpr int kZBalloon = -990;
constexpr int kZCreature = -850;
constexpr int kZBubbleParticles = -800;
// The highest of the background depths, so fish pass in front of the bubbles yet stay behind the
// rocks and the wreck.
constexpr int kZFish = -700;

// A sprite of a picture file, anchored and placed, scaled to a width (0 keeps its size).
Sprite* addPicture(Node* parent, const std::string& file, const Vec2& anchor, const Vec2& position, float width,
                   int z = 0) {
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(position);
    // One factor serves both axes, so the picture keeps its proportions. Callers must allow for a
    // null result.
    if (width > 0) s->setScale(width / s->getContentSize().width);
    parent->addChild(s, z);
    return s;
}

// The random draws in this file all use this stream. With a fixed seed, adding or reordering draws
// changes the look of everything drawn afterwards.
Random& looks() { return Random::cosmetic(); }

// The run's seed for the decoration, if it has one.
std::optional<unsigned long long>& decorationSeed() {
    static std::optional<unsigned long long> seed;
    return seed;
}

} // namespace

// Each step is eased on its own, so motion slows down at every turn. Relative moves in a list must
// add up to zero, or the node wanders a little further each round. The count is finite: a 10 s
// loop lasts 100000 s.
ActionInterval* loopActions(const std::vector<ActionInterval*>& actions) {
    std::vector<FiniteTimeAction*> eased;
    eased.reserve(actions.size());
    for (ActionInterval* a : actions) eased.push_back(EaseSineInOut::create(a));
    return Repeat::create(Sequence::create(eased), 10000);
}

void changeSpriteAnchorPoint(Node* node, const Vec2& anchor) {
    const Rect box = node->getBoundingBox();
    const Vec2 old = node->getAnchorPoint();
    node->setAnchorPoint(anchor);
    node->setPosition(node->getPosition() + Vec2((anchor.x - old.x) * box.size.width, (anchor.y - old.y) * box.size.height));
}

LayerMainMenuBackground* LayerMainMenuBackground::create() {
    auto* layer = new LayerMainMenuBackground();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Lays bubbles out in a grid whose steps a and b are measured in bubble widths. With values below
// 1 the bubbles overlap. A jitter of 0, 0.05 or 0.1 widths on each axis breaks up the regular
// rows.
Node* LayerMainMenuBackground::createBubbleSeries(int columns, int rows, float a, float b) {
    Node* node = Node::create();
    float w = 96;
    Vec2 last;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int k = 1 + int(looks().mod(4));
            Sprite* bubble = Sprite::create("mainmenu/bubbles/b" + std::to_string(k) + ".png");
            if (!bubble) continue;
            w = bubble->getContentSize().width;
            const float kx = float(looks().mod(3)), ky = float(looks().mod(3));
            last = Vec2((float(j) * a + kx / 20.f) * w, (float(i) * b + ky / 20.f) * w);
            bubble->setPosition(last);
            node->addChild(bubble, int(looks().mod(4)));
            // Each bubble circles the corners of a small square around its place.
            const float d = float(100 + looks().mod(50)) * 0.001f;
            const float h = 0.02f * w;
            const float dir = looks().mod(2) ? 1.f : -1.f;
            // The four moves cancel out, so a bubble is back at its place after each lap. The sign
            // of dir decides which way round it goes.
            std::vector<FiniteTimeAction*> corners = {
                MoveBy::create(d, Vec2(h, dir * h)), MoveBy::create(d, Vec2(-h, dir * h)),
                MoveBy::create(d, Vec2(-h, -dir * h)), MoveBy::create(d, Vec2(h, -dir * h))};
            // The wait is a part of one lap, so neighbours are out of step: with d = 0.12 and a
            // draw of 25 it is 4 * 0.12 * 25 / 50 = 0.24 s, half of the 0.48 s lap.
            const float wait = 4.f * d * float(looks().mod(50)) / 50.f;
            bubble->runAction(Sequence::create(DelayTime::create(wait), Repeat::create(Sequence::create(corners), 32000)));
        }
    }
    // The size is taken from the last bubble placed, the one in the top right corner, plus half
    // its width. init needs it to scale the block.
    node->setContentSize(Size(last.x + w / 2, last.y + w / 2));
    return node;
}

// Takes effect for backgrounds created afterwards, because init reads the seed. An empty value
// goes back to seeding by time.
void LayerMainMenuBackground::setDecorationSeed(std::optional<unsigned long long> seed) { decorationSeed() = seed; }

bool LayerMainMenuBackground::init() {
    if (!Layer::init()) return false;
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const float SW = vs.width, SH = vs.height;
    // The decoration's chance is seeded with the time, or with the run's seed when one is given.
    looks().seed(decorationSeed() ? uint64_t(*decorationSeed()) : uint64_t(std::time(nullptr)));
    // The loading screen reads these sheets; a menu built without it reads them here.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The mascot's parts and the creature bubbles are fetched by frame name, so the sheets have to
    // be in the cache before they are built.
    for (const char* sheet : {"SpriteSheets/GameSceneObjects.plist", "SpriteSheets/MascotFish.plist"})
        if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);

    // The width of 0 skips addPicture's proportional scaling; the sea is stretched on each axis to
    // fill the screen instead.
    if (Sprite* sea = addPicture(this, "mainmenu/bg.png", {0, 0}, {0, 0}, 0, kZSea))
        sea->setScale(SW / sea->getContentSize().width, SH / sea->getContentSize().height);
    if (Sprite* balloon = addPicture(this, "mainmenu/silh_balloon.png", {0.5f, 0.5f}, {0.8f * SW, 0.66f * SH}, 0.26f * SW,
                                     kZBalloon)) {
        balloon->setOpacity(150);
        balloon->runAction(loopActions({MoveBy::create(5, Vec2(-0.03f * SW, 0.02f * SH)),
                                        MoveBy::create(5, Vec2(0.03f * SW, -0.02f * SH))}));
    }
    // The side rocks reach 5% of the width past the screen edges, which keeps their outer borders
    // out of sight.
    addPicture(this, "mainmenu/left_rock.png", {0, 0}, {-0.05f * SW, 0}, 0.42f * SW, 1);
    addPicture(this, "mainmenu/right_rock.png", {1, 0}, {1.05f * SW, 0}, 0.42f * SW, 1);
    addPicture(this, "mainmenu/up_rock.png", {0.5f, 1}, {SW / 2, SH}, SW, 2);
    addPicture(this, "mainmenu/ship_wreck.png", {0.5f, 0}, {0.62f * SW, 0.01f * SH}, 0.7f * SW, 3);

    if (Sprite* rays = addPicture(this, "mainmenu/rayset.png", {0.5f, 1}, {SW / 2, SH}, SW, 4)) {
        rays->setOpacity(170);
        // Two loops share the rays: brightness takes 6 s and skew 8 s, so the same combination
        // returns only every 24 s.
        rays->runAction(loopActions({FadeTo::create(3, 90), FadeTo::create(3, 190)}));
        rays->runAction(loopActions({SkewTo::create(4, 4, 0), SkewTo::create(4, -4, 0)}));
    }

    // The mascot: its parts share one canvas and move on their own around their joints.
    Node* mascot = Node::create();
    mascot->setPosition(0.3f * SW, 0.16f * SH);
    // A width of 320 units in the mascot's own space comes to 36% of the screen width.
    mascot->setScale(0.36f * SW / 320.f);
    addChild(mascot, 5);
    // The pivot is an anchor in fractions of the picture, the joint around which the part turns or
    // scales. The frame name is also the child's name, by which move finds it below.
    struct Part {
        const char* frame;
        Vec2 pivot;
        int z;
    };
    const Part parts[] = {
        {"Mascot_Fin.png", {0.24f, 0.5f}, 0},        {"Mascot_Body.png", {0.5f, 0.5f}, 1},
        {"Mascot_Hair.png", {0.5f, 0.72f}, 0},       {"Mascot_Eyes.png", {0.62f, 0.53f}, 2},
        {"Mascot_EyeBrow.png", {0.6f, 0.62f}, 3},    {"Mascot_LeftHand_Happy.png", {0.3f, 0.38f}, 4},
        {"Mascot_RightHand_Happy.png", {0.78f, 0.38f}, 4}, {"Mascot_Mouth_Happy.png", {0.62f, 0.33f}, 3},
    };
    for (const Part& p : parts) {
        Sprite* s = Sprite::createWithSpriteFrameName(p.frame);
        if (!s) continue;
        mascot->addChild(s, p.z, p.frame);
        // Done before the part's actions start, while it is still upright.
        changeSpriteAnchorPoint(s, p.pivot);
    }
    auto move = [&](const char* name, const std::vector<ActionInterval*>& acts) {
        // A part whose picture was missing is not found here and simply gets no motion.
        if (Node* n = mascot->getChildByName(name)) n->runAction(loopActions(acts));
    };
    move("Mascot_Fin.png", {RotateTo::create(0.5f, -12), RotateTo::create(0.5f, 10)});
    move("Mascot_Hair.png", {SkewTo::create(0.8f, 8, 0), SkewTo::create(0.8f, -6, 0)});
    // A blink: the eyes stay open for 2.2 s, are pressed to a tenth of their height in 0.08 s and
    // open again in 0.1 s. The pivot lies within the eyes, so they close in place.
    move("Mascot_Eyes.png", {DelayTime::create(2.2f), ScaleTo::create(0.08f, 1, 0.1f), ScaleTo::create(0.1f, 1, 1)});
    move("Mascot_EyeBrow.png", {MoveBy::create(0.6f, Vec2(0, 6)), MoveBy::create(0.6f, Vec2(0, -6)), DelayTime::create(1.5f)});
    move("Mascot_LeftHand_Happy.png", {RotateTo::create(0.4f, -25), RotateTo::create(0.4f, 5)});
    move("Mascot_RightHand_Happy.png", {RotateTo::create(0.45f, 25), RotateTo::create(0.45f, -5)});
    move("Mascot_Mouth_Happy.png", {ScaleTo::create(0.7f, 1.1f, 0.85f), ScaleTo::create(0.7f, 1, 1)});
    // The bobbing acts on the parent node and adds to the movements of the single parts.
    mascot->runAction(loopActions({MoveBy::create(1.6f, Vec2(0, 0.012f * SH)), MoveBy::create(1.6f, Vec2(0, -0.012f * SH))}));

    // Two silhouettes drift far behind.
    if (Sprite* s1 = addPicture(this, "mainmenu/silh1.png", {0.5f, 0.5f}, {0.25f * SW, 0.52f * SH}, 0.4f * SW, kZBalloon)) {
        s1->setOpacity(110);
        s1->runAction(loopActions({MoveBy::create(9, Vec2(0.2f * SW, 0.01f * SH)), MoveBy::create(9, Vec2(-0.2f * SW, -0.01f * SH))}));
    }
    if (Sprite* s2 = addPicture(this, "mainmenu/silh2.png", {0.5f, 0.5f}, {0.75f * SW, 0.4f * SH}, 0.5f * SW, kZBalloon)) {
        s2->setOpacity(90);
        s2->runAction(loopActions({MoveBy::create(12, Vec2(-0.25f * SW, 0.02f * SH)), MoveBy::create(12, Vec2(0.25f * SW, -0.02f * SH))}));
    }

    // Sea weed sways from its foot.
    struct Weed {
        // x and width are fractions of the screen width, sway is a skew angle in degrees whose
        // sign gives the first lean, and period is the seconds for one swing to a side.
        const char* file;
        float x, width, sway, period;
    };
    const Weed weeds[] = {
        {"mainmenu/sea_weed1.png", 0.05f, 0.16f, 6, 2.1f}, {"mainmenu/sea_weed1.png", 0.16f, 0.12f, -5, 2.6f},
        {"mainmenu/sea_weed2.png", 0.5f, 0.14f, 7, 2.3f},  {"mainmenu/sea_weed4.png", 0.83f, 0.18f, -6, 2.8f},
        {"mainmenu/sea_weed1.png", 0.94f, 0.13f, 5, 2.4f}, {"mainmenu/sea_weed5.png", 0.68f, 0.16f, 8, 1.9f},
    };
    for (const Weed& w : weeds)
        if (Sprite* s = addPicture(this, w.file, {0.5f, 0}, {w.x * SW, -0.01f * SH}, w.width * SW, 6))
            s->runAction(loopActions({SkewTo::create(w.period, w.sway, 0), SkewTo::create(w.period, -w.sway, 0)}));

    // Two blocks of bubbles sway at the sides.
    for (int side = 0; side < 2; ++side) {
        Node* block = createBubbleSeries(10, 5, 0.6f, 0.3f);
        // The block is scaled to 40% of the screen width whatever bubbles were drawn; the lower
        // bound of 1 keeps the division valid. The left one starts at 2% and the right one at 58%,
        // leaving equal margins.
        const float scale = 0.4f * SW / std::max(1.f, block->getContentSize().width);
        block->setScale(scale);
        block->setPosition(side == 0 ? 0.02f * SW : 0.58f * SW, side == 0 ? 0.3f * SH : 0.26f * SH);
        addChild(block, 7);
        const float dx = (side == 0 ? 1.f : -1.f) * 0.02f * SW;
        block->runAction(loopActions({MoveBy::create(2.5f, Vec2(dx, 0.01f * SH)), MoveBy::create(2.5f, Vec2(-dx, -0.01f * SH))}));
    }

    // The title board hangs from two ropes and swings sideways.
    Node* title = Node::create();
    // Board and ropes hang on one node, so the swing below moves them together.
    title->setPosition(SW / 2, 0.85f * SH);
    addChild(title, 10, kTitleTag);
    if (Sprite* board = addPicture(title, "mainmenu/title_board.png", {0.5f, 0.5f}, {0, 0}, 0.8f * SW, 1)) {
        // The bounding box already includes the board's scale. On a screen 1000 wide it measures
        // 800, which puts the ropes at -240 and 240.
        const float bw = board->getBoundingBox().size.width;
        for (int s = -1; s <= 1; s += 2) {
            if (Sprite* rope = addPicture(title, "mainmenu/longrope.png", {0.5f, 0}, {s * 0.3f * bw, 0}, 0, 0)) {
                // A rope is half the screen high and starts at 85% of the height, so its upper end
                // lies beyond the top edge.
                rope->setScale(0.5f * SH / rope->getContentSize().height);
                rope->setRotation(float(s) * 11.f);
            }
        }
    }
    // Shift and tilt both take 8 s for a round, so they stay in step and look like one swing.
    title->runAction(loopActions({MoveBy::create(4, Vec2(0.02f * SW, 0)), MoveBy::create(4, Vec2(-0.02f * SW, 0))}));
    title->runAction(loopActions({RotateTo::create(4, -1.5f), RotateTo::create(4, 1.5f)}));

    // Rising bubbles; advanced so that the screen starts full of them.
    Texture* bubbleTexture = TextureCache::getInstance()->addImage("mainmenu/bubble.png");
    for (int i = 0; i < 4; ++i) {
        ParticleSystem* bubbles = ParticleSystem::create("mainmenu/bubble_particle.plist");
        if (!bubbles) continue;
        if (bubbleTexture) bubbles->setTexture(bubbleTexture);
        bubbles->setScale(SW / 600.f);
        bubbles->setPosition(SW / 2, 0.1f * SH);
        addChild(bubbles, kZBubbleParticles);
        // Forty steps of 0.1 s play the first 4 s in advance.
        for (int k = 0; k < 40; ++k) bubbles->update(0.1f);
    }

    // Ten fish cross the screen at their own heights, sizes and paces.
    for (int n = 0; n < 10; ++n) {
        Sprite* fish = Sprite::create("mainmenu/fish.png");
        if (!fish) continue;
        // The sine scatters the fish without drawing random numbers, so they are the same in each
        // run. q goes from 0.1 to 1, and a larger q makes a fish smaller, fainter and later to
        // start. Fish 0 has q = 0.1, no delay and 9.7% of the screen width.
        const double s = std::sin(543.0 * n);
        const float q = float(0.1 + 0.9 * s * s);
        const float delay = float(9 * s * s);
        const float scale = (1 - 0.3f * q) * 0.1f * SW / fish->getContentSize().width;
        fish->setScale(scale);
        fish->setOpacity(uint8_t(150 - 70 * q));
        // The heights are spread evenly from 35% to 70% of the screen.
        const float y = 0.35f * SH + 0.35f * SH * float(n) / 9.f;
        fish->setPosition(-0.25f * SW, y);
        addChild(fish, kZFish);
        // One crossing takes 7 s from a quarter width left of the screen to a quarter width right
        // of it. The jump back therefore happens out of sight.
        Action* swim = fish->runAction(Sequence::create(
            DelayTime::create(delay),
            Repeat::create(Sequence::create(MoveTo::create(7, Vec2(1.25f * SW, y)), Place::create(Vec2(-0.25f * SW, y))),
                           10000)));
        // The length swings between 90% and 110% while the height stays constant, independently of
        // the swimming.
        fish->runAction(Repeat::create(
            Sequence::create(ScaleTo::create(0.3f, scale * 1.1f, scale), ScaleTo::create(0.3f, scale * 0.9f, scale)), 100000));
        // Fish already swim when the menu opens.
        swim->step(0);
        // The longest delay is 9 s, so 10 s ahead all fish are on their way. Fish 0 has finished
        // one crossing and is 3 s into the next, at about 39% of the width.
        swim->step(10);
    }

    schedule([this](float dt) { sendBubbleWithCreature(dt); }, kCreatureInterval, "sendBubbleWithCreature");
    return true;
}

// The same number picks the bubble and its creature, so they come as a pair. If either frame is
// missing, nothing is added and the next timer call tries again.
void LayerMainMenuBackground::sendBubbleWithCreature(float) {
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const int k = 1 + int(looks().mod(4));
    Sprite* bubble = Sprite::createWithSpriteFrameName("b" + std::to_string(k) + ".png");
    Sprite* creature = Sprite::createWithSpriteFrameName("c" + std::to_string(k) + ".png");
    if (!bubble || !creature) return;
    const Size bs = bubble->getContentSize();
    creature->setScale(0.75f * bs.width / creature->getContentSize().width);
    creature->setPosition(bs.width / 2, bs.height / 2);
    // As a child, the creature takes over the bubble's scale, spin and, through the cascade, its
    // opacity.
    bubble->addChild(creature);
    const long roll = looks().mod(20);
    // Of the 20 equally likely rolls, 14 give a small bubble, 5 a medium and 1 a large one: about
    // 8%, 15% and 21% of the screen width.
    const float g = roll < 14 ? 0.4f : roll < 19 ? 0.733f : 1.067f;
    bubble->setScale(g * 0.2f * vs.width / bs.width);
    bubble->setOpacity(220);
    bubble->setCascadeOpacityEnabled(true);
    bubble->setPosition(float(looks().mod(100)) / 100.f * vs.width, 0);
    addChild(bubble, kZCreature);
    const float spin = (looks().mod(2) ? 1.f : -1.f) * 360.f * (0.3f + 0.03f * float(looks().mod(10))) * 6.f;
    // Larger bubbles rise faster: 6 / 0.4 = 15 s for a small one, about 5.6 s for a large one.
    const float time = 6.f / g;
    // The rise ends at 1.2 screen heights, above the top edge, where the bubble removes itself.
    // Without that step they would pile up for as long as the menu is open.
    bubble->runAction(Sequence::create(
        Spawn::create(MoveBy::create(time, Vec2(0, 1.2f * vs.height)), RotateBy::create(time, spin)), RemoveSelf::create()));
}
