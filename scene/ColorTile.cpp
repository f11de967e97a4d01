/*
 * Assembles a tile from a tinted picture and a number label, then animates those two children as
 * passes are used up. The scale computed in init is the base for later effects, so pulses, resets
 * and the final shrink are multiples of it. An ordinary pass goes through reduceNumberOfMoves and
 * the last one through finishAndExplode, which leaves the count alone; the caller chooses between
 * them. Both hand over to RunParticleEffectWith, whose particles are children of the tile.
 */
#include "scene/ColorTile.h"

#include <string>

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

namespace {
// Depths of the tile's children.
constexpr int kRegionZ = 1;
constexpr int kLabelZ = 2;
constexpr int kBurstZ = 10;

// Codes outside 1 to 4 give a grey tile here, while burstColor gives them the same red as code 4.
Color3B tintForColor(int color) {
    switch (color) {
    case 1: return Color3B(0, 0, 255);
    case 2: return Color3B(0, 255, 0);
    case 3: return Color3B(255, 0, 255);
    case 4: return Color3B(255, 0, 0);
    default: return Color3B(166, 166, 166);
    }
}

Color4F burstColor(int color) {
    switch (color) {
    case 1: return Color4F(0, 0, 1, 1);
    case 2: return Color4F(0, 1, 0, 1);
    case 3: return Color4F(1, 0, 1, 1);
    default: return Color4F(1, 0, 0, 1);
    }
}
} // namespace

ColorTile* ColorTile::create(int color, int passes) { return makeAutoreleased<ColorTile>(color, passes); }

bool ColorTile::init(int color, int passes) {
    if (!Sprite::init()) return false;
    color_ = color;
    passesLeft_ = passes;
    tileWidth_ = boardTileWidth();

    regionPicture_ = Sprite::create("AuxiliarySprites/WhiteRegion.png");
    if (!regionPicture_) regionPicture_ = Sprite::create();
    const float w = regionPicture_->getContentSize().width;
    // The picture fills 95% of the cell: a 100 point cell and a 50 point picture give 0.95 * 100 /
    // 50 = 1.9. A blank fallback sprite may have no width, and the test then avoids dividing by
    // zero.
    regionScale_ = w > 0 ? 0.95f * tileWidth_ / w : 1.f;
    regionPicture_->setScale(regionScale_);
    regionPicture_->setColor(tintForColor(color));
    addChild(regionPicture_, kRegionZ);

    counterLabel_ = Label::createWithTTF(std::to_string(passes), "fonts/ubuntu_b.ttf", 0.7f * tileWidth_);
    addChild(counterLabel_, kLabelZ);
    return true;
}

void ColorTile::ActivateTile(bool on) {
    // The endless pulse has to stop first, or it would keep changing the scale against the new
    // action.
    regionPicture_->stopAllActions();
    if (on) {
        auto* pulse = Sequence::create(EaseBounceOut::create(ScaleTo::create(0.3f, 1.08f * regionScale_)),
                                       EaseBounceOut::create(ScaleTo::create(0.5f, 0.93f * regionScale_)));
        regionPicture_->runAction(RepeatForever::create(pulse));
    } else {
        regionPicture_->runAction(ScaleTo::create(0.1f, regionScale_));
    }
}

void ColorTile::reduceNumberOfMoves(float) {
    --passesLeft_;
    counterLabel_->setString(std::to_string(passesLeft_));
    RunParticleEffectWith(0.33f, 60);
}

void ColorTile::finishAndExplode(float) {
    counterLabel_->runAction(EaseBounceIn::create(ScaleTo::create(0.3f, 0.0001f)));
    regionPicture_->stopAllActions();
    regionPicture_->runAction(EaseBounceIn::create(
        Sequence::create(ScaleTo::create(0.1f, 1.2f * regionScale_), ScaleTo::create(0.3f, 0.0001f))));
    RunParticleEffectWith(0.5f, 250);
    // The wait must outlast the burst, which is a child and would vanish with the tile. Emission
    // lasts 0.5 s and a particle at most about 0.55 s, well inside 5 s.
    runAction(Sequence::create(DelayTime::create(5.f), RemoveSelf::create()));
}

void ColorTile::RunParticleEffectWith(float emittingTime, int particleCount) {
    ParticleFlower* burst = ParticleFlower::createWithTotalParticles(particleCount);
    if (!burst) return;
    Texture* texture = TextureCache::getInstance()->addImage("ParticleEffects/bubble_remove.png");
    const float screenW = Director::getInstance()->getVisibleSize().width;
    float textureWidth = 1.f;
    if (texture) {
        burst->setTexture(texture);
        textureWidth = float(texture->getPixelsWide());
    }
    // One texture width in the burst's own units becomes 3% of the screen's width: on a 1000 point
    // screen a 60 pixel texture gives 30 / 60 = 0.5. The position variance below is in the same
    // units, so it spreads the particles by that 3% too.
    burst->setScale(screenW * 0.03f / textureWidth);
    burst->setTotalParticles(particleCount);
    burst->setDuration(emittingTime);
    burst->setEmissionRate(62.5f);
    burst->setLife(0.45f);
    burst->setLifeVar(0.1f);
    burst->setSpeed(140);
    burst->setSpeedVar(30);
    burst->setStartSpin(250);
    burst->setStartSpinVar(40);
    burst->setStartColor(burstColor(color_));
    burst->setStartColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.1f));
    burst->setEndColor(Color4F(1, 1, 1, 0.2f));
    burst->setEndColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.1f));
    burst->setPosVar(Vec2(textureWidth, textureWidth));
    burst->setBlendAdditive(false);
    burst->setPosition(Vec2::ZERO);
    addChild(burst, kBurstZ);
    burst->runAction(Sequence::create(DelayTime::create(5.f), RemoveSelf::create()));
}
