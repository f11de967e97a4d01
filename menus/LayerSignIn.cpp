/*
 * Runs one sign-in attempt at a time against SocialHost and then hands control to the function
 * given to showTheWindow. Both buttons lead to submit, which checks the fields, sets busy_ and
 * sends the request; the answer arrives later in a callback that either shows the reason and
 * leaves the window up, or closes it and runs the stored function. Cancelling drops that function,
 * so nothing follows.
 */
#include "menus/LayerSignIn.h"

#include "platform/core/Log.h"
#include "platform/services/SocialHost.h"
#include "ui/GameButton.h"
#include "ui/TextField.h"

using namespace platform;

LayerSignIn* LayerSignIn::pInstance = nullptr;

namespace {
// Longest name, password and address the service takes, in bytes.
constexpr std::size_t kMaxName = 40, kMaxPassword = 256, kMaxAddress = 200;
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
    if (!initForm(0.9f, 0.62f, "Connect with your Fizzlemoor account")) return false;
    // The fields go in the order of FieldId, at 0.70, 0.555 and 0.41 of the height.
    const float W = formSize().width, H = formSize().height;
    // Three fields under the title, each a caption above its box.
    const float firstY = 0.70f * H, step = 0.145f * H;
    if (!addField("Name", firstY, false, kMaxName) || !addField("Password", firstY - step, true, kMaxPassword) ||
        !addField("Service address", firstY - 2 * step, false, kMaxAddress))
        return false;
    GameButton* signIn = addButton("buttons/btn_ok.png", kSignIn, Vec2(0.22f * W, 0.15f * H));
    GameButton* make = addButton("buttons/btn_connect.png", kCreate, Vec2(-0.22f * W, 0.15f * H));
    if (!signIn || !make) return false;
    for (auto [button, text] : {std::pair{signIn, "Sign in"}, std::pair{make, "Create"}}) {
        button->AddTextToGameButton(text, 62, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
        button->setTextOutline(Color4B(0, 0, 0, 255), 4);
        button->fitHeight(0.13f * screen().width);
    }
    if (!finishForm(firstY - 2 * step - 0.07f * H)) return false;
    // Set only once everything is built, so a window that failed never becomes the shared
    // instance.
    pInstance = this;
    return true;
}

LayerSignIn::~LayerSignIn() {
    // A newer window may have taken the pointer over, and then it must stay.
    if (pInstance == this) pInstance = nullptr;
}

void LayerSignIn::showTheWindow(std::function<void()> proceed) {
    proceed_ = std::move(proceed);
    SocialHost* host = SocialHost::getInstance();
    // A name already typed stays, while the password is emptied and the address reloaded at each
    // showing.
    if (getField(kName)->getText().empty()) getField(kName)->setText(host->getAccountName());
    getField(kPassword)->setText("");
    getField(kAddress)->setText(host->getServiceAddress());
    focusField(getField(kName)->getText().empty() ? kName : kPassword);
    say("Sign in, or create an account on the service.", false);
    showForm();
    log::print("__ LayerSignIn::showTheWindow");
}

void LayerSignIn::submit(bool create) {
    // A second press while an answer is pending is ignored, so proceed_ cannot be run twice by
    // overlapping requests.
    if (busy_) return;
    const std::string name = getField(kName)->getText();
    const std::string password = getField(kPassword)->getText();
    const std::string address = SocialHost::normaliseAddress(getField(kAddress)->getText());
    // The checks stop at the first bad field and give it the focus; busy_ is still false, so the
    // player can try again.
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
    // The callback holds its own share of the flag, so it can test it even after the window is
    // gone, before it touches any member.
    std::shared_ptr<bool> alive = alive_;
    SocialHost::getInstance()->signIn(address, name, password, create, [this, alive](bool ok, const std::string& why) {
        if (!*alive) return;
        busy_ = false;
        if (!ok) {
            say(why, true);
            return;
        }
        // The password is not kept once it served.
        getField(kPassword)->setText("");
        say("Signed in as " + why + ".", false);
        endEditing();
        closeWindow();
        // Moved to a local and cleared before the call, so the function may show this window again
        // with a new one without that being wiped.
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
        endEditing();
        onCancelled();
        break;
    }
}

void LayerSignIn::onCancelled() {
    getField(kPassword)->setText("");
    proceed_ = nullptr;
}
