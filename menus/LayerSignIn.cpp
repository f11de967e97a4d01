#include "menus/LayerSignIn.h"

#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/services/SocialHost.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"
#include "ui/TextField.h"

using namespace platform;

LayerSignIn* LayerSignIn::pInstance = nullptr;

namespace {
// Longest name, password and address the service takes, in bytes.
constexpr std::size_t kMaxName = 40, kMaxPassword = 256, kMaxAddress = 200;
const Color4B kDarkRed(80, 0, 0, 255);
} // namespace

LayerSignIn* LayerSignIn::create() {
    auto* layer = new LayerSignIn();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerSignIn::init() {
    if (!Layer::init()) return false;
    const Size sc = screen();
    const float m = sc.width / 32;
    const float W = 0.9f * sc.width, H = 0.62f * sc.height;
    if (!initWindow("window/box_corner_top_left_3d_khaki.png", Size(130, 130), Size(m, m), Size(W, H), (sc.height - H) / 2))
        return false;
    addCloseButton(kClose);

    Label* title = Label::createWithTTF("Connect with your Fizzlemoor account", "fonts/Lato.ttf", 0.045f * H,
                                        Size(W - 6 * m, 0), TextHAlignment::CENTER, TextVAlignment::TOP);
    if (!title) return false;
    title->setTextColor(kDarkRed);
    title->setAnchorPoint({0.5f, 1});
    title->setPosition(0, H - 1.75f * m);
    getWindow()->addChild(title, GameWindow::kOwnerZ);

    // Three fields under the title, each a caption above its box.
    const Size box(W - 4 * m, 0.07f * H);
    const char* const captions[3] = {"Name", "Password", "Service address"};
    const bool secret[3] = {false, true, false};
    const std::size_t limits[3] = {kMaxName, kMaxPassword, kMaxAddress};
    const float firstY = 0.70f * H, step = 0.145f * H;
    for (int i = 0; i < 3; ++i) {
        TextField* field = TextField::create(captions[i], box, secret[i], limits[i]);
        if (!field) return false;
        field->setPosition(0, firstY - float(i) * step);
        getWindow()->addChild(field, GameWindow::kOwnerZ);
        fields_.push_back(field);
        // A touch on a box focuses it; it is taken before the window's own listener sees it.
        auto* touch = EventListenerTouchOneByOne::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [this, i](Touch* t, Event*) {
            if (!isWindowShown() || busy_ || !fields_[std::size_t(i)]->containsWorldPoint(t->getLocation())) return false;
            focusField(i);
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, field);
    }

    message_ = Label::createWithTTF(" ", "fonts/ubuntu_r.ttf", 0.032f * H, Size(W - 4 * m, 0), TextHAlignment::CENTER,
                                    TextVAlignment::TOP);
    if (!message_) return false;
    message_->setAnchorPoint({0.5f, 1});
    message_->setPosition(0, firstY - 2 * step - 0.07f * H);
    getWindow()->addChild(message_, GameWindow::kOwnerZ);

    GameButton* signIn = addButton("buttons/btn_ok.png", kSignIn, Vec2(0.22f * W, 0.15f * H));
    GameButton* make = addButton("buttons/btn_connect.png", kCreate, Vec2(-0.22f * W, 0.15f * H));
    if (!signIn || !make) return false;
    signIn->AddTextToGameButton("Sign in", 62, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    signIn->setTextOutline(Color4B(0, 0, 0, 255), 4);
    signIn->fitHeight(0.13f * sc.width);
    make->AddTextToGameButton("Create", 62, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    make->setTextOutline(Color4B(0, 0, 0, 255), 4);
    make->fitHeight(0.13f * sc.width);
    addStillContent();
    finishButtons();

    // Typing goes to the focused field; Tab moves on, Enter signs in.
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
            for (int i = 0; i < 3; ++i)
                if (fields_[std::size_t(i)]->isFocused()) focused = i;
            focusField((focused + 1) % 3);
        } else if (key == KeyCode::Enter) {
            submit(false);
        } else {
            return;
        }
        e->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_.get(), this);
    pInstance = this;
    return true;
}

LayerSignIn::~LayerSignIn() {
    *alive_ = false;
    if (pInstance == this) pInstance = nullptr;
    if (isWindowShown()) endEditing();
}

void LayerSignIn::focusField(int id) {
    for (int i = 0; i < int(fields_.size()); ++i) fields_[std::size_t(i)]->setFocused(i == id);
}

void LayerSignIn::showTheWindow(std::function<void()> proceed) {
    proceed_ = std::move(proceed);
    busy_ = false;
    SocialHost* host = SocialHost::getInstance();
    if (fields_[kName]->getText().empty()) fields_[kName]->setText(host->getAccountName());
    fields_[kPassword]->setText("");
    fields_[kAddress]->setText(host->getServiceAddress());
    focusField(fields_[kName]->getText().empty() ? kName : kPassword);
    say("Sign in, or create an account on the service.", false);
    Director::getInstance()->getEventDispatcher()->setTextEditing(true);
    showWindow(0, 1);
    log::print("__ LayerSignIn::showTheWindow");
}

void LayerSignIn::say(const std::string& text, bool error) {
    message_->setString(text);
    message_->setTextColor(error ? Color4B(190, 20, 20, 255) : Color4B(60, 40, 20, 255));
}

void LayerSignIn::endEditing() { Director::getInstance()->getEventDispatcher()->setTextEditing(false); }

void LayerSignIn::submit(bool create) {
    if (busy_) return;
    const std::string name = fields_[kName]->getText();
    const std::string password = fields_[kPassword]->getText();
    const std::string address = SocialHost::normaliseAddress(fields_[kAddress]->getText());
    if (name.empty()) {
        focusField(kName);
        say("Please enter your name.", true);
        return;
    }
    if (password.size() < 8) {
        focusField(kPassword);
        say("The password needs at least 8 characters.", true);
        return;
    }
    if (address.empty()) {
        focusField(kAddress);
        say("The service address starts with http:// or https://", true);
        return;
    }
    busy_ = true;
    say(create ? "Creating your account..." : "Signing in...", false);
    std::shared_ptr<bool> alive = alive_;
    SocialHost::getInstance()->signIn(address, name, password, create, [this, alive](bool ok, const std::string& why) {
        if (!*alive) return;
        busy_ = false;
        if (!ok) {
            say(why, true);
            return;
        }
        // The password is not kept once it served.
        fields_[kPassword]->setText("");
        say("Signed in as " + why + ".", false);
        endEditing();
        closeWindow();
        auto proceed = std::move(proceed_);
        proceed_ = nullptr;
        if (proceed) proceed();
    });
}

void LayerSignIn::onButtonReleased(int id) {
    switch (id) {
    case kSignIn: submit(false); break;
    case kCreate: submit(true); break;
    default:
        // Closed: no connection is started.
        fields_[kPassword]->setText("");
        proceed_ = nullptr;
        endEditing();
        break;
    }
}

void LayerSignIn::onBackKeyClosed() {
    fields_[kPassword]->setText("");
    proceed_ = nullptr;
    endEditing();
}
