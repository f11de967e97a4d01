/*
 * Draws a four-armed beam whose arms are textured strips clipped to a rectangle. Three nested
 * nodes split the work, so their animations can be stopped separately: the rows scroll the
 * texture, the stencils set an arm's length and the clipping nodes its thickness. init builds
 * everything collapsed; showLaser then stretches the arms, activate thickens one of them and
 * deactivate draws them all in again. Arms are indexed right, up, left, down, while lengths are
 * passed and stored as right, left, up, down.
 */
#include "scene/Laser.h"

#include <cmath>

#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Sprite.h"

namespace {

// Outward direction of each arm, in arm order.
const platform::Vec2 kOutward[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

const char* textureForTag(int colorTag) {
    switch (colorTag) {
    case 1: return "laser_r.png";
    case 2: return "laser_b.png";
    case 3: return "laser_p.png";
    case 4: return "laser_g.png";
    // An unknown tag makes init fail, and create then returns null.
    default: return nullptr;
    }
}

} // namespace

Laser* Laser::create(float beamWidth, int colorTag, float tileWidth) {
    auto* l = new Laser();
    if (!l->init(beamWidth, colorTag, tileWidth)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Laser::init(float beamWidth, int colorTag, float tileWidth) {
    if (!Node::init()) return false;
    const char* frame = textureForTag(colorTag);
    if (!frame) return false;
    beamWidth_ = beamWidth;
    tileWidth_ = tileWidth;
    // A stencil is 100 units long at scale 1, so this is the scale that covers one tile. With
    // tiles 80 wide it is 0.8, and three tiles need 2.4, which is 240 units.
    unitScale_ = tileWidth / 100.f;

    const float a = beamWidth;
    const platform::Vec2 rects[4][4] = {
        {{0, a / 2}, {0, -a / 2}, {100, -a / 2}, {100, a / 2}},
        {{-a / 2, 0}, {a / 2, 0}, {a / 2, 100}, {-a / 2, 100}},
        {{0, a / 2}, {0, -a / 2}, {-100, -a / 2}, {-100, a / 2}},
        {{-a / 2, 0}, {a / 2, 0}, {a / 2, -100}, {-a / 2, -100}},
    };
    for (int arm = 0; arm < 4; ++arm) {
        auto* stencil = platform::DrawNode::create();
        stencil->drawSolidPoly(rects[arm], 4, platform::Color4F(1, 1, 1, 1));
        stencil->setAnchorPoint({0, 0});
        stencils_[arm] = stencil;
        auto* clip = platform::ClippingNode::create(stencil);
        arms_[arm] = clip;
        addChild(clip);
    }

    // Two rows of three texture copies per arm, laid end to end from the origin.
    float rowScale = 1;
    for (int arm = 0; arm < 4; ++arm) {
        for (int r = 0; r < 2; ++r) {
            auto* row = platform::Node::create();
            for (int k = 0; k < 3; ++k) {
                auto* s = platform::Sprite::createWithSpriteFrameName(frame);
                if (!s) return false;
                const float w = s->getContentSize().width;
                const float h = s->getContentSize().height;
                // Fits the texture's height to the beam width. With a beam of 40 and a texture of
                // 200 by 80 the scale is 0.5 and a row of three copies is 300 long.
                // resetAnimations needs that length for its scrolling distance.
                if (h > 0) rowScale = a / h;
                rowLength_ = rowScale * 3 * w;
                switch (arm) {
                case kArmRight:
                    s->setAnchorPoint({0, 0.5f});
                    s->setPosition(float(k) * w, 0);
                    break;
                case kArmUp:
                    s->setAnchorPoint({0, 0.5f});
                    // Turns the strip so that its length runs upwards; the copies are then stacked
                    // along y instead of x.
                    s->setRotation(-90);
                    s->setPosition(0, float(k) * w);
                    break;
                case kArmLeft:
                    s->setAnchorPoint({1, 0.5f});
                    s->setPosition(-float(k) * w, 0);
                    break;
                default:
                    s->setAnchorPoint({0, 0.5f});
                    s->setRotation(90);
                    s->setPosition(0, -float(k) * w);
                    break;
                }
                row->addChild(s);
            }
            row->setScale(rowScale);
            rows_[arm][r] = row;
            arms_[arm]->addChild(row);
        }
        stencils_[arm]->setScale(0);
        // Sets the scale across the arm back to 1 and leaves only the length at 0. Stretching the
        // length alone is then enough to show the arm.
        setStencilLength(Arm(arm), 0);
    }
    // Must follow the loop, since it uses the rows and rowLength_ set there.
    resetAnimations();
    deactivate();
    return true;
}

void Laser::resetAnimations() {
    using namespace platform;
    for (int arm = 0; arm < 4; ++arm) {
        // Each row travels from one row length behind the origin to one ahead, two lengths in 6 s.
        // The first row starts 3 s after the second, half a cycle, so the two stay exactly one
        // length apart. When one jumps back, the other is just leaving the origin, and the texture
        // flows outwards without a gap.
        const Vec2 back = kOutward[arm] * -rowLength_;
        const Vec2 ahead = kOutward[arm] * rowLength_;
        Node* first = rows_[arm][0];
        Node* second = rows_[arm][1];
        first->stopAllActions();
        second->stopAllActions();
        first->setPosition(back);
        first->runAction(Sequence::create(
            DelayTime::create(3.f),
            Repeat::create(Sequence::create(Place::create(back), MoveTo::create(6.f, ahead)), 99999)));
        second->setPosition(back);
        second->runAction(RepeatForever::create(Sequence::create(Place::create(back), MoveTo::create(6.f, ahead))));
    }
}

Laser::Arm Laser::armForDirection(int direction) {
    switch (direction) {
    case 1: return kArmUp;
    case 2: return kArmDown;
    case 3: return kArmLeft;
    // Both 4 and 0 end up here, so callers have to test for 0 (no direction) themselves.
    default: return kArmRight;
    }
}

void Laser::setStencilLength(Arm arm, float scale) {
    if (isVerticalArm(arm))
        stencils_[arm]->setScale(1, scale);
    else
        stencils_[arm]->setScale(scale, 1);
}

void Laser::setArmThickness(Arm arm, float thickness) {
    if (isVerticalArm(arm))
        arms_[arm]->setScale(thickness, 1);
    else
        arms_[arm]->setScale(1, thickness);
}

float Laser::getArmLengthInTiles(Arm arm) const {
    const platform::Node* s = stencils_[arm];
    const float scale = isVerticalArm(arm) ? s->getScaleY() : s->getScaleX();
    // Undoes the scaling of showLaser: a stencil scale of 2.4 with a unit of 0.8 reads as 3 tiles.
    // During an animation the result can be a fraction.
    return unitScale_ > 0 ? scale / unitScale_ : 0;
}

float Laser::getArmThickness(Arm arm) const {
    const platform::Node* n = arms_[arm];
    return isVerticalArm(arm) ? n->getScaleX() : n->getScaleY();
}

namespace {

// A scale action along an arm's length (x for horizontal arms, y for vertical ones).
platform::ActionInterval* stretchTo(bool vertical, float duration, float scale) {
    return vertical ? platform::ScaleTo::create(duration, 1, scale) : platform::ScaleTo::create(duration, scale, 1);
}

// A scale action across an arm's length.
platform::ActionInterval* thickenTo(bool vertical, float duration, float thickness) {
    return vertical ? platform::ScaleTo::create(duration, thickness, 1) : platform::ScaleTo::create(duration, 1, thickness);
}

} // namespace

void Laser::showLaser(int right, int left, int up, int down) {
    using namespace platform;
    // Thins an arm that is still marked active from an earlier use, before the new lengths are
    // stored.
    activate(0);
    lengths_[0] = right;
    lengths_[1] = left;
    lengths_[2] = up;
    lengths_[3] = down;
    // Reorders the arguments into arm order, so up comes before left here, unlike in lengths_.
    const int perArm[4] = {right, up, left, down};
    for (int arm = 0; arm < 4; ++arm) {
        // Ends an earlier stretch or endless stub pulse, which would otherwise fight the new
        // action over the same scale.
        stencils_[arm]->stopAllActions();
        setStencilLength(Arm(arm), 0);
        const bool vertical = isVerticalArm(Arm(arm));
        const int n = perArm[arm];
        if (n >= 1) {
            stencils_[arm]->runAction(stretchTo(vertical, 0.3f, float(n) * unitScale_));
        } else {
            // No selection that way: a short stub that pulses just beyond the touched bubble.
            stencils_[arm]->runAction(RepeatForever::create(Sequence::create(
                stretchTo(vertical, 0.3f, kStubLong * unitScale_), stretchTo(vertical, 0.3f, kStubShort * unitScale_))));
        }
    }
}

void Laser::activate(int direction) {
    // A repeated call with the same direction must not restart the 0.1 s thickening.
    if (direction == activeDirection_) return;
    activeDirection_ = direction;
    const Arm chosen = armForDirection(direction);
    for (int arm = 0; arm < 4; ++arm) {
        arms_[arm]->stopAllActions();
        // Direction 0 also maps to the right arm, so without the first test that arm would thicken
        // when nothing is selected.
        const bool thick = direction != 0 && arm == chosen;
        arms_[arm]->runAction(thickenTo(isVerticalArm(Arm(arm)), 0.1f, thick ? 2.f : 1.f));
    }
}

void Laser::deactivate() {
    using namespace platform;
    // Remembered before it is cleared, because the chosen arm gets a different ending from the
    // others.
    const int d = activeDirection_;
    activeDirection_ = 0;
    // Stops the stub pulses too; they repeat forever and would keep the arms from closing.
    for (auto* s : stencils_) s->stopAllActions();
    const Arm chosen = armForDirection(d);
    // Arm lengths indexed by arm: right, up, left, down.
    const int perArm[4] = {lengths_[0], lengths_[2], lengths_[1], lengths_[3]};
    for (int arm = 0; arm < 4; ++arm) {
        const bool vertical = isVerticalArm(Arm(arm));
        if (d != 0 && arm == chosen) {
            std::vector<FiniteTimeAction*> flicker;
            // Ten steps of 0.05 s make 0.5 s of flicker. The sine of k in radians jumps unevenly:
            // k = 0, 2 and 4 give thicknesses of about 1.9, 2.81 and 1.14, within the range 0.9 to
            // 2.9.
            for (int k = 0; k <= 18; k += 2)
                flicker.push_back(thickenTo(vertical, 0.05f, std::sin(float(k)) + 1.9f));
            arms_[arm]->stopAllActions();
            arms_[arm]->runAction(Sequence::create(flicker));
            // Jumps to the full length in case the stretch was still running. The arm holds it for
            // 0.5 s, as long as the flicker, and then snaps shut in 0.03 s.
            setStencilLength(Arm(arm), float(perArm[arm]) * unitScale_);
            stencils_[arm]->runAction(
                Sequence::create(DelayTime::create(0.5f), EaseSineOut::create(stretchTo(vertical, 0.03f, 0))));
        } else {
            // The other arms close at once over 0.3 s, so the chosen one is left alone for the end
            // of its flicker.
            stencils_[arm]->runAction(EaseSineOut::create(stretchTo(vertical, 0.3f, 0)));
        }
    }
}
