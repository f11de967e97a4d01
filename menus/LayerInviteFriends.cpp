/*
 * Shows the player's own code and sends a friend's code to the social service. Both requests
 * answer through callbacks that may arrive after the window is gone, so they check the shared
 * alive flag first. busy_ lets one submission run at a time, and results appear in the form's
 * message line.
 */
#include "menus/LayerInviteFriends.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/services/SocialHost.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"
#include "ui/TextField.h"

using namespace platform;

LayerInviteFriends* LayerInviteFriends::pInstance = nullptr;

LayerInviteFriends* LayerInviteFriends::create() {
    auto* layer = new LayerInviteFriends();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerInviteFriends::init() {
    if (!Layer::init()) return false;
    if (!initForm(0.9f, 0.5f, "Invite a friend")) return false;
    const float W = formSize().width, H = formSize().height;
    const float m = screen().width / 32;
    Label* caption = Label::createWithTTF("Your code for a friend:", "fonts/ubuntu_r.ttf", 0.038f * H);
    code_ = Label::createWithTTF(" ", "fonts/Lato.ttf", 0.085f * H);
    Label* hint = Label::createWithTTF("Your friend types it into their own invite window.", "fonts/ubuntu_r.ttf",
                                       0.032f * H, Size(W - 4 * m, 0), TextHAlignment::CENTER, TextVAlignment::TOP);
    if (!caption || !code_ || !hint) return false;
    caption->setTextColor(Color4B(80, 0, 0, 255));
    caption->setPosition(0, 0.74f * H);
    code_->setTextColor(Color4B(20, 50, 110, 255));
    code_->setPosition(0, 0.64f * H);
    hint->setTextColor(Color4B(60, 40, 20, 255));
    hint->setAnchorPoint({0.5f, 1});
    hint->setPosition(0, 0.57f * H);
    // The labels hang on the window itself and so move with it.
    for (Label* l : {caption, code_, hint}) getWindow()->addChild(l, GameWindow::kOwnerZ);
    if (!addField("A friend's code", 0.38f * H, false, kMaxCode)) return false;
    GameButton* add = addButton("buttons/btn_ok.png", kAdd, Vec2(0, 0.13f * H));
    if (!add) return false;
    add->AddTextToGameButton("Add friend", 58, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    add->setTextOutline(Color4B(0, 0, 0, 255), 4);
    add->fitHeight(0.13f * screen().width);
    if (!finishForm(0.29f * H)) return false;
    pInstance = this;
    return true;
}

LayerInviteFriends::~LayerInviteFriends() {
    if (pInstance == this) pInstance = nullptr;
}

void LayerInviteFriends::showCode(const std::string& code) { code_->setString(code.empty() ? "-" : code); }

void LayerInviteFriends::showTheWindow(bool askForCode) {
    // The window is reused, so the old entry, message and code are cleared before it is shown. The
    // dots stand in until the service answers.
    getField(0)->setText("");
    focusField(0);
    say(" ", false);
    showCode("...");
    showForm();
    log::print("__ LayerInviteFriends::showTheWindow");
    if (!askForCode) return;
    // The closure holds its own share of the flag, which therefore outlives the window; members
    // are touched only while it is true.
    std::shared_ptr<bool> alive = alive_;
    SocialHost::getInstance()->makeInviteCode([this, alive](bool ok, const std::string& codeOrWhy) {
        if (!*alive) return;
        // On failure the second argument carries the reason: the code becomes a dash and the
        // reason goes to the message line.
        showCode(ok ? codeOrWhy : "");
        if (!ok) say(codeOrWhy, true);
    });
}

void LayerInviteFriends::submit(bool) {
    if (busy_) return;
    // Codes are capitals and digits; what was typed in small letters or with spaces still counts.
    std::string code;
    // Anything but letters and digits is dropped: "ab3-d 9" is sent as "AB3D9". The casts matter
    // because the character functions are undefined for negative char values.
    for (char c : getField(0)->getText())
        if (std::isalnum((unsigned char)c)) code += char(std::toupper((unsigned char)c));
    if (code.empty()) {
        say("Type the code your friend gave you.", true);
        return;
    }
    // Set before the request goes out, so that even an immediate answer can clear it.
    busy_ = true;
    say("Adding your friend...", false);
    std::shared_ptr<bool> alive = alive_;
    SocialHost::getInstance()->acceptInviteCode(code, [this, alive](bool ok, const std::string& nameOrWhy) {
        if (!*alive) return;
        busy_ = false;
        if (!ok) {
            say(nameOrWhy, true);
            return;
        }
        // The field is emptied on success only; after a failure the typed code stays there to be
        // corrected.
        getField(0)->setText("");
        say("You and " + nameOrWhy + " are friends now. Connect again to see them on the map.", false);
    });
}

// Only Add friend submits. Other buttons end the text entry, and staysOpenFor does not hold the
// window for them.
void LayerInviteFriends::onButtonReleased(int id) {
    if (id == kAdd)
        submit(false);
    else
        endEditing();
}
