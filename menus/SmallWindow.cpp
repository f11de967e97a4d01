/*
 * Builds a window in steps that depend on each other: the frame first, then the buttons with their
 * final scale, then the message, and the finish last. Each button is remembered in buttons_, from
 * which addMessage works out how much height the text has and getButton finds a button by id.
 */
#include "menus/SmallWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/nodes/Label.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"

using namespace platform;

bool SmallWindow::initSmallWindow(float width, float height) {
    const Size sc = screen();
    const float m = sc.width / 32;
    if (!initWindow("window/box_corner_top_left_3d_khaki.png", Size(130, 130), Size(m, m), Size(width, height),
                    (sc.height - height) / 2))
        return false;
    GameButton* close = addCloseButton();
    if (!close) return false;
    // The close button is in the list too, so getButton(1) finds it; addMessage skips it by that
    // id.
    buttons_.push_back(close);
    return true;
}

GameButton* SmallWindow::addLabelledButton(const std::string& picture, int id, float x, float y,
                                           const std::string& text, float textSize, float textOffset,
                                           const Size& shadow, int outline) {
    const Size size = getWindow()->getWindowSize();
    // x counts from the window's middle, so 0 is centred, and y from its bottom edge.
    GameButton* button = addButton(picture, id, Vec2(x * size.width, y * size.height));
    if (!button) return nullptr;
    const float offset = textOffset * button->getContentSize().width;
    button->AddTextToGameButton(text, textSize, "fonts/Playball.ttf", {0.5f, 0.5f}, {offset, 0}, shadow);
    if (outline > 0) button->setTextOutline(Color4B(0, 0, 0, 255), outline);
    // A text moved off the centre makes room for the picture's icon: it keeps within the rest.
    if (Label* label = button->getTextLabel()) {
        // A picture 500 wide with an offset of 0.1 leaves (0.88 - 0.2) * 500 = 340; a text 400
        // wide is then scaled by 0.85. The offset counts twice because the text stays centred on
        // its shifted point.
        const float room = (0.88f - 2 * std::fabs(textOffset)) * button->getContentSize().width;
        const float wide = label->getBoundingBox().size.width;
        if (wide > room && wide > 0) label->setScale(label->getScale() * room / wide);
    }
    buttons_.push_back(button);
    return button;
}

Label* SmallWindow::addMessage(const std::string& text, const std::string& font, float size, float inset) {
    const Size W = getWindow()->getWindowSize();
    const float m = getWindow()->getMargin().width;
    Label* label = Label::createWithTTF(text, font, size, Size(W.width - inset * m, 0), TextHAlignment::CENTER,
                                        TextVAlignment::TOP);
    const float top = W.height - 1.75f * m;
    // The text ends a little above the highest button on the frame (the close button sits in the corner).
    float floor = 0;
    // The top edge of a button is its centre plus half its scaled height, so a button scaled after
    // this call would be measured wrongly.
    for (GameButton* b : buttons_)
        if (b->getClickableID() != 1)
            floor = std::max(floor, b->getPositionY() + 0.5f * b->getContentSize().height * b->getScalePersistent());
    const float room = top - floor - 0.02f * W.height;
    // The font shrinks by one unit a time until the text fits or the size reaches 8; a very long
    // text can therefore still be too tall at the end. Wrapping changes with the size, so the
    // height is measured anew each time.
    for (float s = size; label->getContentSize().height > room && s > 8; s -= 1) label->setFontSize(s);
    label->setTextColor(Color4B(80, 0, 0, 255));
    label->setAnchorPoint({0.5f, 1});
    label->setPosition(0, top);
    getWindow()->addChild(label, GameWindow::kOwnerZ);
    message_ = label;
    return label;
}

void SmallWindow::finishSmallWindow() {
    addStillContent();
    finishButtons();
}

// Returns the first button with the id, in the order they were added.
GameButton* SmallWindow::getButton(int id) const {
    for (GameButton* b : buttons_)
        if (b->getClickableID() == id) return b;
    return nullptr;
}

void SmallWindow::showTheWindow(float delay) { showWindow(delay, 1); }
