/*
 * Builds a framed pop-up, moves it in and out with actions, and scrolls its active content by
 * setting the y of the scroll node. Laying out a content yields its scroll bounds; handleTouch()
 * then moves the node during a drag and measures a velocity, and after the release updateScroll()
 * carries on with inertia or a spring. The two share scrollPosition_ and velocity_, and dragging_
 * decides which of them moves the content. active_ gates touches, the back key and scrolling,
 * while the tint is still placed during the leave.
 */
#include "ui/GameWindow.h"

#include <algorithm>
#include <cmath>

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButtonGroup.h"
#include "ui/WindowContent.h"

namespace {

// The sound of a window coming in or going out.
constexpr const char* kInOutSound = "Sounds/WindowInOut.wav";
// Time the spring back takes to reach the bound.
constexpr float kSpringTime = 0.3f;
// A release this long after the finger's last movement does not fling the content.
constexpr float kStaleSample = 0.1f;

// One piece of the frame: a rectangle of the picture scaled to a displayed size, maybe mirrored.
platform::Sprite* framePiece(const std::string& picture, const platform::Rect& source, const platform::Size& shown,
                             bool mirrorX, bool mirrorY) {
    platform::Sprite* s = platform::Sprite::create(picture, source);
    if (!s) return nullptr;
    s->setScale(shown.width / source.size.width, shown.height / source.size.height);
    s->setFlippedX(mirrorX);
    s->setFlippedY(mirrorY);
    return s;
}

// The action wrapped in a speed change when speed is not 1.
platform::Action* atSpeed(platform::ActionInterval* action, float speed) {
    // A speed of zero or less also plays at the normal rate; with a factor of zero the window
    // would never arrive.
    if (speed == 1.f || speed <= 0.f) return action;
    return platform::Speed::create(action, speed);
}

} // namespace

GameWindow* GameWindow::create(const std::string& picture, const platform::Size& pictureCorner,
                               const platform::Size& margin, const platform::Size& windowSize, float restingY,
                               const platform::Size& screenSize) {
    auto* w = new GameWindow();
    // A failure part-way releases the sole reference, which also frees the pieces already added.
    // On success the caller gets an autoreleased window and must add it to a parent or retain it.
    if (!w->initWithFrame(picture, pictureCorner, margin, windowSize, restingY, screenSize)) {
        w->release();
        return nullptr;
    }
    w->autorelease();
    return w;
}

