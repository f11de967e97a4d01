// The per-level leaderboard: ranking, rows, names and the invite or connect button.
#include <algorithm>

#include "../gamescene/SceneFixture.h"
#include "platform/nodes/Label.h"
#include "ui/GameButton.h"

namespace {

using platform::Label;
using platform::Node;

// One row as displayed; y is the row node's position within the panel, not a screen position.
struct Row {
    float y;
    std::string name;
    std::string score;
};

struct FriendsPanelTest : SceneTest {
    GameManager* gm = GameManager::getInstance();
    GameButton* invite = nullptr;
    GameButton* connect = nullptr;
    Player* me = nullptr;

    void SetUp() override {
        SceneTest::SetUp();
        gm->resetForTests();
        Player user;
        user.setID("-1");
        user.setPlayerName("Me", "Me");
        // With an empty friend list the panel ranks the placeholder friends beside the user, which
        // the ranking test relies on.
        gm->updatePlayersInfo(&user, {});
        me = gm->getMainUser();
        invite = GameButton::create("buttons/btn_empty_bordered.png", 30);
        connect = GameButton::create("buttons/btn_empty_bordered.png", 40);
        // The fixture keeps its own reference to both buttons until TearDown, because each call to
        // getFriendsInfoForLevel makes them children of another panel.
        invite->retain();
        connect->retain();
    }
    void TearDown() override {
        invite->release();
        connect->release();
        gm->resetForTests();
        SceneTest::TearDown();
    }
    // The rows of a panel from the top down, read from their labels.
    static std::vector<Row> rowsOf(Node* panel) {
        std::vector<Row> rows;
        for (Node* child : panel->getChildren()) {
            // Rows are recognised by shape: a child that is no button and has exactly two labels,
            // the name first and the score second. Anything else is skipped silently, so the tests
            // also check the number of rows.
            if (dynamic_cast<GameButton*>(child)) continue;
            std::vector<Label*> labels;
            for (Node* c : child->getChildren())
                if (auto* l = dynamic_cast<Label*>(c)) labels.push_back(l);
            if (labels.size() != 2) continue;
            rows.push_back({child->getPosition().y, labels[0]->getString(), labels[1]->getString()});
        }
        // y grows upwards, so the highest y comes first and the order of the panel's children does
        // not matter.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.y > b.y; });
        return rows;
    }
    // The name text a row must show, spaces included: two, the rank and a dot, then eleven before
    // the name.
    static std::string rowText(int rank, const std::string& name) {
        return "  " + std::to_string(rank) + "." + std::string(11, ' ') + name;
    }
};

TEST_F(FriendsPanelTest, NobodyWithAScoreShowsNoRowsAndTheButtonHigher) {
    // No placeholder friend got as far as level index 60, and the user has not played it.
    Node* panel = gm->getFriendsInfoForLevel(60, invite, connect);
    EXPECT_TRUE(rowsOf(panel).empty());
    // Without rows only the 150-point button strip is left, and the button sits on its upper edge
    // instead of at 75, its middle.
    EXPECT_EQ(panel->getContentSize(), platform::Size(550, 150));
    EXPECT_EQ(connect->getParent(), panel);
    EXPECT_FLOAT_EQ(connect->getPosition().y, 150);
    EXPECT_FLOAT_EQ(connect->getPosition().x, 275);
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(FriendsPanelTest, PlayersAreRankedBestFirstAndTiesGoToTheEarlierPlayer) {
    const int level = 5;
    const auto fakes = gm->getFakeFriends();
    // The user ties with the second placeholder friend: the placeholder stays ahead.
    me->setScoreForLevel(level, fakes[1]->getScoreForLevel(level));
    std::vector<const Player*> order(fakes.begin(), fakes.end());
    // The user goes in last and the sort is stable, so on equal scores the placeholder friend
    // keeps the better rank.
    order.push_back(me);
    std::stable_sort(order.begin(), order.end(), [&](const Player* a, const Player* b) {
        return a->getScoreForLevel(level) > b->getScoreForLevel(level);
    });

    Node* panel = gm->getFriendsInfoForLevel(level, invite, connect);
    const std::vector<Row> rows = rowsOf(panel);
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[std::size_t(i)].name, rowText(i + 1, order[std::size_t(i)]->getPlayerName(0)));
        EXPECT_EQ(rows[std::size_t(i)].score, std::to_string(order[std::size_t(i)]->getScoreForLevel(level)));
        // Rows are 110 apart above the 150-point button strip, the best at the top.
        EXPECT_FLOAT_EQ(rows[std::size_t(i)].y, 150 + 110 * float(3 - i));
    }
    EXPECT_FLOAT_EQ(panel->getContentSize().height, 150 + 4 * 110);
    EXPECT_GE(panel->getContentSize().width, 550);
    EXPECT_FLOAT_EQ(connect->getPosition().y, 75);
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(FriendsPanelTest, LongNamesAreCutAfterThirteenCharacters) {
    Player a, b;
    a.setID("101");
    a.setPlayerName("Bartholomew-Alexand", "X"); // 19 characters
    a.setScoreForLevel(70, 500);
    b.setID("102");
    b.setPlayerName("Zoë Ångström-Ås", "Y"); // 15 characters, several of two bytes
    b.setScoreForLevel(70, 400);
    Player c;
    c.setID("103");
    c.setPlayerName("Thirteen-Char", "Z"); // exactly 13: shown whole
    c.setScoreForLevel(70, 300);
    // Only these three have a score on level index 70, so neither the main user nor a placeholder
    // friend adds a row.
    gm->updatePlayersInfo(nullptr, {&a, &b, &c});
    const std::vector<Row> rows = rowsOf(gm->getFriendsInfoForLevel(70, invite, connect));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, rowText(1, "Bartholomew-A..."));
    // The cut counts characters, not bytes: thirteen bytes would end in the middle of the two-byte
    // ö.
    EXPECT_EQ(rows[1].name, rowText(2, "Zoë Ångström-..."));
    EXPECT_EQ(rows[2].name, rowText(3, "Thirteen-Char"));
}

TEST_F(FriendsPanelTest, OnlyTheButtonThatFitsTheConnectionIsShownAndPressable) {
    // The same two buttons serve both passes, so the second also checks that they move to the new
    // panel and swap their state.
    for (bool social : {false, true}) {
        gm->setIsGameSocial(social);
        Node* panel = gm->getFriendsInfoForLevel(3, invite, connect);
        EXPECT_EQ(invite->isVisible(), social);
        EXPECT_EQ(invite->getActive(), social);
        EXPECT_EQ(connect->isVisible(), !social);
        EXPECT_EQ(connect->getActive(), !social);
        // The hidden button is also parented, centred and scaled to a height of 90.
        for (GameButton* b : {invite, connect}) {
            EXPECT_EQ(b->getParent(), panel);
            EXPECT_NEAR(b->getContentSize().height * b->getScalePersistent(), 90, 1e-3);
            EXPECT_FLOAT_EQ(b->getPosition().x, panel->getContentSize().width / 2);
        }
    }
}

} // namespace
