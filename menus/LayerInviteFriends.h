#pragma once

#include <string>

#include "menus/FormWindow.h"

namespace platform {
class Label;
} // namespace platform

// The desktop's invite window behind the Invite buttons: it shows a new single-use code from the
// social service to tell a friend, and takes a friend's code to become friends with them.
class LayerInviteFriends : public FormWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kAdd = 2 };
    // Longest text the code field takes, in bytes (a 12-character code with room for spaces).
    static constexpr std::size_t kMaxCode = 20;

    // The latest instance, reused while its scene runs.
    static LayerInviteFriends* pInstance;

    // A hidden window for the running scene (null when its pictures cannot be loaded).
    static LayerInviteFriends* create();
    bool init() override;
    ~LayerInviteFriends() override;

    // Shows the window; with askForCode it asks the service for a new code to share.
    void showTheWindow(bool askForCode = true);
    // Shows the player's own code (or a dash when there is none).
    void showCode(const std::string& code);
    // Sends the friend's code to the service.
    void submit(bool) override;
    // The label holding the player's own code.
    platform::Label* getCodeLabel() const { return code_; }

    // Prefer create().
    LayerInviteFriends() = default;

protected:
    void onButtonReleased(int id) override;
    // Add friend keeps the window up while the service answers.
    bool staysOpenFor(int id) const override { return id == kAdd; }

private:
    platform::Label* code_ = nullptr;
};
