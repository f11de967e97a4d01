#pragma once

#include "menus/SmallWindow.h"

class LayerFacebook;

// Invites a player who is not connected to connect to the social network, with the coins a first
// connection pays. The level map shows it after some levels.
class LayerAskToConnect : public SmallWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kConnect = 2, kNo = 3 };

    // The latest instance, through which the level map shows it.
    static LayerAskToConnect* pInstance;

    // A hidden window for the running scene (null when its pictures cannot be loaded).
    static LayerAskToConnect* create();
    bool init() override;
    ~LayerAskToConnect() override;

    // The scene's connection window (null: the latest one, LayerFacebook::pInstance).
    void setFacebookLayer(LayerFacebook* facebook) { facebook_ = facebook; }
    // The result of the connection started here: after OK the map is rebuilt with the friends.
    void onFacebookDone(int state);

protected:
    void onButtonReleased(int id) override;

private:
    LayerFacebook* facebook_ = nullptr;
};
