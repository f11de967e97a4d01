#pragma once

#include <functional>

#include "ui/WindowLayer.h"

namespace platform {
class ActionInterval;
class Label;
class Node;
class Sprite;
} // namespace platform

// The progress window of a connection to the social network: a searching radar and
// "Connecting...", then success (OK) or failure (Retry!). It polls the social bridge every 1.5 s and
// gives up at the eighth check; the caller hears the result through a callback.
class LayerFacebook : public WindowLayer {
public:
    // Result values handed to the callback.
    enum Result { kConnected = 1, kFailed = -1, kConfirmed = 2 };
    // Button ids.
    enum ButtonId { kClose = 1, kRetry = 2, kOk = 3 };
    // Seconds between two status checks, and the last check that may still wait.
    static constexpr float kCheckInterval = 1.5f;
    static constexpr int kMaxWaitingChecks = 7;

    // The latest instance, through which other layers of the scene reach it.
    static LayerFacebook* pInstance;

    // A hidden window for the running scene (null when its pictures cannot be loaded).
    static LayerFacebook* create();
    bool init() override;
    ~LayerFacebook() override;

    // Shows the window, starts connecting and tells the callback the result. When a sign-in gate
    // is set and takes the request, its own window comes first and connecting starts after it.
    void startSyncing(std::function<void(int)> callback);
    // Decides before each connection whether the player must sign in first: it returns true when
    // it opened its sign-in window, which calls `proceed` once the player is signed in.
    using SignInGate = std::function<bool(LayerFacebook& window, std::function<void()> proceed)>;
    static void setSignInGate(SignInGate gate);
    // Puts the window back into its connecting state and starts a new sync.
    void retryConnection();
    // One status check of the running sync.
    void checkIfLoadIsDone(float dt);
    // The sync succeeded / failed: the window shows it and waits for the player.
    void onSuccess();
    void onError();
    // Lets the window leave.
    void disappearTheWindow(float dt);
    // Shrinks a node away and hides it.
    platform::ActionInterval* fadeOutInvisible(float dt);

    // Status checks since the last (re)start.
    int getChecks() const { return checks; }
    // The buttons and the labels, for the tests and the screenshots.
    GameButton* getButton(int id) const;
    platform::Label* getConnectingLabel() const { return connectingLabel; }
    platform::Label* getSuccessLabel() const { return successLabel; }
    platform::Label* getFailureLabel() const { return failureLabel; }
    platform::Node* getSearchingRadar() const { return searchingRadar; }
    platform::Node* getSuccessRadar() const { return successRadar; }
    platform::Node* getFailureRadar() const { return failureRadar; }

    // Prefer create().
    LayerFacebook() = default;

protected:
    void onButtonReleased(int id) override;
    // The window stays up for every button: it decides itself when to leave.
    bool staysOpenFor(int) const override { return true; }

private:
    // A radar body with three arcs of the given pictures (and blinking green arcs when asked).
    platform::Node* makeRadar(const char* const arcs[3], bool blinking, float A, float B);
    // Shows a button and bounces it to its resting scale.
    void bounceIn(GameButton* button);
    // Shrinks a button away and takes it out of the group.
    void shrinkAway(GameButton* button);
    // Fades one label in and the two others out.
    void showOnlyLabel(platform::Label* label);
    // Shows the window and starts connecting, with no sign-in before.
    void startSyncingSignedIn(std::function<void(int)> callback);

    std::function<void(int)> callback_;
    int checks = 0;
    GameButton* closeButton = nullptr;
    GameButton* okButton = nullptr;
    GameButton* retryButton = nullptr;
    platform::Sprite* refreshIcon = nullptr;
    platform::Label* connectingLabel = nullptr;
    platform::Label* successLabel = nullptr;
    platform::Label* failureLabel = nullptr;
    platform::Node* searchingRadar = nullptr;
    platform::Node* successRadar = nullptr;
    platform::Node* failureRadar = nullptr;
};

// Repeated forever: wait a/2 s, fade out over 0.25 s, wait b/2 s, fade in over 0.25 s, wait c/2 s.
platform::ActionInterval* actionSignalGenerator(float a, float b, float c);
