/*
 * Builds the bottom bar and runs the opening and closing animations of the fold-out menus. The
 * functions keep no state: the nodes live in the caller's BottomBar or button array, and the mute
 * flags in SoundManager. Opening combines slideBar, turnToggle and unfold; closing uses the first
 * two with open false, and fold. Each animation first stops the actions of the node it moves and
 * heads for a fixed target, so a menu can be reversed halfway.
 */
#include "ui/FoldOutMenu.h"

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"

using namespace platform;

namespace FoldOutMenu {

// Fills out as it goes: after false, the parts built so far stay in parent and out is incomplete.
// A missing holder picture only costs the background, while a missing button picture fails the
// build.
bool buildBottomBar(Node* parent, int toggleZ, int barZ, float unit, const char* togglePicture, int toggleId,
                    const char* const (&pictures)[4], const int (&ids)[4], BottomBar& out) {
    const float B = unit;
    out.toggleHolder = Node::create();
    out.toggleHolder->setPosition(0.7f * B, 0.6f * B);
    parent->addChild(out.toggleHolder, toggleZ);
    if (Sprite* cradle = Sprite::create("buttons/holder.png")) {
        cradle->setRotation(90);
        cradle->setAnchorPoint({0.15f, 0.5f});
        // The cradle is turned by 90 degrees, so its picture height is what spans 1.3 units across
        // the screen.
        cradle->setScale(1.3f * B / cradle->getContentSize().height);
        out.toggleHolder->addChild(cradle, 0);
    }
    out.toggle = GameButton::create(togglePicture, toggleId);
    if (!out.toggle) return false;
    // The bar buttons reuse this scale, so they match the toggle's width only when their pictures
    // are as wide as its picture.
    const float scale = B / out.toggle->getContentSize().width;
    out.toggle->setScalePersistent(scale);
    out.toggleHolder->addChild(out.toggle, 1);

    out.bar = Node::create();
    parent->addChild(out.bar, barZ);
    const float height = 2.2f * B;
    if (Scale9Sprite* back = Scale9Sprite::create("buttons/holder.png", Rect(50, 50, 50, 50))) {
        back->setAnchorPoint({0, 0});
        // With a unit of 100 the back reaches from -108 to 112 in the bar. Open, the part below
        // the edge leaves room for the elastic overshoot; closed at -220, its top lies at -108,
        // out of sight.
        back->setPosition(-0.1f * B, -1.08f * B);
        back->setContentSize(Size(4.6f * B, height));
        out.bar->addChild(back, 0);
    }
    const float xs[4] = {0.6f, 1.7f, 2.8f, 3.9f};
    for (int i = 0; i < 4; ++i) {
        GameButton* b = GameButton::create(pictures[i], ids[i]);
        if (!b) return false;
        b->setScalePersistent(scale);
        b->setPosition(xs[i] * B, 0.6f * B);
        b->setVisible(false);
        b->setActive(false);
        out.bar->addChild(b, 1 + i);
        out.buttons[i] = b;
    }
    out.closedY = -height;
    out.bar->setPosition(1.5f * B, out.closedY);
    return true;
}

void slideBar(const BottomBar& bar, bool open, float closeSeconds) {
    Node* node = bar.bar;
    node->stopAllActions();
    if (open) {
        node->runAction(EaseElasticOut::create(MoveTo::create(0.7f, Vec2(node->getPositionX(), 0))));
        return;
    }
    // The wait lets the buttons fold first: the last of them starts to shrink at 0.25 s.
    node->runAction(Sequence::create(DelayTime::create(0.35f),
                                     EaseElasticOut::create(MoveTo::create(closeSeconds, Vec2(node->getPositionX(), bar.closedY)))));
}

void turnToggle(Node* holder, bool open) {
    holder->stopAllActions();
    holder->runAction(EaseSineOut::create(RotateTo::create(0.3f, open ? 180.f : 0.f)));
}

void unfold(Buttons buttons) {
    const float delays[4] = {0.01f, 0.2f, 0.3f, 0.45f};
    for (int i = 0; i < 4; ++i) {
        GameButton* b = buttons[i];
        // This also drops a fold still under way together with its final callback, which could
        // otherwise hide the reopened button.
        b->stopAllActions();
        b->setActive(true);
        b->setVisible(true);
        b->setOpacity(255);
        b->getSprite()->setOpacity(255);
        // Nearly nothing rather than 0, which would leave the node's transform without an inverse.
        b->setScale(0.001f);
        // The target is the persistent scale, because the current one may come from an interrupted
        // animation.
        b->runAction(Sequence::create(DelayTime::create(delays[i]),
                                      EaseElasticOut::create(ScaleTo::create(0.4f, b->getScalePersistent()))));
    }
}

void fold(Buttons buttons, bool fade, const std::function<void(Node*)>& done) {
    const float delays[4] = {0.25f, 0.2f, 0.1f, 0.001f};
    for (int i = 0; i < 4; ++i) {
        GameButton* b = buttons[i];
        // Deactivated before the animation starts, not at its end.
        b->setActive(false);
        b->stopAllActions();
        if (fade) b->getSprite()->runAction(Sequence::create(DelayTime::create(delays[i]), FadeOut::create(0.9f)));
        // The fourth button starts at once and the first after 0.25 s, so the last callback comes
        // at about 1.25 s. The callback runs once for each button, not once for the menu.
        b->runAction(Sequence::create(DelayTime::create(delays[i]), EaseElasticOut::create(ScaleTo::create(1.f, 0.001f)),
                                      CallFuncN::create(done)));
    }
}

void hideFolded(Node* button) {
    button->setVisible(false);
    if (auto* b = dynamic_cast<GameButton*>(button)) b->getSprite()->setOpacity(255);
}

void showMuteState(GameButton* sound, GameButton* music) {
    const SoundManager* manager = SoundManager::getInstance();
    sound->getSprite()->setTexture(manager->soundFXMuted ? "buttons/sound_0.png" : "buttons/sound.png");
    music->getSprite()->setTexture(manager->musicMuted ? "buttons/music_0.png" : "buttons/music.png");
}

void toggleSoundEffects(GameButton* sound, GameButton* music) {
    SoundManager* manager = SoundManager::getInstance();
    // The flag is flipped through the manager and the pictures are then read back from it, so the
    // buttons show what it actually holds.
    manager->muteSoundFX(!manager->soundFXMuted);
    showMuteState(sound, music);
}

void toggleMusic(GameButton* sound, GameButton* music) {
    SoundManager* manager = SoundManager::getInstance();
    manager->muteBackgroundMusic(!manager->musicMuted);
    showMuteState(sound, music);
}

} // namespace FoldOutMenu
