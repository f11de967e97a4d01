/*
 * Builds a self-running scene whose pictures are drawn in code or by the platform's own nodes. Two
 * texture makers each fill an image once and share it through the texture cache under a fixed key.
 * createDemoScene stacks the nodes by z order, from the water at 0 to the labels at 30, and gives
 * the moving ones endless actions. A timer and a touch listener then add short-lived bursts and
 * bubbles, which take themselves out of the scene when they finish.
 */
#include "app/DemoScene.h"

#include <cmath>

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Image.h"
#include "platform/core/Random.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/MotionStreak.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

namespace {

// A shaded translucent ball drawn in code, so the demo needs no asset file.
Texture* bubbleTexture() {
    // The key ties each later call to the same cached texture, so the pixels are computed only
    // while the cache has no entry for it.
    const char* key = "__demo_bubble";
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    const int n = 96;
    Image img(n, n, 0);
    // The centre falls between pixels (47.5 for 96) and the radius of 47 leaves a margin. Pixel
    // (0, 47) gives d of about 1.01 and is skipped, so it keeps the image's initial 0.
    const float c = (n - 1) / 2.f, r = n / 2.f - 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) - c) / r, dy = (float(y) - c) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > 1) continue;
            // Rim brighter than the middle, a highlight at the upper left.
            float rim = 0.35f + 0.65f * std::pow(d, 3.f);
            float hx = dx + 0.38f, hy = dy + 0.42f;
            float high = std::max(0.f, 1 - std::sqrt(hx * hx + hy * hy) / 0.28f);
            float v = std::min(1.f, rim * 0.8f + high);
            // The last factor smooths the edge: (1 - d) * r is the distance to the rim in pixels,
            // so alpha drops only within the outermost pixel. At (1, 47) that distance is about
            // 0.5, which halves the alpha.
            float a = std::min(1.f, 0.45f + 0.55f * rim + high) * std::min(1.f, (1 - d) * r);
            auto b = uint32_t(std::lround(v * 255));
            // Red, green and blue get the same value, so the picture is grey and the sprite's
            // colour supplies the hue. Both v and a are capped at 1, which keeps each rounded
            // value within its byte.
            img.setPixel(x, y, (b << 24) | (b << 16) | (b << 8) | uint32_t(std::lround(a * 255)));
        }
    return TextureCache::getInstance()->addImage(img, key);
}

// A soft horizontal band used for the streak and the clipped stripe.
Texture* bandTexture() {
    const char* key = "__demo_band";
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    const int w = 32, h = 32;
    Image img(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Opacity depends on the row alone and peaks in the middle: row 0 gives 1 - 15.5 / 16,
            // an alpha of 8, and row 15 gives 247.
            float v = 1 - std::fabs((float(y) - (h - 1) / 2.f) / (h / 2.f));
            img.setPixel(x, y, 0xFFFFFF00u | uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)));
        }
    return TextureCache::getInstance()->addImage(img, key);
}

// The bubble loop indexes this with 0 to 3 and the touch handler with mod(4), so both have to
// change if the number of colours does.
const Color3B kColours[4] = {{70, 150, 255}, {80, 220, 110}, {200, 90, 240}, {255, 80, 90}};

// Emits for 0.3 seconds, after which the remaining particles live out their 0.9 seconds, give or
// take 0.3. Removal on finish matters because the timer and the touches keep adding new bursts to
// the same parent.
void burst(Node* parent, const Vec2& at) {
    ParticleFlower* p = ParticleFlower::createWithTotalParticles(60);
    if (!p) return;
    p->setPosition(at);
    p->setDuration(0.3f);
    p->setLife(0.9f);
    p->setLifeVar(0.3f);
    p->setSpeed(160);
    p->setSpeedVar(40);
    p->setStartSize(26);
    p->setAutoRemoveOnFinish(true);
    parent->addChild(p, 20);
}

} // namespace