bool GameWindow::initWithFrame(const std::string& picture, const platform::Size& pictureCorner,
                               const platform::Size& margin, const platform::Size& windowSize, float restingY,
                               const platform::Size& screenSize) {
    using platform::Rect;
    using platform::Size;
    using platform::Vec2;
    if (!Node::init()) return false;
    platform::Sprite* whole = platform::Sprite::create(picture);
    if (!whole) return false;
    const float pw = whole->getContentSize().width, ph = whole->getContentSize().height;
    const float a = pictureCorner.width, b = pictureCorner.height;
    // The edges and the fill are cut from what the corner leaves over, pw - a by ph - b, and
    // framePiece() divides by the source size, so neither part may be empty.
    if (a <= 0 || b <= 0 || a >= pw || b >= ph) {
        platform::log::print("__ GameWindow: corner %.0f x %.0f does not fit the picture %s", a, b, picture.c_str());
        return false;
    }
    windowSize_ = windowSize;
    margin_ = margin;
    restingY_ = restingY;
    screenSize_ = screenSize;
    const float W = windowSize.width, H = windowSize.height, cw = margin.width, ch = margin.height;

    // Nine pieces from four rectangles of the picture (pixels, y down).
    const Rect corner(0, 0, a, b), topEdge(a, 0, pw - a, b), leftEdge(0, b, a, ph - b), fill(a, b, pw - a, ph - b);
    // The border comes off both sides: W = 600 with cw = 50 leaves a top edge 500 wide.
    const Size cornerShown(cw, ch), horizontalShown(W - 2 * cw, ch), verticalShown(cw, H - 2 * ch);
    struct Piece {
        Rect source;
        Size shown;
        bool mirrorX, mirrorY;
        Vec2 centre;
    };
    const Piece pieces[] = {
        {corner, cornerShown, false, false, {-W / 2 + cw / 2, H - ch / 2}},
        {corner, cornerShown, true, false, {W / 2 - cw / 2, H - ch / 2}},
        {corner, cornerShown, false, true, {-W / 2 + cw / 2, ch / 2}},
        {corner, cornerShown, true, true, {W / 2 - cw / 2, ch / 2}},
        {topEdge, horizontalShown, false, false, {0, H - ch / 2}},
        {topEdge, horizontalShown, false, true, {0, ch / 2}},
        {leftEdge, verticalShown, false, false, {-W / 2 + cw / 2, H / 2}},
        {leftEdge, verticalShown, true, false, {W / 2 - cw / 2, H / 2}},
    };
    for (const Piece& p : pieces) {
        platform::Sprite* s = framePiece(picture, p.source, p.shown, p.mirrorX, p.mirrorY);
        if (!s) return false;
        s->setPosition(p.centre);
        addChild(s, kFrameZ);
    }
    platform::Sprite* middle = framePiece(picture, fill, Size(W - 2 * cw, H - 2 * ch), false, false);
    if (!middle) return false;
    // Anchored at its bottom centre, the fill starts exactly where the bottom border ends.
    middle->setAnchorPoint({0.5f, 0});
    middle->setPosition(0, ch);
    addChild(middle, 0);

    tint_ = platform::Sprite::create("window/tint_filter.png");
    if (!tint_) return false;
    tint_->setOpacity(0);
    addChild(tint_, kTintZ);

    contentHolder_ = platform::Node::create();
    contentHolder_->setPosition(0, 0);
    addChild(contentHolder_, kContentZ);

    // The origin is the frame's bottom edge, so at this height the whole frame is above the
    // screen. disappear() moves back to the same height.
    setPosition(screenSize.width / 2, 1.1f * screenSize.height);
    setVisible(false);
    setContentSize(windowSize);
    // Needs tint_, screenSize_ and the position set above, because it converts the screen's centre
    // into window space.
    placeTint();
    active_ = false;
    dragging_ = false;
    activeContentIndex_ = 0;
    backKeyCloses_ = true;
    maximumSpeed_ = int(2 * platform::Director::getInstance()->getVisibleSize().height);
    schedule([this](float dt) { updateScroll(dt); }, "GameWindow.updateScroll");
    initKeys();
    return true;
}

GameWindow::~GameWindow() {
    // Balances the retain in addContent(); the content holder has its own reference to each child.
    for (WindowContent* c : contents_) c->release();
}

float GameWindow::clockNow() { return float(platform::Director::getInstance()->getScheduler()->getTime()); }

void GameWindow::addContent(WindowContent* content) {
    if (!content) return;
    content->retain();
    contents_.push_back(content);
    contentHolder_->addChild(content);
    resetContentSize(content);
}

WindowContent* GameWindow::getActiveContent() const {
    // With no contents the index 0 is already out of range, so callers must expect null.
    if (activeContentIndex_ < 0 || activeContentIndex_ >= int(contents_.size())) return nullptr;
    return contents_[activeContentIndex_];
}

