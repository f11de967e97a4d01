#include "GameScreenFixture.h"
#include "board/CellCodes.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleObject.h"
#include "scene/LayerSpecialButtons.h"

namespace {

// The child of a node at a depth, or null.
platform::Node* childAtDepth(const platform::Node* node, int z) {
    for (platform::Node* c : node->getChildren())
        if (c->getLocalZOrder() == z) return c;
    return nullptr;
}

// The game screen with its special-bubble shop.
struct ShopTest : GameScreenTest {
    LayerSpecialButtons* shop = nullptr;

    void start(int level, int coins) {
        startScreen(level, coins);
        shop = layerOf<LayerSpecialButtons>();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getLocalZOrder(), 15);
        EXPECT_EQ(LayerSpecialButtons::pInstance, shop);
        // A lesson layer that takes the whole screen on the shop's own level is set aside, so the
        // test presses the shop itself.
        if (platform::Node* lesson = childAtDepth(scene, 100)) lesson->removeFromParent();
    }
    void press(int tag) {
        GameButton* b = shop->getButton(tag);
        ASSERT_NE(b, nullptr) << tag;
        tap(worldOf(b));
    }
    // A cell holding an unlocked plain bubble, and where it is on the screen.
    struct Cell {
        int row = 0, column = 0;
        platform::Vec2 point;
    };
    Cell plainBubble() const {
        for (int r = kernel()->getRows(); r >= 1; --r)
            for (int c = 1; c <= kernel()->getColumns(); ++c) {
                const int code = kernel()->codeAt(r, c);
                auto* b = dynamic_cast<BubbleObject*>(kernel()->GetBubbleFromMatrix(r, c));
                if (code >= 1 && code <= 4 && b && !b->isBubbleLocked())
                    return {r, c, game->convertToWorldSpace(kernel()->getPositionForCell(r, c))};
            }
        ADD_FAILURE() << "no plain bubble on the board";
        return {};
    }
    // Places the asked-for special bubble on a plain bubble; returns that cell.
    Cell place() {
        const Cell cell = plainBubble();
        tap(cell.point);
        return cell;
    }
};

TEST_F(ShopTest, PricesDecideWhetherAPressStartsARequestAndPlacingPaysExactlyThePrice) {
    struct Case {
        int level, coins, tag;
        bool asks;
        int left;
    };
    const Case cases[] = {
        {9, 59, LayerSpecialButtons::kAreaBlast, false, 59},   {9, 60, LayerSpecialButtons::kAreaBlast, true, 0},
        {9, 119, LayerSpecialButtons::kHorizontal, false, 119}, {9, 120, LayerSpecialButtons::kVertical, true, 0},
        {9, 179, LayerSpecialButtons::kColorKiller, false, 179}, {9, 500, LayerSpecialButtons::kCross, true, 320},
        {7, 0, LayerSpecialButtons::kColorKiller, true, 0},      {7, 500, LayerSpecialButtons::kCross, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.coins << " coins, tag " << c.tag);
        start(c.level, c.coins);
        EXPECT_EQ(shop->isFree(), c.level == 7);
        press(c.tag);
        EXPECT_EQ(kernel()->isUserSpecialRequested(), c.asks);
        EXPECT_EQ(shop->isWaiting(), c.asks);
        EXPECT_EQ(shop->isActivated(), c.asks);
        EXPECT_EQ(shop->getSparkle() != nullptr, c.asks);
        EXPECT_EQ(balance(), c.coins); // nothing is paid for a request
        if (!c.asks) continue;
        const Cell cell = place();
        EXPECT_EQ(cell::bubbleTypeOfCode(kernel()->codeAt(cell.row, cell.column)), c.tag + 1);
        EXPECT_FALSE(kernel()->isUserSpecialRequested());
        EXPECT_FALSE(shop->isWaiting());
        EXPECT_EQ(balance(), c.left);
        EXPECT_GE(balance(), 0);
        // The placed special bubble explodes (on the free level it wins it); no second payment on the way.
        for (int i = 0; i < 900 && !kernel()->isReadyForInput() && !kernel()->isGameOver(); ++i) advance(1.f / 60);
        advance(1.f);
        EXPECT_EQ(balance(), c.left);
        EXPECT_TRUE(platform::FileUtils::getInstance()->getMissing().empty()) << missingList();
    }
}

TEST_F(ShopTest, TheShopIsHiddenBeforeItsLevelAndAsksForNothingThere) {
    for (int level : {0, 6}) {
        start(level, 1000);
        EXPECT_FALSE(shop->isVisible()) << level;
        press(LayerSpecialButtons::kAreaBlast);
        EXPECT_FALSE(kernel()->isUserSpecialRequested()) << level;
        EXPECT_FALSE(shop->isActivated()) << level;
    }
    start(7, 0);
    EXPECT_TRUE(shop->isVisible());
}

