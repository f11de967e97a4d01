/*
 * Builds a speech box from separate children placed around one stored rectangle, and drops the
 * whole node in from above. PopDialogBoxOut has to come first, since the texts, the corners and
 * the picture read the rectangle it stores. The node comes to rest at (0, 0), so rectangle
 * coordinates serve directly as child positions. Every part goes through replaceChild, so a
 * repeated call swaps that part and leaves the others alone.
 */
#include "tutorial/TutorialInfoDialogBox.h"

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "tutorial/TutorialPieces.h"

using namespace platform;

namespace {

const char* const kFont = "fonts/ubuntu_r.ttf";

// Replaces a child held in slot by node (or just removes it when node is null).
template <class T>
void replaceChild(Node* parent, T*& slot, T* node, int z, int tag) {
    // The old child leaves before the slot is overwritten. A null node leaves the slot null, so
    // the getters report a part that could not be made as absent.
    if (slot) slot->removeFromParent();
    slot = node;
    if (node) parent->addChild(node, z, tag);
}

} // namespace

TutorialInfoDialogBox* TutorialInfoDialogBox::create() {
    return makeAutoreleased<TutorialInfoDialogBox>();
}

bool TutorialInfoDialogBox::init() {
    if (!Node::init()) return false;
    tutorial::loadSheets();
    setCascadeOpacityEnabled(true);
    return true;
}

void TutorialInfoDialogBox::PopDialogBoxOut(const Rect& rectangle, float delay) {
    boxRectangle_ = rectangle;
    Scale9Sprite* panel = tutorial::createPanel(rectangle.size);
    if (panel) panel->setPosition(rectangle.getMidX(), rectangle.getMidY());
    replaceChild(this, panel_, panel, 0, kPanelTag);

    // Above the screen, then down into place with a small overshoot.
    const Size visible = Director::getInstance()->getVisibleSize();
    // Stops a drop still running from an earlier call, which would otherwise move the node at the
    // same time as the new one.
    stopAllActions();
    setPosition(0, visible.height);
    runAction(Sequence::create(DelayTime::create(delay), EaseBackOut::create(MoveTo::create(kDropSeconds, Vec2(0, 0)))));
}

// The y axis points up, so the top corners use the largest y. A rectangle at (112, 256) sized 416
// by 128 has its top left corner at (112, 384).
Vec2 TutorialInfoDialogBox::getCorner(Corner corner) const {
    const Rect& r = boxRectangle_;
    switch (corner) {
    case kTopLeft: return {r.getMinX(), r.getMaxY()};
    case kTopRight: return {r.getMaxX(), r.getMaxY()};
    case kBottomLeft: return {r.getMinX(), r.getMinY()};
    case kBottomRight: return {r.getMaxX(), r.getMinY()};
    }
    // A value outside the four corners gives the centre of the box.
    return {r.getMidX(), r.getMidY()};
}

void TutorialInfoDialogBox::ShowTheFish(const Vec2& position, float size, int mood) {
    // Any mood other than kShocked shows the happy picture.
    Sprite* mascot = Sprite::createWithSpriteFrameName(mood == kShocked ? "MascotShocked.png" : "MascotHappy.png");
    if (mascot) {
        mascot->setPosition(position);
        // One factor scales both sides, so the shape is kept: a 256-point picture asked for at 128
        // gets 0.5. The check avoids dividing by an empty picture's width.
        if (mascot->getContentSize().width > 0) mascot->setScale(size / mascot->getContentSize().width);
        // On the left half the mascot turns round, so that it always faces the middle of the screen.
        mascot->setFlippedX(position.x < Director::getInstance()->getVisibleSize().width / 2);
    }
    replaceChild(this, mascot_, mascot, 2, kMascotTag);
}

void TutorialInfoDialogBox::WriteInstructionText(const std::string& text, int verticalAlignment) {
    const float t = tutorial::tileWidth();
    const Rect& r = boxRectangle_;
    // The text area is 85% of the box's width and 80% of its height, which leaves a margin at the
    // sides and room below.
    Label* label = Label::createWithTTF(text, kFont, 0.32f * t, Size(0.85f * r.size.width, 0.8f * r.size.height),
                                        TextHAlignment::CENTER,
                                        verticalAlignment == kAlignCentre ? TextVAlignment::CENTER : TextVAlignment::TOP);
    label->setTextColor(Color4B(0, 0, 0, 255));
    // Anchored at its top centre, the label hangs from a point 0.064 tiles under the box's upper
    // edge, whatever its height.
    label->setAnchorPoint({0.5f, 1.f});
    label->setPosition(r.getMidX(), r.getMaxY() - 0.064f * t);
    replaceChild(this, instruction_, label, 1, kInstructionTag);
}

// Both footer texts share one slot, so writing one replaces the other.
void TutorialInfoDialogBox::WriteTouchToStartText() { writeFooter("Touch anywhere to begin"); }

void TutorialInfoDialogBox::WriteTrtItText() { writeFooter("Look and repeat!"); }

void TutorialInfoDialogBox::writeFooter(const std::string& text) {
    const float t = tutorial::tileWidth();
    const Rect& r = boxRectangle_;
    Label* label = Label::createWithTTF(text, kFont, 0.4f * t, Size(20 * t, 1.2f * t), TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    label->setTextColor(Color4B(255, 0, 0, 255));
    // The label is 1.2 tiles high and centred 0.6 above the box's lower edge, so its area starts
    // exactly on that edge.
    label->setPosition(r.getMidX(), r.getMinY() + 0.6f * t);
    replaceChild(this, footer_, label, 1, kFooterTag);
}

void TutorialInfoDialogBox::DrawSpecialBubbleInstructionTutorial() {
    const Rect& r = boxRectangle_;
    Sprite* picture = Sprite::createWithSpriteFrameName("SpecialBubbleTutorial.png");
    if (picture) {
        picture->setPosition(r.getMidX(), r.getMidY());
        // Fits the picture to 90% of the box's width; its height follows from its own proportions
        // and is not checked against the box.
        if (picture->getContentSize().width > 0) picture->setScale(0.9f * r.size.width / picture->getContentSize().width);
    }
    replaceChild(this, picture_, picture, 2, kPictureTag);
}