// Stacks the content from the top down: the header scaled to the inner width, then the viewport in
// the height that is left. The header must come first because its scaled height decides the
// viewport's.
void GameWindow::resetContentSize(WindowContent* content) {
    if (!content) return;
    const float W = windowSize_.width, H = windowSize_.height, cw = margin_.width, ch = margin_.height;
    const float innerWidth = W - 2 * cw;

    platform::Node* header = content->getHeader();
    const float headerWidth = header->getContentSize().width;
    header->setScale(headerWidth > 0 ? innerWidth / headerWidth : 1.f);
    header->setAnchorPoint({0.5f, 1});
    header->setPosition(0, H - ch);
    const float headerHeight = header->getContentSize().height * header->getScaleY();

    // With H = 800, ch = 50 and a scaled header height of 80, h is 800 - 100 - 80 = 620. A header
    // taller than the inner height leaves a viewport of height 0, not a negative one.
    const float w = innerWidth, h = std::max(0.f, H - 2 * ch - headerHeight);
    platform::ClippingNode* viewport = content->getViewport();
    viewport->setContentSize({w, h});
    viewport->setPosition(0, ch);
    platform::DrawNode* stencil = content->getStencil();
    stencil->clear();
    // The clip rectangle has its origin at the middle of the bottom edge, the same area that
    // handleTouch() tests for the start of a drag.
    const platform::Vec2 rect[4] = {{-w / 2, 0}, {w / 2, 0}, {w / 2, h}, {-w / 2, h}};
    stencil->drawSolidPoly(rect, 4, platform::Color4F(1, 1, 1, 1));

    platform::Node* scroll = content->getScrollNode();
    const float scrollWidth = scroll->getContentSize().width;
    scroll->setScale(scrollWidth > 0 ? w / scrollWidth : 1.f);
    const float d = h - scroll->getContentSize().height * scroll->getScaleY();
    // A scroll node 1000 high in a viewport of 620 gives d = -380, so it travels between -380 and
    // 0. One that fits gets a range of a single point, which keeps lower below upper.
    content->setBounds(d <= 0 ? d : -1.f, 0.f);
    scroll->setPositionY(content->getLowerBound());
    // The scroll state describes the active content, so laying out another one must not touch it.
    // For the active one, old motion is dropped, or updateScroll() would pull the node back to a
    // position from the previous layout.
    if (content == getActiveContent()) {
        scrollPosition_ = content->getLowerBound();
        velocity_ = 0;
        springing_ = false;
    }
}

void GameWindow::resetActiveContentSize() {
    if (activeContentIndex_ >= 0) resetContentSize(getActiveContent());
}

void GameWindow::setButtonGroup(GameButtonGroup* group) {
    buttonGroup_ = group;
    // This turns the group off even if the window is already shown, so set the group before
    // appear().
    if (buttonGroup_) buttonGroup_->setActive(false);
}

void GameWindow::appear(float delay, float speed) {
    using namespace platform;
    SoundManager::getInstance()->playSoundEffect(kInOutSound, delay);
    if (buttonGroup_) buttonGroup_->setActive(true);
    // A call on a window that is already active keeps the scroll position and a drag in progress.
    if (activeContentIndex_ >= 0 && !active_) {
        if (WindowContent* c = getActiveContent()) resetContentSize(c);
        velocity_ = 0;
        dragging_ = false;
    }
    setPositionY(screenSize_.height);
    setVisible(true);
    // The tint is a child and jumps with the window, so it is put back over the screen at once.
    placeTint();

    // The squash starts 0.1 s into the drop, widens the window by 8 % while flattening it by 8 %,
    // and is back at full scale after 0.3 s.
    auto* squash = Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.1f, 1.08f, 0.92f), ScaleTo::create(0.1f, 1.f, 1.f));
    auto* drop = Sequence::create(
        DelayTime::create(delay + 0.01f),
        Spawn::create(EaseElasticOut::create(MoveTo::create(0.5f, Vec2(getPositionX(), restingY_)), 0.5f), squash));
    auto* fade = Sequence::create(DelayTime::create(delay + 0.01f), FadeIn::create(0.5f));
    tint_->stopAllActions();
    // Must come before the new actions run. It also cancels a leave still under way, whose final
    // goInvisible() would otherwise hide the window that has just come back.
    stopAllActions();
    // The speed applies to the whole sequence, including its delay: a delay of 1 s at speed 2
    // lasts about 0.5 s.
    runAction(atSpeed(drop, speed));
    tint_->runAction(atSpeed(fade, speed));
    // Set without waiting for the drop, so touches and the back key already count during the
    // delay.
    active_ = true;
}

