#pragma once

#include "ui/WindowLayer.h"

namespace platform {
class Label;
class Node;
} // namespace platform

class GameButton;
class LayerDisconnect;
class LayerMainMenuButtons;
class LayerPassiveContents;

// The settings window of the main menu: a column of sign boards hanging from ropes, one under
// the other: the social network (connect or invite), How To Play, Privacy Policy, Terms of Use,
// Credits and, while connected, Disconnect.
class LayerSettings : public WindowLayer {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kSocial = 2, kHowToPlay = 3, kPrivacy = 4, kTerms = 5, kCredits = 6, kDisconnect = 7 };
    // Seconds an information page waits so that this window has left first.
    static constexpr float kPageDelay = 0.75f;

    // The window, handed the main menu and the information pages (either may be null and set later).
    static LayerSettings* create(LayerMainMenuButtons* menu, LayerPassiveContents* pages);
    bool init(LayerMainMenuButtons* menu, LayerPassiveContents* pages);

    // The main menu whose connection the social sign starts.
    void setMainMenuButtons(LayerMainMenuButtons* menu) { mainMenu = menu; }
    // The window that confirms a disconnect.
    void setDisconnectWindow(LayerDisconnect* window) { disconnectWindow = window; }
    // Lays the list out for the connection state and drops the window in.
    void showTheWindow();
    // The label of a sign board (0 Invite, 1 Facebook, 2 How To Play, 3 Privacy Policy, 4 Terms of Use,
    // 5 Credits, 6 Disconnect), placed at the middle of "buttons/btn_empty_bordered.png"; null for
    // any other kind.
    static platform::Label* generateText(int kind);

    // The sign board with an id, or null.
    GameButton* getButton(int id) const;
    // The scrolling list and the node that holds the signs.
    platform::Node* getListNode() const { return listNode; }
    platform::Node* getInnerListNode() const { return innerListNode; }
    // Height of the full list (with the Disconnect sign).
    float getListHeight() const { return listHeight; }
    // Distance between two signs.
    float getSignPitch() const { return signPitch; }

protected:
    void onButtonReleased(int id) override;

private:
    // Replaces the social sign's label by the one of a kind.
    void labelSocialButton(int kind);

    LayerMainMenuButtons* mainMenu = nullptr;
    LayerPassiveContents* informationPages = nullptr;
    LayerDisconnect* disconnectWindow = nullptr;
    float listHeight = 0;
    float signPitch = 0;
    platform::Node* listNode = nullptr;
    platform::Node* innerListNode = nullptr;
    GameButton* socialButton = nullptr;
    GameButton* disconnectButton = nullptr;
};
