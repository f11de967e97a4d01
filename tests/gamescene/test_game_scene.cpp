/*
 * Checks the assembled game scene: its children and depths, piece placement, assets, music, touch
 * routing, winning and losing, flying scores, lasers, comets and bursts. start() chooses the
 * level, fixes the random seed, adds a GameScene and a GameNotes layer to the test's scene and
 * steps frames until the kernel takes input. Tests then call the scene directly or send touches
 * through the event dispatcher, and read the results from the scene's children, the kernel,
 * GameManager, the log and the recorded audio. A test that loops over levels removes both layers
 * before it calls start() again.
 */
#include <map>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "board/GameKernel.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/MotionStreak.h"
#include "platform/nodes/ParticleSystem.h"
#include "scene/Dashboard.h"
#include "scene/GameNotes.h"
#include "scene/GameScene.h"
#include "scene/Laser.h"
#include "scene/LayerBackGround.h"
#include "scene/PiecesObject.h"

// Both pointers refer to children of the test's scene. Removing those children does not clear the
// fields, so start() has to run again before they are used.
struct GameSceneTest : SceneTest {
    GameScene* game = nullptr;
    GameNotes* notes = nullptr;

    // The seed is set through a static call and would carry over into later tests; nullopt takes
    // the fixed value away again.
    void TearDown() override {
        GameKernel::setSeed(std::nullopt);
        SceneTest::TearDown();
    }
    // Builds the game screen of a level as the scene flow does, and runs until input opens.
    void start(int level, bool settle = true) {
        // The level and the seed are set before create(), so that the scene is built for this
        // level and with the same pieces on each run.
        GameManager::getInstance()->setActiveLevel(level);
        GameKernel::setSeed(7);
        game = GameScene::create();
        ASSERT_NE(game, nullptr);
        scene->addChild(game, 10);
        notes = GameNotes::create();
        scene->addChild(notes, 11);
        // Without settling, the scene is left as it was just created, which is enough to see which
        // song it started.
        if (!settle) return;
        // Waits at most 600 frames, ten seconds of simulated time. A board that never opens for
        // input then fails the ASSERT instead of hanging the test.
        for (int i = 0; i < 600 && !GameKernel::getInstance()->isReadyForInput(); ++i) advance(1.f / 60);
        ASSERT_TRUE(GameKernel::getInstance()->isReadyForInput());
    }
    // Children of the scene by depth, with tags.
    std::multimap<int, platform::Node*> byDepth() const {
        // A multimap is needed because several children can share one depth.
        std::multimap<int, platform::Node*> out;
        for (platform::Node* c : game->getChildren()) out.emplace(c->getLocalZOrder(), c);
        return out;
    }
    static platform::Vec2 worldCentre(platform::Node* n) {
        const platform::Size s = n->getContentSize();
        return n->convertToWorldSpace(platform::Vec2(s.width / 2, s.height / 2));
    }
};

