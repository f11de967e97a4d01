// The social questions as a player sees them: ask to rate, ask to connect, disconnect.
#include "ScreensFixture.h"
#include "menus/LayerAskToConnect.h"
#include "menus/LayerAskToRate.h"
#include "menus/LayerDisconnect.h"

namespace {

struct SocialScreens : ScreensTest {
    // A plain backdrop scene on which the windows are judged.
    platform::Scene* backdrop() {
        GameManager::getInstance()->loadLocalData();
        platform::Scene* scene = platform::Scene::create();
        platform::Director::getInstance()->runWithScene(scene);
        scene->addChild(platform::LayerColor::create(platform::Color4B(30, 70, 120, 255)), 0);
        return scene;
    }
};

TEST_F(SocialScreens, AskToRateAskToConnectAndDisconnect) {
    platform::Scene* scene = backdrop();
    LayerAskToRate* rate = LayerAskToRate::create();
    LayerAskToConnect* connect = LayerAskToConnect::create();
    LayerDisconnect* disconnect = LayerDisconnect::create(nullptr);
    ASSERT_TRUE(rate && connect && disconnect);
    scene->addChild(rate, 90);
    scene->addChild(connect, 100);
    scene->addChild(disconnect, 60);
    rate->showTheWindow(0);
    advance(1.5f);
    expectScreen("ask_to_rate");
    rate->closeWindow();
    connect->showTheWindow(0);
    advance(1.5f);
    expectScreen("ask_to_connect");
    connect->closeWindow();
    disconnect->showTheWindow();
    advance(2.f);
    expectScreen("disconnect");
}

} // namespace