void GameWindow::disappear() {
    using namespace platform;
    // Leaving twice would replay the sound and restart the move of a window already on its way out.
    if (!active_) return;
    SoundManager::getInstance()->playSoundEffect(kInOutSound, 0.2f);
    if (buttonGroup_) buttonGroup_->setActive(false);
    stopAllActions();
    // The short scale back to 1 undoes a squash that stopAllActions() may have cut off half-way.
    auto* leave = Spawn::create(EaseBackIn::create(MoveTo::create(0.5f, Vec2(getPositionX(), 1.1f * screenSize_.height))),
                                ScaleTo::create(0.1f, 1.f));
    runAction(Sequence::create(leave, CallFunc::create([this] { goInvisible(); })));
    tint_->stopAllActions();
    tint_->runAction(FadeOut::create(1.f));
    active_ = false;
    dragging_ = false;
}

void GameWindow::goInvisible() { setVisible(false); }

void GameWindow::handleTouch(platform::Touch* touch, platform::Event*, int phase) {
    if (!touch || touch->getId() != 0 || !active_) return;
    WindowContent* content = getActiveContent();
    if (!content) return;
    platform::Node* scroll = content->getScrollNode();
    const float touchY = touch->getLocation().y;
    switch (phase) {
    case 0: {
        const platform::Vec2 p = content->getViewport()->convertToNodeSpace(touch->getLocation());
        const platform::Size v = content->getViewport()->getContentSize();
        if (p.x > -v.width / 2 && p.x < v.width / 2 && p.y > 0 && p.y < v.height) {
            dragging_ = true;
            velocity_ = 0;
            springing_ = false;
            // During a drag scrollPosition_ stays at the node's y from the touch start, and each
            // move adds the finger's total offset to it. Reading the node also catches content in
            // mid-fling or mid-spring where it is.
            scrollPosition_ = lastSamplePosition_ = scroll->getPositionY();
            touchStartY_ = touchY;
            lastSampleTime_ = clockNow();
        }
        break;
    }
    case 1: {
        if (!dragging_) break;
        // While a button is held the content stays; it follows from where the finger leaves the button.
        if (buttonGroup_ && buttonGroup_->getPressedButton()) {
            touchStartY_ = touchY;
            break;
        }
        const float lower = content->getLowerBound(), upper = content->getUpperBound();
        const float offset = std::trunc(touchY - touchStartY_);
        const float target = std::trunc(scrollPosition_ + offset);
        float y = target;
        // Beyond a bound the content follows at a tenth of the distance: with lower = -380 a
        // target of -435 is 55 too far and gives trunc(-385.5) = -385.
        if (target <= lower)
            y = std::trunc(lower + (target - lower) * 0.1f);
        else if (target >= upper)
            y = std::trunc(upper + (target - upper) * 0.1f);
        scroll->setPositionY(y);
        const float now = clockNow();
        // Moves that arrive closer together are gathered into one sample, so the divisor is never
        // zero or tiny. A step of 12 points in 0.03 s gives 400 points per second.
        if (now - lastSampleTime_ > 0.02f) {
            velocity_ = (y - lastSamplePosition_) / (now - lastSampleTime_);
            lastSampleTime_ = now;
            lastSamplePosition_ = y;
        }
        if (!std::isfinite(velocity_)) velocity_ = 0;
        velocity_ = std::clamp(velocity_, -float(maximumSpeed_), float(maximumSpeed_));
        break;
    }
    case 2:
        if (!dragging_) break;
        dragging_ = false;
        // Hands the final y to updateScroll(). It may lie outside the bounds, in which case the
        // next frame starts the spring from here with the measured velocity.
        scrollPosition_ = scroll->getPositionY();
        springing_ = false;
        // A finger that rested before lifting does not fling.
        if (clockNow() - lastSampleTime_ > kStaleSample) velocity_ = 0;
        break;
    default:
        break;
    }
}

