/*
 * A button made of two nodes: the button itself takes the position, the resting scale and the
 * press bounce, while its child sprite carries the picture, tint, idle wobble and text. Keeping
 * the two scales apart lets the wobble and the bounce run together without overwriting each other.
 * setScalePersistent sets the resting and pressed scales that goDown and goUp move between.
 * isTouchOnButton only answers whether a touch hits; it changes nothing and does not look at
 * active_.
 */
#include "ui/GameButton.h"

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"

namespace {

// Strictly inside a rectangle: a point on its edge misses.
bool strictlyInside(const platform::Rect& r, const platform::Vec2& p) {
    return p.x > r.getMinX() && p.x < r.getMaxX() && p.y > r.getMinY() && p.y < r.getMaxY();
}

// One step of the press or release bounce, eased or not.
platform::FiniteTimeAction* bounceStep(float duration, float scale, bool eased) {
    auto* step = platform::ScaleTo::create(duration, scale);
    if (!eased) return step;
    return platform::EaseSineInOut::create(step);
}

// The five-step bounce from one scale to another and back and forth around the target.
platform::Sequence* bounce(float from, float to, bool eased) {
    // The scales are absolute, so the first step starts from whatever scale the button has, and
    // from only shapes the swings. From 1 to 0.8 the steps are 0.8, 0.9, 0.8, 0.86, 0.8, in 0.43 s
    // altogether.
    return platform::Sequence::create(bounceStep(0.11f, to, eased), bounceStep(0.09f, 0.5f * from + 0.5f * to, eased),
                                      bounceStep(0.09f, to, eased), bounceStep(0.07f, 0.3f * from + 0.7f * to, eased),
                                      bounceStep(0.07f, to, eased));
}

} // namespace

