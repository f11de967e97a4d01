// The social calls the level windows make, in a build whose host side answers nothing.
#include "../gamescene/SceneFixture.h"
#include "bridges/SocialManager.h"
#include "menus/LayerFacebook.h"
#include "platform/services/HostBridge.h"

namespace {

struct SocialHooksTest : SceneTest {
    void SetUp() override {
        SceneTest::SetUp();
        GameManager::getInstance()->resetForTests();
        platform::log::startCapture();
    }
    void TearDown() override {
        platform::log::stopCapture();
        GameManager::getInstance()->resetForTests();
        SceneTest::TearDown();
    }
};

TEST_F(SocialHooksTest, ConnectingReportsAFailureAndLeavesTheGameUnconnected) {
    LayerFacebook* facebook = LayerFacebook::create();
    scene->addChild(facebook, 400);
    EXPECT_EQ(LayerFacebook::pInstance, facebook);
    EXPECT_FALSE(facebook->isVisible());
    std::vector<int> results;
    facebook->startSyncing([&](int state) { results.push_back(state); });
    EXPECT_EQ(results, std::vector<int>{LayerFacebook::kFailed});
    EXPECT_FALSE(GameManager::getInstance()->getIsGameSocial());
    // The sync asked the host for the user and is still waiting for an answer.
    EXPECT_EQ(SocialManager::getInstance()->getSyncState(), SocialManager::kSyncRunning);
    const std::string log = platform::log::captured();
    EXPECT_NE(log.find("__ LayerFacebook::startSyncing"), std::string::npos);
    EXPECT_NE(log.find("not connected"), std::string::npos);
    facebook->removeFromParent();
    advance(1.f / 60);
    EXPECT_EQ(LayerFacebook::pInstance, nullptr);
}

TEST_F(SocialHooksTest, PostingAndInvitingCallTheHostWhichDoesNothingWithoutAHandler) {
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    bridge->unregisterAll();
    bridge->clearCallLog();
    SocialManager::getInstance()->postOnFacebook("I just won Level 12");
    GameManager::getInstance()->openSocialRequestWindow();
    const std::string log = platform::log::captured();
    EXPECT_NE(log.find("postOnFacebook I just won Level 12"), std::string::npos);
    EXPECT_EQ(bridge->getCallLog(),
              (std::vector<std::string>{"com/zentoro/social/JavaSocialManager.postOnFacebook (Ljava/lang/String;)V",
                                        "com/zentoro/social/JavaSocialManager.openRequestWindow ()V"}));
    EXPECT_NE(log.find("HostBridge: no host method com/zentoro/social/JavaSocialManager.openRequestWindow"),
              std::string::npos);
}

} // namespace