TEST_F(ShopTest, PriceTagsShowThePriceOrFree) {
    for (int level : {7, 9}) {
        start(level, 0);
        for (int tag = 1; tag <= 5; ++tag) {
            std::string text;
            std::string picture;
            for (platform::Node* child : shop->getButton(tag)->getChildren())
                if (auto* tagPicture = dynamic_cast<platform::Sprite*>(child); tagPicture && child != shop->getButton(tag)->getSprite()) {
                    picture = tagPicture->getTexture()->getPath();
                    for (platform::Node* t : tagPicture->getChildren())
                        if (auto* label = dynamic_cast<platform::Label*>(t)) text = label->getString();
                }
            EXPECT_EQ(picture, level == 7 ? "buttons/game/tag_free.png" : "buttons/game/tag_empty.png") << tag;
            EXPECT_EQ(text, level == 7 ? "Free" : std::to_string(LayerSpecialButtons::priceOf(tag))) << tag;
        }
    }
}

TEST_F(ShopTest, CancelledRequestsChargeNothingAndTheShopSellsAgain) {
    start(9, 100);
    const float tile = GameKernel::getTileWidth();
    // A touch off the board, a drag away from the bubble and a touch elsewhere on the screen.
    for (int way = 0; way < 3; ++way) {
        press(LayerSpecialButtons::kAreaBlast);
        ASSERT_TRUE(shop->isWaiting()) << way;
        const Cell cell = plainBubble();
        if (way == 0) tap({5, 5});
        if (way == 1) drag(cell.point, cell.point + platform::Vec2(1.5f * tile, 0));
        if (way == 2) press(LayerSpecialButtons::kCross); // a second press while waiting buys nothing
        EXPECT_FALSE(kernel()->isUserSpecialRequested()) << way;
        EXPECT_FALSE(shop->isWaiting()) << way;
        EXPECT_EQ(shop->getSelectedKind(), LayerSpecialButtons::kAreaBlast) << way;
        EXPECT_EQ(shop->getSparkle(), nullptr) << way;
        EXPECT_EQ(balance(), 100) << way;
        EXPECT_EQ(kernel()->codeAt(cell.row, cell.column) % 1000, kernel()->codeAt(cell.row, cell.column)) << way;
        waitForInput();
    }
    // The shop sells again after the cancellations, and only the placed one is paid for.
    press(LayerSpecialButtons::kAreaBlast);
    ASSERT_TRUE(shop->isWaiting());
    place();
    EXPECT_EQ(balance(), 40);
    shop->onSpecialCompleted(); // a stray report of the same placement
    EXPECT_EQ(balance(), 40);
    // The payment is in the player's record, which the next save writes.
    GameManager* gm = GameManager::getInstance();
    gm->saveData();
    Player blank;
    gm->updatePlayersInfo(&blank, {});
    ASSERT_NE(balance(), 40);
    gm->loadLocalData();
    EXPECT_EQ(user()->earnedCoins, 100);
    EXPECT_EQ(balance(), 40);
}

TEST_F(ShopTest, PressesWhileTheBoardIsBusyAreIgnored) {
    start(9, 1000);
    // A move is running.
    const std::vector<GameKernel::MoveOption> moves = kernel()->listPossibleMoves();
    ASSERT_FALSE(moves.empty());
    const GameKernel::MoveOption m = moves.front();
    const platform::Vec2 from = game->convertToWorldSpace(kernel()->getPositionForCell(m.row, m.column));
    const float t = GameKernel::getTileWidth();
    const platform::Vec2 step[5] = {{0, 0}, {0, t}, {0, -t}, {-t, 0}, {t, 0}};
    drag(from, from + step[m.direction]);
    ASSERT_TRUE(kernel()->isActionInProcess());
    press(LayerSpecialButtons::kAreaBlast);
    EXPECT_FALSE(kernel()->isUserSpecialRequested());
    EXPECT_FALSE(shop->isWaiting());
    EXPECT_FALSE(shop->isActivated());
    waitForInput();
    // A placed special bubble keeps the board busy too: a press then neither asks nor pays.
    press(LayerSpecialButtons::kAreaBlast);
    place();
    ASSERT_TRUE(kernel()->isActionInProcess());
    press(LayerSpecialButtons::kCross);
    EXPECT_FALSE(kernel()->isUserSpecialRequested());
    EXPECT_EQ(shop->getSelectedKind(), LayerSpecialButtons::kAreaBlast);
    waitForInput();
    EXPECT_EQ(balance(), 1000 - 60);
}

TEST_F(ShopTest, APressSparklesAndChimesAndTheSparkleFadesAway) {
    recordAudio();
    start(9, 1000);
    audio->clear();
    press(LayerSpecialButtons::kColorKiller);
    EXPECT_EQ(effectTimes("Sounds/StageUp.wav").size(), 1u);
    platform::ParticleSystem* sparkle = shop->getSparkle();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getParent(), shop->getButton(LayerSpecialButtons::kColorKiller));
    // The tutorial finds the colour-killer button where it is drawn.
    EXPECT_EQ(shop->GetLocationOfTutorialBubble(), worldOf(shop->getButton(LayerSpecialButtons::kColorKiller)));
    place();
    advance(2.5f);
    EXPECT_EQ(childAtDepth(shop->getButton(LayerSpecialButtons::kColorKiller), 1000), nullptr);
}

} // namespace