GameButton* GameButton::create(const std::string& picture, int clickableId, bool idleAnimation) {
    auto* b = new GameButton();
    // Without its picture a button cannot exist; the other methods use sprite_ unchecked and count
    // on this.
    if (!b->initWithPicture(picture, clickableId, idleAnimation)) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool GameButton::initWithPicture(const std::string& picture, int clickableId, bool idleAnimation) {
    if (!Node::init()) return false;
    sprite_ = platform::Sprite::create(picture);
    if (!sprite_) return false;
    clickableId_ = clickableId;
    idleAnimation_ = idleAnimation;
    setScalePersistent(1);
    addChild(sprite_);
    active_ = true;
    return true;
}

const platform::Size& GameButton::getContentSize() const { return sprite_->getContentSize(); }

platform::Rect GameButton::getBoundingBox() const { return sprite_->getBoundingBox(); }

platform::Vec2 GameButton::convertTouchToNodeSpace(const platform::Touch* touch) const {
    return sprite_->convertToNodeSpace(touch->getLocation());
}

bool GameButton::isTouchOnButton(const platform::Touch* touch) const {
    const platform::Vec2 world = touch->getLocation();
    const platform::Size size = sprite_->getContentSize();
    // The touch is tested in the sprite's own space, so the current scale and rotation count: a
    // button shrunk by an animation has a smaller touch area.
    if (!strictlyInside(platform::Rect(0, 0, size.width, size.height), sprite_->convertToNodeSpace(world)))
        return false;
    // Hidden ancestors hide the button; clipping ancestors cut away what lies outside their stencil.
    const platform::Scene* running = platform::Director::getInstance()->getRunningScene();
    bool inRunningScene = false;
    // The walk starts at the parent; the button's and the sprite's own visibility are tested at
    // the end.
    for (const platform::Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        // Inverted clipping nodes are passed over. For the others the stencil's bounding rectangle
        // decides, not its exact shape.
        if (auto* clip = dynamic_cast<const platform::ClippingNode*>(n); clip && clip->getStencil() && !clip->isInverted()) {
            if (!clip->getStencil()->isVisible()) return false;
            if (!strictlyInside(clip->stencilWorldBounds(clip->getNodeToWorldTransform()), world)) return false;
        }
        // Reaching the running scene is required, so a button that is detached or belongs to
        // another scene is not hit.
        if (n == running) {
            inRunningScene = true;
            break;
        }
    }
    return inRunningScene && isVisible() && sprite_->isVisible();
}

platform::Label* GameButton::AddTextToGameButton(const std::string& text, float fontSize, const std::string& font,
                                                 const platform::Vec2& anchor, const platform::Vec2& offset,
                                                 const platform::Size& shadowOffset) {
    platform::Label* label = platform::Label::createWithSystemFont(text, font, fontSize);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    const platform::Size size = sprite_->getContentSize();
    // The offset counts from the picture's centre in picture units, so it is scaled along with the
    // button.
    label->setPosition(offset + platform::Vec2(size.width / 2, size.height / 2));
    label->setTextColor(platform::Color4B(255, 255, 255, 255));
    if (shadowOffset.width != 0 || shadowOffset.height != 0)
        label->enableShadow(platform::Color4B(0, 0, 0, 255), shadowOffset, 0);
    // Cancels the button's scale so that the text shows at the requested font size: at 0.5 the
    // label gets 2. A later change of the persistent scale does not adjust the label, so set the
    // scale before adding text.
    if (persistentScale_ > 0) label->setScale(1 / persistentScale_);
    // A button holds one text label, and a second call replaces the first. If the new label could
    // not be made, the old one is still there.
    sprite_->removeChildByTag(kTextLabelTag);
    sprite_->addChild(label, 10, kTextLabelTag);
    return label;
}

platform::Label* GameButton::getTextLabel() const {
    return dynamic_cast<platform::Label*>(sprite_->getChildByTag(kTextLabelTag));
}

void GameButton::setTextLabelColor(const platform::Color4B& color) {
    // Without a label this does nothing, so the colour has to be set after the text is added.
    if (platform::Label* label = getTextLabel()) label->setTextColor(color);
}

void GameButton::setTextOutline(const platform::Color4B& color, int width) {
    if (platform::Label* label = getTextLabel()) label->enableOutline(color, width);
}

void GameButton::setScalePersistent(float scale) {
    setScale(scale);
    // The next bounce uses the new values; one already running keeps the targets it was created
    // with.
    persistentScale_ = normalScale_ = scale;
    pressedScale_ = scale * kPressedFraction;
}

void GameButton::fitWidth(float width) {
    const float w = sprite_->getContentSize().width;
    // One factor serves both axes, so the proportions stay: a 200-wide picture fitted to 50 gets
    // 0.25. A picture without width keeps its scale. After fitWidth and fitHeight, the later call
    // decides.
    if (w > 0) setScalePersistent(width / w);
}

void GameButton::fitHeight(float height) {
    const float h = sprite_->getContentSize().height;
    if (h > 0) setScalePersistent(height / h);
}

void GameButton::goDown() {
    SoundManager::getInstance()->playSoundEffect("Sounds/ButtonDown.wav", 0);
    // Stops only the button's own actions; an idle wobble on the sprite goes on during the press.
    stopAllActions();
    runAction(bounce(normalScale_, pressedScale_, true));
    sprite_->runAction(platform::TintTo::create(0.11f, 100, 100, 100));
}

void GameButton::goUp() {
    stopAllActions();
    // Ends exactly at the normal scale, even when the release cuts a press bounce short.
    runAction(bounce(pressedScale_, normalScale_, false));
    sprite_->runAction(platform::TintTo::create(0.11f, 255, 255, 255));
}

void GameButton::stayUp() {
    // Clears an earlier wobble first, so that repeated calls do not stack them.
    sprite_->stopAllActions();
    if (!idleAnimation_) return;
    // Sways between slightly wider (1.05 x 1) and slightly taller (1 x 1.1), 1.4 s a round.
    auto* wobble = platform::Sequence::create(platform::EaseSineInOut::create(platform::ScaleTo::create(0.7f, 1.05f, 1.0f)),
                                              platform::EaseSineInOut::create(platform::ScaleTo::create(0.7f, 1.0f, 1.1f)));
    sprite_->runAction(platform::RepeatForever::create(wobble));
}
