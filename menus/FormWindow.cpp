/*
 * Builds a form from a heading, text boxes and a message line, and routes touches and keys to it
 * while it is shown and not busy. A subclass calls initForm, then addField for each box, then
 * finishForm, because each step hangs its parts on the window made by the first. Showing the form
 * switches the event dispatcher to text editing, a setting outside the window, so the ways of
 * leaving it have to switch it back.
 */
#include "menus/FormWindow.h"

#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/nodes/Label.h"
#include "ui/GameWindow.h"
#include "ui/TextField.h"

using namespace platform;

bool FormWindow::initForm(float widthOfScreen, float heightOfScreen, const std::string& title) {
    const Size sc = screen();
    const float m = sc.width / 32;
    size_ = Size(widthOfScreen * sc.width, heightOfScreen * sc.height);
    const float W = size_.width, H = size_.height;
    // The last argument centres the window: a height of 0.4 of the screen leaves 0.3 above and
    // below.
    if (!initWindow("window/box_corner_top_left_3d_khaki.png", Size(130, 130), Size(m, m), size_, (sc.height - H) / 2))
        return false;
    addCloseButton(1);
    Label* heading = Label::createWithTTF(title, "fonts/Lato.ttf", 0.045f * sc.height * 0.62f, Size(W - 6 * m, 0),
                                          TextHAlignment::CENTER, TextVAlignment::TOP);
    if (!heading) return false;
    heading->setTextColor(Color4B(80, 0, 0, 255));
    heading->setAnchorPoint({0.5f, 1});
    heading->setPosition(0, H - 1.75f * m);
    getWindow()->addChild(heading, GameWindow::kOwnerZ);
    return true;
}

bool FormWindow::addField(const std::string& caption, float y, bool secret, std::size_t maxBytes) {
    const Size sc = screen();
    const Size box(size_.width - 4 * sc.width / 32, 0.07f * 0.62f * sc.height);
    TextField* field = TextField::create(caption, box, secret, maxBytes);
    if (!field) return false;
    field->setPosition(0, y);
    getWindow()->addChild(field, GameWindow::kOwnerZ);
    // The listener keeps the index and looks the field up at each touch; the index stays right
    // because fields are only appended.
    const int index = int(fields_.size());
    fields_.push_back(field);
    // A touch on a box focuses it; it is taken before the window's own listener sees it.
    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this, index](Touch* t, Event*) {
        // Returning false leaves the touch to other listeners, so a busy or hidden form does not
        // swallow it.
        if (!isWindowShown() || busy_ || !fields_[std::size_t(index)]->containsWorldPoint(t->getLocation())) return false;
        focusField(index);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, field);
    return true;
}

bool FormWindow::finishForm(float messageY) {
    const float m = screen().width / 32;
    message_ = Label::createWithTTF(" ", "fonts/ubuntu_r.ttf", 0.032f * 0.62f * screen().height,
                                    Size(size_.width - 4 * m, 0), TextHAlignment::CENTER, TextVAlignment::TOP);
    if (!message_) return false;
    message_->setAnchorPoint({0.5f, 1});
    message_->setPosition(0, messageY);
    getWindow()->addChild(message_, GameWindow::kOwnerZ);
    addStillContent();
    finishButtons();

    // Typing goes to the focused field; Tab moves on, Enter submits.
    keys_ = EventListenerKeyboard::create();
    keys_->onTextInput = [this](const std::string& text, Event* e) {
        if (!isWindowShown() || busy_) return;
        for (TextField* f : fields_)
            if (f->isFocused()) f->insertText(text);
        e->stopPropagation();
    };
    keys_->onKeyPressed = [this](KeyCode key, Event* e) {
        if (!isWindowShown() || busy_) return;
        if (key == KeyCode::Backspace) {
            for (TextField* f : fields_)
                if (f->isFocused()) f->deleteBackward();
        } else if (key == KeyCode::Tab) {
            int focused = 0;
            for (int i = 0; i < int(fields_.size()); ++i)
                if (fields_[std::size_t(i)]->isFocused()) focused = i;
            // Wraps at the end: with three fields, 2 goes to 3 % 3 = 0. With none focused the
            // search leaves 0, so Tab goes to field 1. The modulo needs at least one field.
            focusField((focused + 1) % int(fields_.size()));
        } else if (key == KeyCode::Enter) {
            submit(false);
        } else {
            // Other keys return before stopPropagation, so Escape can still reach the listener
            // that closes the window.
            return;
        }
        e->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_.get(), this);
    return true;
}

FormWindow::~FormWindow() {
    *alive_ = false;
    // A window destroyed while shown would otherwise leave the dispatcher in text editing for
    // whatever comes next.
    if (isWindowShown()) endEditing();
}

void FormWindow::focusField(int index) {
    for (int i = 0; i < int(fields_.size()); ++i) fields_[std::size_t(i)]->setFocused(i == index);
}

void FormWindow::showForm() {
    busy_ = false;
    Director::getInstance()->getEventDispatcher()->setTextEditing(true);
    showWindow(0, 1);
}

void FormWindow::say(const std::string& text, bool error) {
    // Needs the label made by finishForm, so it must not be called before that has succeeded.
    message_->setString(text);
    message_->setTextColor(error ? Color4B(190, 20, 20, 255) : Color4B(60, 40, 20, 255));
}

void FormWindow::endEditing() { Director::getInstance()->getEventDispatcher()->setTextEditing(false); }

void FormWindow::onBackKeyClosed() {
    // Editing ends before the subclass hears of the cancel, so onCancelled already runs with
    // normal key handling.
    endEditing();
    onCancelled();
}
