#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace platform {
class Label;
class Sprite;
class Touch;
} // namespace platform

// The game's push button: a picture that wobbles gently while idle, squeezes down with a springy
// bounce and darkens when pressed, and springs back when released. It handles no touches itself:
// a GameButtonGroup decides which of its buttons the first finger presses and reports the
// released button's clickable id to the group's owner.
//
// Use:  auto* b = GameButton::create("buttons/btn_ok.png", 2);
//       b->fitHeight(0.1f * visibleHeight);           // or setScalePersistent(s)
//       b->AddTextToGameButton("OK", 44, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
//       parent->addChild(b, 100); group.addButton(b); ... group.reset();
// The node's own scale is the press bounce; the idle wobble runs on the picture (getSprite()).
class GameButton : public platform::Node {
public:
    // Tag of the text label among the picture's children.
    static constexpr int kTextLabelTag = 324;
    // Picture scale while pressed, as a fraction of the resting scale.
    static constexpr float kPressedFraction = 0.88f;

    // A button of a picture that reports clickableId; idleAnimation starts the wobble in stayUp().
    // Null when the picture cannot be loaded.
    static GameButton* create(const std::string& picture, int clickableId, bool idleAnimation = true);
    // Second phase of construction.
    bool initWithPicture(const std::string& picture, int clickableId, bool idleAnimation);

    // The picture's unscaled size (the node's own content size stays zero).
    const platform::Size& getContentSize() const;
    // The picture's bounding box in the button's space.
    platform::Rect getBoundingBox() const;
    // The touch location in the picture's space.
    platform::Vec2 convertTouchToNodeSpace(const platform::Touch* touch) const;
    // True when the touch lies strictly inside the picture, the button and every ancestor up to the
    // running scene are visible, and no clipping ancestor cuts the point away.
    bool isTouchOnButton(const platform::Touch* touch) const;

    // Adds a label (white, black shadow at shadowOffset without blur) to the picture at z 10, tag 324:
    // anchored at anchor, placed at offset from the picture's centre, in the given font file and size.
    // Its scale undoes the resting scale at the time of the call, so the text keeps its font size.
    platform::Label* AddTextToGameButton(const std::string& text, float fontSize, const std::string& font,
                                         const platform::Vec2& anchor, const platform::Vec2& offset,
                                         const platform::Size& shadowOffset);
    // The label added by AddTextToGameButton, or null.
    platform::Label* getTextLabel() const;
    // Colour of the label's text.
    void setTextLabelColor(const platform::Color4B& color);
    // Turns on the label's outline (owners typically use black and 5).
    void setTextOutline(const platform::Color4B& color, int width);

    // Sets the resting scale (and the pressed scale, 0.88 of it) and scales the node to it.
    void setScalePersistent(float scale);
    // The resting scale.
    float getScalePersistent() const { return persistentScale_; }
    // Sets the resting scale so the picture is width points wide in the parent's space.
    void fitWidth(float width);
    // Sets the resting scale so the picture is height points high in the parent's space.
    void fitHeight(float height);
    // An inactive button cannot be pressed (owners turn buttons off while hidden or animating away).
    void setActive(bool active) { active_ = active; }
    bool getActive() const { return active_; }
    // The id the group reports when this button is clicked.
    int getClickableID() const { return clickableId_; }
    // True when stayUp() starts the idle wobble.
    bool hasIdleAnimation() const { return idleAnimation_; }
    // The picture (the wobble runs on it; the label is its child).
    platform::Sprite* getSprite() const { return sprite_; }

    // Press feedback: the click sound, the bouncing squeeze and the darkening.
    void goDown();
    // Release feedback: the bounce back to the resting scale and the normal colour.
    void goUp();
    // Idle state: restarts the wobble on the picture when the idle animation is on.
    void stayUp();

    // Prefer create().
    GameButton() = default;
    ~GameButton() override = default;

private:
    platform::Sprite* sprite_ = nullptr;
    int clickableId_ = -1;
    float persistentScale_ = 1;
    bool active_ = true;
    bool idleAnimation_ = true;
    float normalScale_ = 1;
    float pressedScale_ = kPressedFraction;
};