TEST_F(GameSceneTest, ChildrenAndTagsOfAPlainAndAPearlLevel) {
    // Level numbers are indexes from 0; index 6 is the level with pearls.
    for (int level : {0, 6}) {
        start(level);
        GameKernel* kernel = GameKernel::getInstance();
        EXPECT_EQ(game->getChildByTag(GameScene::kKernelTag), kernel) << level;
        EXPECT_EQ(kernel->getLocalZOrder(), 0);
        EXPECT_EQ(kernel->getActiveScene(), game);
        EXPECT_EQ(GameManager::getInstance()->getGameScenePointer(), game);

        platform::Node* holder = game->getChildByTag(GameScene::kBackgroundHolderTag);
        ASSERT_NE(holder, nullptr) << level;
        EXPECT_EQ(holder->getLocalZOrder(), 1);
        ASSERT_EQ(holder->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<LayerBackGround*>(holder->getChildren()[0]), nullptr);
        EXPECT_EQ(holder->getPosition(), platform::Vec2(0, 0));  // slid into place

        Dashboard* dash = kernel->getDashboardNode();
        ASSERT_NE(dash, nullptr);
        EXPECT_EQ(dash->getParent(), game);
        EXPECT_EQ(dash->getLocalZOrder(), 4);

        platform::Node* lasers = game->getLaserHolder();
        ASSERT_NE(lasers, nullptr);
        EXPECT_EQ(lasers->getLocalZOrder(), 9);
        ASSERT_EQ(lasers->getChildrenCount(), 4u);
        // Tags in child order, which is not numeric order. showLaser() picks a beam by its tag, so
        // showLaser(3, ...) makes the third child the active laser.
        const int tags[4] = {2, 4, 3, 1};
        for (int i = 0; i < 4; ++i) {
            platform::Node* beam = lasers->getChildren()[std::size_t(i)];
            EXPECT_EQ(beam->getTag(), tags[i]);
            EXPECT_EQ(beam->getLocalZOrder(), 1);
            EXPECT_NE(dynamic_cast<Laser*>(beam), nullptr);
        }

        platform::Node* pieces = kernel->getPiecesParent();
        ASSERT_NE(pieces, nullptr);
        EXPECT_EQ(pieces->getParent(), game);
        EXPECT_EQ(pieces->getLocalZOrder(), 10);
        EXPECT_EQ(game->getTileWidth(), GameKernel::getTileWidth());

        // Only the documented depths are used.
        for (const auto& [z, node] : byDepth()) {
            (void)node;
            // A child added at any other depth fails here. Later tests find nodes by some of these
            // values: particle bursts at 10, the comet at 14 and flying scores at 15.
            EXPECT_TRUE(z == 0 || z == 1 || z == 4 || z == 9 || z == 10 || z == 14 || z == 15 || z == 16 || z == 17)
                << "depth " << z << " on level " << level;
        }
        // The pearl counter exists exactly on the pearl level.
        EXPECT_EQ(dash->getChildByTag(31) != nullptr, level == 6) << level;
        // Both layers must go before the next pass, or the second level would be built beside the
        // first.
        game->removeFromParent();
        notes->removeFromParent();
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(GameSceneTest, PiecesStandOnTheirTiles) {
    start(6);
    GameKernel* kernel = GameKernel::getInstance();
    int checked = 0;
    // Rows and columns count from 1, so the upper bounds are included.
    for (int r = 1; r <= kernel->getRows(); ++r)
        for (int c = 1; c <= kernel->getColumns(); ++c) {
            PiecesObject* p = kernel->GetBubbleFromMatrix(r, c);
            // A cell may hold no piece; such cells are skipped and not counted.
            if (!p) continue;
            // Cell positions are in world coordinates while a piece's position is relative to its
            // parent, so the latter is converted before the two are compared.
            const platform::Vec2 cell = kernel->getPositionForCell(r, c);
            const platform::Vec2 world = p->getParent()->convertToWorldSpace(p->getPosition());
            EXPECT_NEAR(world.x, cell.x, 0.5f) << r << "," << c;
            EXPECT_NEAR(world.y, cell.y, 0.5f) << r << "," << c;
            ++checked;
        }
    // Guards against an empty board, on which the loop would pass without having compared
    // anything.
    EXPECT_GT(checked, 30);
}

TEST_F(GameSceneTest, StrictAssetsWhileBuildingLevels) {
    for (int level : {0, 6, 20, 40}) {
        // The list of missing files builds up across loads. Clearing it for each level makes a
        // failure message name the level that caused it.
        platform::FileUtils::getInstance()->clearMissing();
        start(level);
        // Runs one second past the opening, so that files first asked for during play are caught
        // too.
        advance(1.f);
        EXPECT_TRUE(missingList().empty()) << "level " << level << ":\n" << missingList();
        game->removeFromParent();
        notes->removeFromParent();
    }
}

TEST_F(GameSceneTest, MusicFollowsTheLevelIndex) {
    struct Case {
        int level;
        const char* track;
    };
    // The indexes stand on both sides of each change of track: 7 and 8, 19 and 20, 33 and 34, 48
    // and 49. Tracks 2 and 1 come back after track 3, so the choice is not a simple count upwards.
    const Case cases[] = {
        {0, "Musics/GameMusic1.mp3"},  {7, "Musics/GameMusic1.mp3"},  {8, "Musics/GameMusic2.mp3"},
        {19, "Musics/GameMusic2.mp3"}, {20, "Musics/GameMusic3.mp3"}, {33, "Musics/GameMusic3.mp3"},
        {34, "Musics/GameMusic2.mp3"}, {48, "Musics/GameMusic2.mp3"}, {49, "Musics/GameMusic1.mp3"},
        {74, "Musics/GameMusic1.mp3"},
    };
    for (const Case& c : cases) EXPECT_STREQ(GameScene::musicForLevel(c.level), c.track) << c.level;
    // Also checks that a newly created scene really starts the track that the table names for its
    // level.
    start(20, false);
    EXPECT_EQ(SoundManager::getInstance()->getCurrentSong(), "Musics/GameMusic3.mp3");
}

TEST_F(GameSceneTest, OnlyTheFirstFingerReachesTheKernel) {
    start(0);
    GameKernel* kernel = GameKernel::getInstance();
    platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
    const platform::Vec2 cell = kernel->getPositionForCell(3, 3);
    // A second finger alone does nothing.
    input->touchBegan(1, cell);
    advance(1.f / 60);
    EXPECT_FALSE(kernel->isTouchInProgress());
    input->touchEnded(1, cell);
    // The first finger starts a touch; a second finger meanwhile changes nothing.
    input->touchBegan(0, cell);
    advance(1.f / 60);
    EXPECT_TRUE(kernel->isTouchInProgress());
    EXPECT_NE(game->getActiveLaser(), nullptr);
    // The second finger drags along row 5 from column 5 to column 1. If the kernel saw this, a
    // direction would be chosen, but it must stay 0, which means none.
    input->touchBegan(1, kernel->getPositionForCell(5, 5));
    input->touchMoved(1, kernel->getPositionForCell(5, 1));
    input->touchEnded(1, kernel->getPositionForCell(5, 1));
    advance(1.f / 60);
    EXPECT_TRUE(kernel->isTouchInProgress());
    EXPECT_EQ(kernel->getLaserDirection(), 0);
    // The first finger lifts where it went down, so no direction was chosen, and the touch and the
    // active laser both end.
    input->touchEnded(0, cell);
    advance(1.f / 60);
    EXPECT_FALSE(kernel->isTouchInProgress());
    EXPECT_EQ(game->getActiveLaser(), nullptr);
}

TEST_F(GameSceneTest, MouseSelectsTheBubbleDrawnUnderItAndAFingerTheOneAbove) {
    start(0);
    GameKernel* kernel = GameKernel::getInstance();
    platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
    const float tile = kernel->getTileWidth();
    struct Case {
        int row, column;
        float tilesUp;
        platform::PointerKind pointer;
        // Row times 100 plus column, so 203 is row 2, column 3.
        int selected;
    };
    using platform::PointerKind;
    // Row numbers grow downwards while y grows upwards. At 0.4 tile above the centre of (3, 3) the
    // mouse is still in row 3, but a finger selects row 2. At 0.6 below the centre of (4, 4) the
    // mouse is in row 5 and a finger selects row 4. At the exact centre both agree. This fits a
    // finger's point being taken more than 0.1 and less than 0.5 tile higher.
    const Case cases[] = {
        {3, 3, 0.4f, PointerKind::Mouse, 303},  {3, 3, 0.4f, PointerKind::Finger, 203},
        {5, 2, 0.4f, PointerKind::Mouse, 502},  {5, 2, 0.4f, PointerKind::Finger, 402},
        {4, 4, -0.6f, PointerKind::Mouse, 504}, {4, 4, -0.6f, PointerKind::Finger, 404},
        {2, 5, 0.f, PointerKind::Mouse, 205},   {2, 5, 0.f, PointerKind::Finger, 205},
    };
    for (const Case& k : cases) {
        const platform::Vec2 centre = kernel->getPositionForCell(k.row, k.column);
        const platform::Vec2 p(centre.x, centre.y + k.tilesUp * tile);
        input->touchBegan(0, p, k.pointer);
        advance(1.f / 60);
        EXPECT_EQ(kernel->getTouchedCell(), k.selected)
            << k.row << "," << k.column << " up " << k.tilesUp << (k.pointer == PointerKind::Mouse ? " mouse" : " finger");
        // Released where it went down: no move is made and input stays open.
        input->touchEnded(0, p);
        advance(1.f / 60);
        ASSERT_TRUE(kernel->isReadyForInput());
    }
}

TEST_F(GameSceneTest, AfterTheWinTouchesAreIgnoredAndTheKernelIsGone) {
    start(0);
    GameKernel* kernel = GameKernel::getInstance();
    // Gives the kernel a known score, which EndGameWithWin() must hand to GameManager as the last
    // score.
    kernel->addScore(1234, 0);
    game->EndGameWithWin(0);
    EXPECT_TRUE(game->isLevelEnded());
    EXPECT_EQ(GameManager::getInstance()->getLastScoreAchieved(), 1234);
    EXPECT_EQ(game->getChildByTag(GameScene::kKernelTag), nullptr);
    EXPECT_FALSE(kernel->isRunning());
    // Touches are tried in two ways: first straight into the scene's handler, where false means
    // the touch is not taken, then through the dispatcher as in play. The hand-made touch is
    // reference counted, so release() gives back the reference that new created.
    auto* touch = new platform::Touch(0, kernel->getPositionForCell(2, 2), 960);
    platform::Event event;
    EXPECT_FALSE(game->onTouchBegan(touch, &event));
    touch->release();
    platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
    input->touchBegan(0, kernel->getPositionForCell(2, 2));
    advance(1.f / 60);
    EXPECT_FALSE(kernel->isTouchInProgress());
    input->touchEnded(0, kernel->getPositionForCell(2, 2));
}

TEST_F(GameSceneTest, LosingStoresMinusOneAndSaysOhNo) {
    start(8);
    recordAudio();
    // The start time is noted before the loss, because the voice is timed from that call.
    const double t = now();
    game->EndGameWithLose();
    EXPECT_TRUE(game->isLevelEnded());
    EXPECT_EQ(GameManager::getInstance()->getLastScoreAchieved(), -1);
    EXPECT_EQ(game->getChildByTag(GameScene::kKernelTag), nullptr);
    advance(1.5f);
    const std::vector<double> v = effectTimes("Sounds/vocals/vocal_oh_no.mp3");
    ASSERT_EQ(v.size(), 1u);
    // The voice is due 1.3 s after the loss. Sounds start on frame steps, so the tolerance is one
    // and a half frames, 0.025 s.
    EXPECT_NEAR(v[0] - t, 1.3, 1.5 / 60);
}

TEST_F(GameSceneTest, OutOfMovesVoiceOnlyFromLevelIndexEight) {
    // Index 7 is the last level without the offer of more moves and 8 is the first with it.
    for (int level : {7, 8}) {
        start(level);
        recordAudio();
        const double t = now();
        // The last score lives in a singleton. The pass for level 7 leaves -1 there, which would
        // make level 8 look lost if it were not reset.
        GameManager::getInstance()->setLastScoreAchieved(0);
        platform::log::startCapture();
        game->onOutOfMoves();
        const std::string log = platform::log::stopCapture();
        EXPECT_NE(log.find("Out of moves"), std::string::npos);
        // Without moves to buy on the first levels, the level is lost at once.
        EXPECT_EQ(game->isLevelEnded(), level < 8);
        EXPECT_EQ(GameManager::getInstance()->getLastScoreAchieved() == -1, level < 8);
        advance(1.2f);
        const std::vector<double> v = effectTimes("Sounds/vocals/vocal_a_o.mp3");
        if (level >= 8) {
            ASSERT_EQ(v.size(), 1u);
            EXPECT_NEAR(v[0] - t, 0.9, 1.5 / 60);
        } else {
            EXPECT_TRUE(v.empty());
            // At this point 1.2 s have passed, just short of the voice's 1.3 s; the next 0.2 s
            // take the clock to 1.4 s.
            EXPECT_EQ(effectTimes("Sounds/vocals/vocal_oh_no.mp3").size(), 0u);  // it says oh no after 1.3 s
            advance(0.2f);
            EXPECT_EQ(effectTimes("Sounds/vocals/vocal_oh_no.mp3").size(), 1u);
        }
        game->removeFromParent();
        notes->removeFromParent();
    }
}

TEST_F(GameSceneTest, FlyingScoresRiseFadeAndGo) {
    start(0);
    // Fixes the random extra delays. With free ones the two numbers could appear on the same frame
    // now and then and fail the check that they differ.
    platform::Random::cosmetic().seed(3);
    const std::size_t before = game->getChildrenCount();
    const platform::Vec2 at(200, 400);
    game->ShowFlyingScore(120, at, 1, 0.2f);
    game->ShowFlyingScore(120, at, 4, 0.2f);
    ASSERT_EQ(game->getChildrenCount(), before + 2);
    std::vector<platform::Node*> numbers;
    // Flying scores are recognised by their depth, 15, and come in the order of the calls:
    // numbers[0] was made with 1 as its third argument, numbers[1] with 4.
    for (platform::Node* c : game->getChildren())
        if (c->getLocalZOrder() == 15) numbers.push_back(c);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]->getColor().b, 255);
    EXPECT_EQ(numbers[1]->getColor().r, 255);
    // The number is scaled to 6 percent of the 540 wide screen, 32.4 units, whatever size its text
    // has.
    EXPECT_NEAR(numbers[0]->getContentSize().width * numbers[0]->getScaleX(), 0.06f * 540, 0.5f);
    // Each waits its own random extra (up to 0.7425 s) after the given delay.
    int firstShown = -1, secondShown = -1, openingOpacity = -1;
    // 80 frames are 1.33 s. The longest possible wait is 0.2 + 0.7425 = 0.9425 s, about 57 frames,
    // so both numbers must appear within the loop.
    for (int frame = 0; frame < 80; ++frame) {
        advance(1.f / 60);
        if (firstShown < 0 && numbers[0]->isVisible()) {
            firstShown = frame;
            openingOpacity = numbers[0]->getOpacity();
        }
        if (secondShown < 0 && numbers[1]->isVisible()) secondShown = frame;
    }
    // Shown, they fade in from nothing.
    EXPECT_LT(openingOpacity, 128);
    // The given delay of 0.2 s is 12 frames, and frames count from 0, so 11 is the earliest. A
    // number that never appeared still holds -1 and fails here as well.
    EXPECT_GE(firstShown, 11);
    EXPECT_GE(secondShown, 11);
    EXPECT_NE(firstShown, secondShown);
    // By now both numbers have removed themselves, and the child count is back where it began.
    advance(2.f);
    EXPECT_EQ(game->getChildrenCount(), before);
}

