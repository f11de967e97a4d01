// The connection window and the social calls the level windows make, with a host that answers
// when the test says so.
#include "EndLevelFixture.h"
#include "bridges/SocialManager.h"
#include "menus/LayerFacebook.h"
#include "platform/services/HostBridge.h"

namespace {

// Takes the connection window through failed, retried and successful syncs, and checks that its
// buttons, its radars, the reported results and the player's data agree. No host handler is
// registered, so a request is only logged, and the test plays the host by calling SocialManager's
// callbacks itself. The window does not act on an answer when it arrives but at its next periodic
// check, so the tests advance the clock across check times. The last test leaves the window out
// and looks at the host calls alone.
const char* const kHost = "com/zentoro/social/JavaSocialManager";

struct SocialHooksTest : EndLevelTest {
    LayerFacebook* facebook = nullptr;
    std::vector<int> results;
    void SetUp() override {
        EndLevelTest::SetUp();
        platform::HostBridge::getInstance()->unregisterAll();
        // The tests compare the whole call log for equality, so calls left from earlier would
        // break them.
        platform::HostBridge::getInstance()->clearCallLog();
        SocialManager::getInstance()->resetForTests();
        // Picture requests are dropped, so no test depends on a download.
        SocialManager::getInstance()->setPictureFetcher([](const std::string&, const std::string&) {});
        auto* scene = platform::Scene::create();
        platform::Director::getInstance()->runWithScene(scene);
        facebook = LayerFacebook::create();
        ASSERT_NE(facebook, nullptr);
        scene->addChild(facebook, 400);
        platform::log::startCapture();
    }
    void TearDown() override {
        platform::log::stopCapture();
        platform::HostBridge::getInstance()->unregisterAll();
        SocialManager::getInstance()->resetForTests();
        EndLevelTest::TearDown();
    }
    void start() {
        // Results are appended, so both their order and their number can be checked. The callback
        // outlives a retry: later results arrive without a second start().
        facebook->startSyncing([this](int state) { results.push_back(state); });
    }
    // The host's answer: a user ahead of the device, no friends.
    static void hostAnswers() {
        SocialManager* s = SocialManager::getInstance();
        // The ID 4711 and the level 6 are the values the retry test expects to find in the player
        // once connected.
        s->onMainUserInfoRetrieved("4711", "Ann", "Lee", "-1", "-1", 6, false, 30, 0, 5, 5, 0, "-1");
        s->onFriendsInfoRetrieved("-99", "", "", "", "", 0);
    }
    bool shown(int id) const {
        GameButton* b = facebook->getButton(id);
        // Both flags must hold: a button that is visible but inactive, or active but hidden, does
        // not count as shown.
        return b->isVisible() && b->getActive();
    }
};

TEST_F(SocialHooksTest, ASyncWithoutAnAnswerFailsAtTheEighthCheck) {
    EXPECT_EQ(LayerFacebook::pInstance, facebook);
    EXPECT_FALSE(facebook->isWindowShown());
    start();
    EXPECT_TRUE(facebook->isWindowShown());
    EXPECT_EQ(platform::HostBridge::getInstance()->getCallLog(),
              std::vector<std::string>{std::string(kHost) + ".requestMainUserInfo (I)V"});
    // The extra 0.1 s puts the clock just past the seventh check, so one more interval crosses the
    // eighth and no other.
    advance(7 * LayerFacebook::kCheckInterval + 0.1f);
    EXPECT_EQ(facebook->getChecks(), 7);
    EXPECT_TRUE(results.empty());
    // The answer that arrives at the very moment of the eighth check is too late.
    hostAnswers();
    advance(LayerFacebook::kCheckInterval);
    EXPECT_EQ(facebook->getChecks(), 8);
    EXPECT_EQ(results, std::vector<int>{LayerFacebook::kFailed});
    // The host's user has arrived, yet the player keeps the ID "-1": an answer changes the game
    // only when a check accepts it.
    EXPECT_FALSE(gm->getIsGameSocial());
    EXPECT_EQ(me->getID(), "-1");
    // The result is reported at the check itself; the buttons and radars are looked at a second
    // later, when the window has changed over.
    advance(1);
    EXPECT_TRUE(shown(LayerFacebook::kRetry));
    EXPECT_TRUE(shown(LayerFacebook::kClose));
    EXPECT_FALSE(shown(LayerFacebook::kOk));
    EXPECT_TRUE(facebook->getFailureRadar()->isVisible());
    EXPECT_FALSE(facebook->getSearchingRadar()->isVisible());
    const std::string log = platform::log::captured();
    EXPECT_NE(log.find("__ Social connection threw an error"), std::string::npos);
    // No more checks once the result is out.
    advance(5);
    EXPECT_EQ(facebook->getChecks(), 8);
}

TEST_F(SocialHooksTest, RetryRestartsTheWholeSequenceAndASuccessConnectsTheGame) {
    start();
    // A user ID of "-1" is the host reporting failure. It ends the sync at the first check instead
    // of waiting for the eighth.
    SocialManager::getInstance()->onMainUserInfoRetrieved("-1", "", "", "", "", 0, false, 0, 0, 0, 0, 0, "");
    advance(LayerFacebook::kCheckInterval + 0.1f);
    EXPECT_EQ(results, std::vector<int>{LayerFacebook::kFailed});
    advance(1);
    press(facebook->getButton(LayerFacebook::kRetry));
    EXPECT_TRUE(facebook->isWindowShown());
    // The press itself resets the counter and restarts the sync, so the new attempt does not
    // inherit the check already used.
    EXPECT_EQ(facebook->getChecks(), 0);
    EXPECT_EQ(SocialManager::getInstance()->getSyncState(), SocialManager::kSyncRunning);
    advance(1);
    EXPECT_FALSE(shown(LayerFacebook::kRetry));
    EXPECT_FALSE(shown(LayerFacebook::kClose));
    EXPECT_TRUE(facebook->getSearchingRadar()->isVisible());
    EXPECT_FALSE(facebook->getFailureRadar()->isVisible());
    EXPECT_TRUE(facebook->getConnectingLabel()->isVisible());
    hostAnswers();
    // A full interval is bound to contain a check, however far into the current one the second
    // above has led.
    advance(LayerFacebook::kCheckInterval);
    EXPECT_EQ(results, (std::vector<int>{LayerFacebook::kFailed, LayerFacebook::kConnected}));
    EXPECT_TRUE(gm->getIsGameSocial());
    EXPECT_EQ(me->getID(), "4711");
    EXPECT_EQ(me->getMaxLevelReached(), 6);
    // The connection is saved at once.
    EXPECT_TRUE(platform::KeyValueStore::getInstance()->getBoolForKey("KEY_GAME_IS_SOCIAL", false));
    advance(1);
    EXPECT_TRUE(shown(LayerFacebook::kOk));
    EXPECT_TRUE(facebook->getSuccessRadar()->isVisible());
    press(facebook->getButton(LayerFacebook::kOk));
    // OK reports through the same callback, as a third result after the failure and the
    // connection.
    EXPECT_EQ(results.back(), LayerFacebook::kConfirmed);
    advance(2);
    EXPECT_FALSE(facebook->isWindowShown());
}

TEST_F(SocialHooksTest, BackKeyIsIgnoredWhileConnectingAndClosesWithoutCallbackAfterwards) {
    start();
    advance(0.5f);
    Finger::backKey();
    advance(0.5f);
    EXPECT_TRUE(facebook->isWindowShown());
    EXPECT_TRUE(results.empty());
    // With the second already passed this goes beyond the eighth check, so the unanswered sync has
    // failed and the back key may close the window.
    advance(8 * LayerFacebook::kCheckInterval);
    ASSERT_EQ(results, std::vector<int>{LayerFacebook::kFailed});
    Finger::backKey();
    advance(1);
    EXPECT_FALSE(facebook->isWindowShown());
    // Closing with the back key adds no result, unlike OK, which reports kConfirmed.
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(SocialHooksTest, PostingAndInvitingCallTheHostWhichDoesNothingWithoutAHandler) {
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    bridge->clearCallLog();
    SocialManager::getInstance()->postOnFacebook("I just won Level 12");
    GameManager::getInstance()->openSocialRequestWindow();
    const std::string log = platform::log::captured();
    // The call log holds only class, method and signature, so the message text has to be looked
    // for in the captured log.
    EXPECT_NE(log.find("postOnFacebook I just won Level 12"), std::string::npos);
    EXPECT_EQ(bridge->getCallLog(),
              (std::vector<std::string>{std::string(kHost) + ".postOnFacebook (Ljava/lang/String;)V",
                                        std::string(kHost) + ".openRequestWindow ()V"}));
    // A call without a handler leaves a log line and returns, and it still appears in the call log
    // above.
    EXPECT_NE(log.find("HostBridge: no host method com/zentoro/social/JavaSocialManager.openRequestWindow"),
              std::string::npos);
}

} // namespace