platform::Scene* createDemoScene() {
    Scene* scene = Scene::create();
    const Size vs = Director::getInstance()->getVisibleSize();

    // Deep water: a dark base with a lighter band towards the surface.
    scene->addChild(LayerColor::create(Color4B(8, 38, 78, 255)), 0);
    LayerColor* surface = LayerColor::create(Color4B(30, 110, 170, 140), vs.width, vs.height * 0.45f);
    surface->setPosition(0, vs.height * 0.55f);
    scene->addChild(surface, 1);

    // Four bubbles that bob and turn, one per colour.
    for (int i = 0; i < 4; ++i) {
        Sprite* b = Sprite::createWithTexture(bubbleTexture());
        if (!b) continue;
        b->setColor(kColours[i]);
        // Dividing by 96, the texture's side, turns a wanted width into a scale. On a screen 850
        // wide the bubble is 850 / 8.5 * 1.4 = 140 across, while neighbours stand 170 apart.
        b->setScale(vs.width / 8.5f / 96.f * 1.4f);
        b->setPosition(vs.width * (0.2f + 0.2f * float(i)), vs.height * 0.42f);
        float lift = vs.height * 0.03f;
        // The delay is part of the repeated sequence, so it returns in each round: bubble 0 takes
        // 1.8 seconds and bubble 3 takes 2.25, and they drift out of step. The two moves are
        // relative and must cancel out, or the bubble would wander off.
        auto* bob = Sequence::create(DelayTime::create(0.15f * float(i)),
                                     EaseSineInOut::create(MoveBy::create(0.9f, Vec2(0, lift))),
                                     EaseSineInOut::create(MoveBy::create(0.9f, Vec2(0, -lift))));
        b->runAction(RepeatForever::create(bob));
        b->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(RotateTo::create(1.3f, 8.f)),
                                                            EaseSineInOut::create(RotateTo::create(1.3f, -8.f)))));
        scene->addChild(b, 10);
    }

    // The title, with outline and shadow, breathing gently.
    Label* title = Label::createWithSystemFont("Fizzlemoor", "Bold", vs.width * 0.12f);
    if (title) {
        title->setTextColor(Color4B(255, 240, 160, 255));
        title->enableOutline(Color4B(20, 40, 90, 255), 3);
        title->enableShadow(Color4B(0, 0, 0, 120), Size(3, -4));
        title->setPosition(vs.width / 2, vs.height * 0.72f);
        title->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(ScaleTo::create(1.2f, 1.06f)),
                                                                EaseSineInOut::create(ScaleTo::create(1.2f, 1.f)))));
        scene->addChild(title, 30);
    }
    Label* hint = Label::createWithSystemFont("touch the water", "Regular", vs.width * 0.05f);
    if (hint) {
        hint->setTextColor(Color4B(210, 235, 255, 255));
        hint->setPosition(vs.width / 2, vs.height * 0.18f);
        hint->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1.f, 90), FadeTo::create(1.f, 255))));
        scene->addChild(hint, 30);
    }

    // A comet on a closed spline, leaving a streak.
    if (MotionStreak* streak = MotionStreak::create(0.5f, 3.f, vs.width * 0.04f, Color3B(150, 230, 255), bandTexture())) {
        const float cx = vs.width / 2, cy = vs.height * 0.42f, rx = vs.width * 0.38f, ry = vs.height * 0.12f;
        std::vector<Vec2> loop;
        // Nine points for eight steps: the last angle is a full turn and lands on the first point
        // again. Without it the endless repeat would jump back at the end of each lap.
        for (int k = 0; k <= 8; ++k) {
            float a = float(k) / 8.f * 6.2831853f;
            loop.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
        }
        streak->setPosition(loop.front());
        streak->runAction(RepeatForever::create(CardinalSplineTo::create(4.f, loop, 0.f)));
        scene->addChild(streak, 15);
    }

    // A light stripe that only shows inside a window (a clipping node with a rectangle stencil).
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(-vs.width * 0.3f, -vs.height * 0.02f), Vec2(vs.width * 0.3f, vs.height * 0.02f),
                           Color4F(1, 1, 1, 1));
    ClippingNode* window = ClippingNode::create(stencil);
    window->setPosition(vs.width / 2, vs.height * 0.6f);
    Sprite* stripe = Sprite::createWithTexture(bandTexture());
    if (stripe) {
        // The 32-pixel texture becomes 0.4 of the screen wide. Centred at -0.5 its right edge is
        // at -0.3, just where the stencil begins, so the stripe starts and ends each pass hidden
        // and the jump back by Place is not seen.
        stripe->setScale(vs.width * 0.4f / 32.f, 0.6f);
        stripe->setColor(Color3B(255, 250, 200));
        stripe->setPosition(-vs.width * 0.5f, 0);
        stripe->runAction(RepeatForever::create(
            Sequence::create(MoveTo::create(2.f, Vec2(vs.width * 0.5f, 0)), Place::create(Vec2(-vs.width * 0.5f, 0)))));
        window->addChild(stripe);
    }
    scene->addChild(window, 12);

    // Bursts: one at start, then every two seconds, and wherever the player touches.
    burst(scene, Vec2(vs.width / 2, vs.height * 0.42f));
    scene->schedule([scene, vs](float) {
        // The remainder runs from 0 to 99, which puts x between 0.2 and 0.794 of the width, away
        // from the sides.
        float x = vs.width * (0.2f + 0.6f * float(Random::cosmetic().mod(100)) / 100.f);
        burst(scene, Vec2(x, vs.height * 0.3f));
    }, 2.f, "bursts");
    auto* touch = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, which is what lets onTouchEnded run for it.
    touch->onTouchBegan = [scene](Touch* t, Event*) {
        burst(scene, t->getLocation());
        return true;
    };
    touch->onTouchEnded = [scene](Touch* t, Event*) {
        Sprite* b = Sprite::createWithTexture(bubbleTexture());
        if (!b) return;
        b->setColor(kColours[Random::cosmetic().mod(4)]);
        b->setScale(0.5f);
        b->setPosition(t->getLocation());
        // The three steps run in order: a hop of 0.8 seconds that lands where it began, 0.4
        // seconds of fading and growing together, then removal. RemoveSelf has to stay last, since
        // it ends the bubble's life in the scene.
        b->runAction(Sequence::create(JumpBy::create(0.8f, Vec2(0, 0), 80, 1),
                                      Spawn::create(FadeOut::create(0.4f), ScaleTo::create(0.4f, 1.2f)),
                                      RemoveSelf::create()));
        scene->addChild(b, 25);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
    return scene;
}