void GameWindow::placeTint() {
    const platform::Size t = tint_->getContentSize();
    if (t.width <= 0 || t.height <= 0) return;
    // Runs after the frame's actions moved the window: the tint covers exactly the screen, with a
    // little to spare, wherever the window is and however it is squashed.
    const float sx = std::max(std::fabs(getScaleX()), 0.01f), sy = std::max(std::fabs(getScaleY()), 0.01f);
    tint_->setPosition(convertToNodeSpace(platform::Vec2(screenSize_.width / 2, screenSize_.height / 2)));
    // Dividing by the window's own scale cancels it: a tint 100 wide on a screen 500 wide shows at
    // 510 whether sx is 1 or 1.08. The floor of 0.01 above keeps the division finite.
    tint_->setScale(1.02f * screenSize_.width / (t.width * sx), 1.02f * screenSize_.height / (t.height * sy));
}

void GameWindow::updateScroll(float dt) {
    // Done before the active_ test because a leaving window is inactive but still visible and
    // moving.
    if (isVisible()) placeTint();
    elapsedTime_ += dt;
    if (dragging_ || !active_) return;
    WindowContent* content = getActiveContent();
    if (!content) return;
    const float lower = content->getLowerBound(), upper = content->getUpperBound();
    float p = scrollPosition_;
    float v = velocity_;
    const bool inRange = lower <= p && p <= upper;
    // At rest within the bounds there is nothing to do. A running spring must go on even when its
    // curve is already inside the range.
    if (v == 0 && inRange && !springing_) return;
    // A spring runs its course: the bound is reached with zero speed, never passed into a drift.
    if (inRange && !springing_) {
        // Inertia: a tenth slower every frame, stopping below 3 % of the screen width per second.
        p += v * dt;
        v = v * 90 / 100;
        if (std::fabs(std::trunc(v)) < screenSize_.width * 3 / 100) v = 0;
        velocity_ = v;
    } else {
        // Spring back: a cubic that reaches the bound with zero speed after kSpringTime.
        if (!springing_) {
            springStartVelocity_ = v;
            springStartPosition_ = p;
            const bool aboveTop = p > upper;
            const float bound = aboveTop ? upper : lower;
            const float d = bound - (p + kSpringTime * v);
            // Solves for p(T) = bound and p'(T) = 0 with T = 0.3: square = (3d + Tv) / T^2 and
            // cubic = -(2d + Tv) / T^3, both written over T^4 = 0.0081. These numbers have 0.3
            // built in, so kSpringTime cannot change without them. From p = 30, v = 0 and bound 0
            // they give -1000 and about 2222, so p is 15 after 0.15 s and 0 after 0.3 s.
            springCubic_ = -(0.6f * d + 0.09f * v) / 0.0081f;
            springSquare_ = (0.27f * d + 0.027f * v) / 0.0081f;
            springStartTime_ = elapsedTime_;
            // From here on velocity_ holds just the direction, -1 towards upper and 1 towards
            // lower; the real speed was saved in springStartVelocity_.
            velocity_ = aboveTop ? -1.f : 1.f;
            springing_ = true;
        }
        const float tau = elapsedTime_ - springStartTime_;
        p = springStartPosition_ + springStartVelocity_ * tau + springSquare_ * tau * tau + springCubic_ * tau * tau * tau;
        if (tau >= kSpringTime) {
            // A frame rarely lands on 0.3 s exactly, and the cubic is not valid past it, so the
            // position is set to the bound itself. The next frame then finds the content at rest.
            p = velocity_ < 0 ? upper : lower;
            velocity_ = 0;
            springing_ = false;
        }
    }
    scrollPosition_ = p;
    content->getScrollNode()->setPositionY(p);
}

void GameWindow::initKeys() {
    auto* keys = platform::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](platform::KeyCode key, platform::Event* event) { onKeyReleased(key, event); };
    platform::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void GameWindow::onKeyReleased(platform::KeyCode key, platform::Event* event) {
    if (key != platform::KeyCode::Back || !active_) return;
    // Consumed before backKeyCloses_ is tested, so a window that refuses to close still keeps the
    // key from listeners further down.
    if (event) event->stopPropagation();
    if (!backKeyCloses_) return;
    if (touchListener_) touchListener_->setSwallowTouches(false);
    disappear();
    // The leave has just begun and active_ is already false, so the callback may call appear()
    // again to bring the window back.
    if (backKeyCallback_) backKeyCallback_();
}
