#pragma once

#include <functional>

#include "menus/FormWindow.h"

// The sign-in window of the desktop's social service: name, password and the service address,
// Sign in for an existing account or Create for a new one. The address and the session go to the
// settings store (never the password); once signed in the window leaves and the connection starts.
class LayerSignIn : public FormWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kSignIn = 2, kCreate = 3 };
    // Fields in their order on the window (Tab moves to the next).
    enum FieldId { kName = 0, kPassword = 1, kAddress = 2 };

    // The latest instance, through which the connection window reuses it.
    static LayerSignIn* pInstance;

    // A hidden window for the running scene (null when its pictures cannot be loaded).
    static LayerSignIn* create();
    bool init() override;
    ~LayerSignIn() override;

    // Shows the window with the stored name and address; `proceed` runs once the player is signed in.
    void showTheWindow(std::function<void()> proceed);
    // Sends the fields to the service (create: a new account).
    void submit(bool create) override;

    // Prefer create().
    LayerSignIn() = default;

protected:
    void onButtonReleased(int id) override;
    // Sign in and Create keep the window up while the service answers.
    bool staysOpenFor(int id) const override { return id == kSignIn || id == kCreate; }
    void onCancelled() override;

private:
    std::function<void()> proceed_;
};
