#pragma once

#include <functional>

#include "ui/WindowLayer.h"

class GameButton;
class LayerFacebook;

namespace platform {
class Node;
} // namespace platform

// What the win and lose windows share: the level's friends panel with its invite and connect
// buttons, the social sign-in they may start, and the one scene change that ends the window.
class LevelEndWindow : public WindowLayer {
public:
    // Ids of the friends panel's buttons.
    enum SocialButtonId { kInvite = 30, kConnect = 40 };
    // Tag of the friends panel inside its holder.
    static constexpr int kFriendsPanelTag = 3000;
    // Seconds from a choice to the scene change (the window's leave).
    static constexpr float kLeaveDelay = 0.75f;

    // The social sign-in overlay of the scene.
    void setSocialLayer(LayerFacebook* layer) { socialLayer_ = layer; }
    // The holder of the friends panel.
    platform::Node* getFriendsHolder() const { return friendsHolder_; }

protected:
    // Builds the tall window both share (frame, size, centred on the screen).
    bool initEndWindow();
    // The soft gradient under the leaderboard and the dimple line over it, the leaderboard's top
    // being viewportTop in window coordinates.
    void decorateLeaderboard(float viewportTop);
    // Makes the panel's buttons (in the group) and its holder, and fills it for a level.
    bool initFriendsPanel(int level);
    // Replaces the friends panel with a fresh one for the level.
    void rebuildFriendsPanel();
    // Lets the window leave and runs a scene change once, kLeaveDelay later; later calls do nothing.
    void leaveThen(std::function<void()> step, const char* key);
    // Starts connecting to the social network; the result goes to onFacebookDone.
    void startConnecting();
    // Handles the panel's buttons; false for any other id.
    bool handleSocialButton(int id);
    // A connection result: logs it and, when connected, rebuilds the panel; true when connected.
    bool refreshAfterConnection(int state);
    // The result of a connection started by startConnecting.
    virtual void onFacebookDone(int state) = 0;

    LayerFacebook* socialLayer_ = nullptr;
    int level_ = 0;

private:
    bool leaving_ = false;
    GameButton* inviteButton_ = nullptr;
    GameButton* connectButton_ = nullptr;
    platform::Node* friendsHolder_ = nullptr;
};