TEST_F(GameSceneTest, LaserCallsWithoutABeamOnlyLog) {
    start(0);
    platform::log::startCapture();
    game->activateLaser(2);
    game->deActivateLaser();
    // None of the four beams has tag 9, so no laser becomes active.
    game->showLaser(9, platform::Vec2(10, 10), 1, 1, 1, 1);
    const std::string log = platform::log::stopCapture();
    EXPECT_NE(log.find("Could not find the laser beam to activate"), std::string::npos);
    EXPECT_NE(log.find("Could not find the laser beam to deactivate"), std::string::npos);
    EXPECT_NE(log.find("Could not find the laser beam to show"), std::string::npos);
    EXPECT_EQ(game->getActiveLaser(), nullptr);
    // With a tag that exists, the beam becomes the active one and the holder of all four beams
    // moves to the given point.
    game->showLaser(3, platform::Vec2(100, 200), 2, 0, 1, 3);
    ASSERT_NE(game->getActiveLaser(), nullptr);
    EXPECT_EQ(game->getActiveLaser()->getTag(), 3);
    EXPECT_EQ(game->getLaserHolder()->getPosition(), platform::Vec2(100, 200));
    // The same call that only logged before now passes its direction on to the active beam.
    game->activateLaser(2);
    EXPECT_EQ(game->getActiveLaser()->getActiveDirection(), 2);
    game->deActivateLaser();
    EXPECT_EQ(game->getActiveLaser(), nullptr);
}

