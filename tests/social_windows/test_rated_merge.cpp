// The rating flag across a sync: kept from either side, and sent up when only the device has it.
#include "SocialWindowsFixture.h"

namespace {

struct RatedMergeTest : SocialWindowsTest {};

TEST_F(RatedMergeTest, TheFlagFromEitherSideIsKeptAndOnlyTheDevicesOwnIsUploaded) {
    struct Case {
        bool local, remote;
        bool merged, uploaded;
    };
    const Case cases[] = {{false, false, false, false}, {false, true, true, false},
                          {true, false, true, true},    {true, true, true, false}};
    // The network's account is ahead of the device in everything else.
    host.account.progress.setMaxLevelReached(20);
    host.account.progress.earnedCoins = 200;
    host.account.progress.usedCoins = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.local ? "rated here" : "not rated here") + ", " +
                     (c.remote ? "rated there" : "not rated there"));
        host.uploads.clear();
        host.account.progress.hasRated = c.remote;
        me->hasRated = c.local;
        SocialManager* social = SocialManager::getInstance();
        social->startSyncing(me);
        runSeconds(1);
        ASSERT_EQ(social->getSyncState(), SocialManager::kSyncDone);
        EXPECT_EQ(social->getUser()->hasRated, c.merged);
        ASSERT_EQ(host.uploads.size(), c.uploaded ? 1u : 0u);
        if (c.uploaded) {
            EXPECT_EQ(host.uploads[0][2], "true");
        }
        // The game takes the merged record over as the connection window does.
        gm->updatePlayersInfo(social->getUser(), social->getFriends());
        EXPECT_EQ(gm->getMainUser()->hasRated, c.merged);
        me = gm->getMainUser();
        me->setID("-1");
    }
}

} // namespace
