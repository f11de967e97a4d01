/*
 * Connects one touch listener to a window and its group of buttons. Each touch phase goes to the
 * group first and then to the window; on release the group's id decides whether the window closes
 * and which action runs. initWindow() comes first, because the methods that add buttons or content
 * return null without a window, and finishButtons() follows the last button. Showing and closing
 * also switch touch swallowing on and off.
 */
#include "ui/WindowLayer.h"

#include "platform/core/Director.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"

WindowLayer::WindowLayer() : group_(std::make_unique<GameButtonGroup>()) {}

// Defined here, where GameButtonGroup is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
WindowLayer::~WindowLayer() = default;

platform::Size WindowLayer::screen() const { return platform::Director::getInstance()->getVisibleSize(); }

bool WindowLayer::initWindow(const std::string& picture, const platform::Size& pictureCorner,
                             const platform::Size& margin, const platform::Size& windowSize, float restingY) {
    // A second call is refused, so the layer cannot end up with two windows or two listeners.
    if (window_) return false;
    window_ = GameWindow::create(picture, pictureCorner, margin, windowSize, restingY, screen());
    if (!window_) return false;
    addChild(window_);
    window_->setBackKeyCallback([this] { onBackKeyClosed(); });

    listener_ = platform::EventListenerTouchOneByOne::create();
    // Stays off until showWindow(), so a layer that is built but not shown does not hold back
    // touches.
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](platform::Touch* t, platform::Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](platform::Touch* t, platform::Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](platform::Touch* t, platform::Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](platform::Touch* t, platform::Event* e) { onTouchCancelled(t, e); };
    platform::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    window_->setTouchListener(listener_.get());
    return true;
}

GameButton* WindowLayer::addButton(const std::string& picture, int id, const platform::Vec2& position,
                                   bool idleAnimation) {
    if (!window_) return nullptr;
    GameButton* button = GameButton::create(picture, id, idleAnimation);
    if (!button) return nullptr;
    button->setPosition(position);
    window_->addChild(button, GameWindow::kOwnerZ);
    group_->addButton(button);
    return button;
}

GameButton* WindowLayer::addCloseButton(int id) {
    if (!window_) return nullptr;
    const platform::Size size = window_->getWindowSize();
    const float cw = window_->getMargin().width;
    // x counts from the window's centre line and y from its bottom edge. A 600 x 400 window with
    // margin 20 puts the button at (300 - 8, 400 - 8) = (292, 392).
    GameButton* close = addButton("window/close_button_margined.png", id,
                                  {size.width / 2 - 0.4f * cw, size.height - 0.4f * cw});
    if (close) close->fitWidth(0.15f * screen().width);
    return close;
}

WindowContent* WindowLayer::addContent(platform::Node* header, platform::Node* scrollNode) {
    if (!window_) return nullptr;
    WindowContent* content = WindowContent::create(header, scrollNode);
    if (content) window_->addContent(content);
    return content;
}

WindowContent* WindowLayer::addStillContent() {
    platform::Node* header = platform::Node::create();
    header->setContentSize({10, 10});
    platform::Node* scroll = platform::Node::create();
    scroll->setContentSize({10, 1});
    return addContent(header, scroll);
}

void WindowLayer::finishButtons() {
    group_->reset();
    if (window_) window_->setButtonGroup(group_.get());
}

bool WindowLayer::isWindowShown() const { return window_ && window_->getIsActive(); }

void WindowLayer::showWindow(float delay, float speed) {
    if (!window_) return;
    // The window_ check covers listener_ too, as initWindow() creates it right after the window.
    listener_->setSwallowTouches(true);
    window_->appear(delay, speed);
}

void WindowLayer::closeWindow() {
    if (!window_) return;
    listener_->setSwallowTouches(false);
    window_->disappear();
}

bool WindowLayer::onTouchBegan(platform::Touch* touch, platform::Event* event) {
    // Returning false leaves the touch unclaimed.
    if (!isWindowShown()) return false;
    // The last argument is the phase: 0 for began, 1 for moved, 2 for ended.
    group_->handleTouch(touch, event, 0);
    window_->handleTouch(touch, event, 0);
    return true;
}

void WindowLayer::onTouchMoved(platform::Touch* touch, platform::Event* event) {
    if (!window_) return;
    group_->handleTouch(touch, event, 1);
    window_->handleTouch(touch, event, 1);
}

void WindowLayer::onTouchEnded(platform::Touch* touch, platform::Event* event) {
    if (!window_) return;
    const int id = group_->handleTouch(touch, event, 2);
    window_->handleTouch(touch, event, 2);
    // The window has had its end phase by now, so this return skips only the button action. It
    // applies when the id is negative or the window is no longer active, which stops a second
    // release from acting while it leaves.
    if (id < 0 || !window_->getIsActive()) return;
    // Closing comes before the action, so onButtonReleased() already finds the window leaving.
    if (!staysOpenFor(id)) closeWindow();
    onButtonReleased(id);
}

void WindowLayer::onTouchCancelled(platform::Touch* touch, platform::Event* event) {
    if (!window_) return;
    // The window still gets the end phase so it can finish its own touch handling, but no id is
    // read here and no button action follows.
    if (touch && touch->getId() == 0) group_->cancelClicked();
    window_->handleTouch(touch, event, 2);
}