TEST_F(GameSceneTest, CometFliesFromTheMovesCounterIntoTheCell) {
    start(0);
    GameKernel* kernel = GameKernel::getInstance();
    const std::size_t before = game->getChildrenCount();
    // The target is row 3, column 4.
    game->TransformTouchToSpecialBubble(3, 4, 2);
    ASSERT_EQ(game->getChildrenCount(), before + 1);
    auto* streak = dynamic_cast<platform::MotionStreak*>(game->getChildren().back());
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->getLocalZOrder(), 14);
    const platform::Vec2 from = kernel->getDashboardNode()->getTouchCounterPosition();
    EXPECT_NEAR(streak->getHeadPosition().x, from.x, 0.5f);
    EXPECT_NEAR(streak->getHeadPosition().y, from.y, 0.5f);
    // Within 0.52 s the head has travelled from the moves counter to the cell and the streak is
    // hidden. The node itself is gone from the children 0.6 s later.
    advance(0.52f);
    const platform::Vec2 to = kernel->getPositionForCell(3, 4);
    EXPECT_NEAR(streak->getHeadPosition().x, to.x, 0.5f);
    EXPECT_NEAR(streak->getHeadPosition().y, to.y, 0.5f);
    EXPECT_FALSE(streak->isVisible());
    advance(0.6f);
    EXPECT_EQ(game->getChildrenCount(), before);
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(GameSceneTest, BurstsAndExtraMoves) {
    start(0);
    GameKernel* kernel = GameKernel::getInstance();
    const int moves = kernel->getNumberOfAllowedTouchesLeft();
    const std::size_t before = game->getChildrenCount();
    platform::log::startCapture();
    game->RemoveBubbleParticleEffect(platform::Vec2(100, 100), 2);
    // No region effect matches colour 7, so this call has to log that.
    game->MatchColorRegionExplode_ParticleEffect(7, platform::Vec2(100, 100));
    game->addExtraMoves(5);
    const std::string log = platform::log::stopCapture();
    EXPECT_NE(log.find("No matching color found for the region matching clear particle effect"), std::string::npos);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves + 5);
    // The label must follow the kernel at once: with 20 moves left, adding 5 makes it read "25 x".
    EXPECT_EQ(kernel->getDashboardNode()->getMovesLabel()->getString(), std::to_string(moves + 5) + " x");
    // The parent of the pieces also stands at depth 10, so the cast is needed to count particle
    // systems alone. The three calls above leave three of them between them.
    int bursts = 0;
    for (platform::Node* c : game->getChildren())
        if (c->getLocalZOrder() == 10 && dynamic_cast<platform::ParticleSystem*>(c)) ++bursts;
    EXPECT_EQ(bursts, 3);
    // The bursts remove themselves; after 5.1 s none may remain as a child.
    advance(5.1f);
    EXPECT_EQ(game->getChildrenCount(), before);
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(GameSceneTest, NotesGoThroughTheNotesLayer) {
    start(0);
    game->ShowBubbleWrath(0);
    game->sendInGameNote(5);
    // The two calls on the game scene put one child each into the separate notes layer, not into
    // the game scene.
    EXPECT_EQ(notes->getChildrenCount(), 2u);
}
