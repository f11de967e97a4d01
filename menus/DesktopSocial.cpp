/*
 * Connects the social host to the game's windows through callbacks set once. The picture endpoint
 * follows the host's address, a connection attempt without a session is diverted to the sign-in
 * window, and a request from the host opens the invite window. Both windows are looked up when
 * needed, since scenes come and go after the callbacks are set.
 */
#include "menus/DesktopSocial.h"

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "menus/LayerFacebook.h"
#include "menus/LayerInviteFriends.h"
#include "menus/LayerSignIn.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/services/SocialHost.h"

namespace {
// Where the invite window stands in any scene: above every other window.
constexpr int kInviteZ = 1000;
} // namespace

void installDesktopSocial() {
    platform::SocialHost* host = platform::SocialHost::getInstance();
    host->install();
    // Sets the address known now; the listener on the next line covers later changes.
    SocialManager::getInstance()->setPictureEndpoint(host->getServiceAddress());
    host->setAddressListener([](const std::string& address) { SocialManager::getInstance()->setPictureEndpoint(address); });
    LayerFacebook::setSignInGate([](LayerFacebook& window, std::function<void()> proceed) {
        // Signed in already, or the splash reconnecting on its own: the connection goes ahead (and
        // fails without a session, as with no network).
        if (platform::SocialHost::getInstance()->hasSession()) return false;
        if (GameManager::getInstance()->getCurrentScene() == GameManager::kSceneSplash) return false;
        platform::Node* parent = window.getParent();
        if (!parent) return false;
        // The latest instance is reused only if it hangs under the same parent; one from another
        // scene would not appear here.
        LayerSignIn* signIn = LayerSignIn::pInstance && LayerSignIn::pInstance->getParent() == parent
                                  ? LayerSignIn::pInstance
                                  : LayerSignIn::create();
        if (!signIn) return false;
        if (!signIn->getParent()) parent->addChild(signIn, window.getLocalZOrder() + 1);
        // The window takes over the pending connection as proceed, and true tells the gate's
        // caller that it is being handled.
        signIn->showTheWindow(std::move(proceed));
        return true;
    });
    host->setRequestWindowOpener([] {
        platform::Scene* scene = platform::Director::getInstance()->getRunningScene();
        if (!scene) return;
        LayerInviteFriends* invite = LayerInviteFriends::pInstance && LayerInviteFriends::pInstance->getParent() == scene
                                         ? LayerInviteFriends::pInstance
                                         : LayerInviteFriends::create();
        if (!invite) return;
        if (!invite->getParent()) scene->addChild(invite, kInviteZ);
        invite->showTheWindow();
    });
}
