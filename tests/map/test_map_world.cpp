/*
 * Builds the level map for a given furthest level and checks its look, its answers to touches and
 * camera moves, and the timed show after a win. The number given to build is the zero-based index
 * of the furthest unlocked level, so build(20) unlocks 21 levels. Level positions are in the map's
 * content coordinates and have to be converted to screen points before they can be tapped, and a
 * level has to be in view to be touched. Simulated time makes the phases of an animation
 * repeatable, so tests step to just before and just after an expected moment.
 */
#include <cmath>

#include "MapFixture.h"
#include "platform/core/Log.h"
#include "menus/LayerNoMoreCoins.h"
#include "menus/LayerNoMoreLevel.h"
#include "menus/MainMenuWindows.h"
#include "platform/nodes/Sprite.h"

namespace {

using platform::Vec2;

TEST_F(MapTest, ANewPlayerSeesTheFirstStageOpenAndOnlyLevelOneUnlocked) {
    build(0);
    EXPECT_EQ(map->getActiveStage(), 0);
    const auto& buttons = map->getLevelButtons()->getButtons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->getClickableID(), 0);
    // Only the first stage's sheet is loaded.
    auto* frames = platform::SpriteFrameCache::getInstance();
    // Looking up a frame by name tells whether its sheet has been loaded, since the frame is known
    // to the cache only then.
    EXPECT_NE(frames->getSpriteFrameByName("stage01_coral.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("stage02_shipwreck.png"), nullptr);
    EXPECT_EQ(map->getStageWidth(), 1024.f);
    // Glow and marker on level 1.
    ASSERT_NE(map->getGlow(), nullptr);
    ASSERT_NE(map->getMarker(), nullptr);
    EXPECT_EQ(map->getGlow()->getPosition(), map->getLevelPosition(0));
    EXPECT_EQ(map->getMarker()->getPosition(), map->getLevelPosition(0));
    // Every other bubble is grey: light in the first stage, dark beyond it.
    for (int k = 1; k < LayerMapWorld::kLevelCount; ++k) {
        // Bubbles carry their level index as tag. A locked one is a plain sprite and not a
        // GameButton, which is why it cannot be pressed.
        auto* bubble = dynamic_cast<platform::Sprite*>(map->getMapContent()->getChildByTag(k));
        ASSERT_NE(bubble, nullptr) << k;
        EXPECT_EQ(dynamic_cast<GameButton*>(map->getMapContent()->getChildByTag(k)), nullptr) << k;
        // The cache hands back the same texture object for the same path, so comparing pointers
        // tells which picture the bubble uses.
        const auto* locked = platform::TextureCache::getInstance()->addImage(
            LayerMapWorld::stageOfLevel(k) == 0 ? "maps/newmap/bubble_bw.png" : "maps/newmap/bubble_b.png");
        EXPECT_EQ(bubble->getTexture(), locked) << k;
    }
    // Every gate is closed.
    for (int s = 0; s < LayerMapWorld::kStageCount; ++s) {
        // A closed gate rests at the left or the right edge of the 1024-wide stage; other values
        // mean it has been pushed outwards.
        const float x = map->getStageGate(s)->getPositionX();
        EXPECT_TRUE(x == 0.f || x == 1024.f) << s;
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(MapTest, StagesUpToTheActiveOneAreOpenAndTheirGatesBelowItOpen) {
    build(20); // level 21 lies in stage 2
    EXPECT_EQ(map->getActiveStage(), 2);
    // Indices 0 to 20 are unlocked, which makes 21 buttons.
    EXPECT_EQ(map->getLevelButtons()->getButtons().size(), 21u);
    // Sheet names count from 1, so active stage 2 needs stage03 and must not have loaded stage04
    // yet.
    EXPECT_NE(platform::SpriteFrameCache::getInstance()->getSpriteFrameByName("stage03_submarine.png"), nullptr);
    EXPECT_EQ(platform::SpriteFrameCache::getInstance()->getSpriteFrameByName("stage04_balloon.png"), nullptr);
    // Gates 0 and 1 stand pushed a quarter of the stage out of the map; 2 and above are closed.
    EXPECT_FLOAT_EQ(map->getStageGate(0)->getPositionX(), 1024.f + 256.f);
    EXPECT_FLOAT_EQ(map->getStageGate(1)->getPositionX(), 1024.f + 256.f);
    EXPECT_FLOAT_EQ(map->getStageGate(2)->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(map->getStageGate(3)->getPositionX(), 1024.f);
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(MapTest, LevelSpotsAndTheirStages) {
    struct Case {
        int level;
        float x, y;
        int stage;
    };
    // The levels come in pairs on both sides of a stage border, such as 7 and 8 or 33 and 34.
    // Fractions are in stage widths counted from the bottom of the map, so in these cases the
    // whole part of y is the stage: 2.85 lies in stage 2, 3.24 in stage 3.
    const Case cases[] = {{0, 0.117f, 0.425f, 0}, {7, 0.22f, 0.72f, 0}, {8, 0.12f, 1.24f, 1}, {33, 0.88f, 2.85f, 2},
                          {34, 0.88f, 3.24f, 3}, {62, 0.89f, 4.75f, 4}, {63, 0.86f, 5.16f, 5}, {69, 0.45f, 5.65f, 5}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(LayerMapWorld::levelFraction(c.level).x, c.x) << c.level;
        EXPECT_FLOAT_EQ(LayerMapWorld::levelFraction(c.level).y, c.y) << c.level;
        EXPECT_EQ(LayerMapWorld::stageOfLevel(c.level), c.stage) << c.level;
    }
}

TEST_F(MapTest, TouchingAnUnlockedBubbleOpensThePlayWindowAndALockedOneDoesNothing) {
    build(5);
    // Brings both bubbles near the middle of the screen, since a tap works on screen points.
    centreOn(4);
    tap(screenOf(6)); // locked
    advance(0.5f);
    EXPECT_FALSE(play->isWindowShown());
    tap(screenOf(4));
    advance(0.5f);
    EXPECT_TRUE(play->isWindowShown());
    EXPECT_EQ(play->getLevelNumber(), 4);
}

TEST_F(MapTest, ADragFromABubbleOpensThePlayWindowOnlyWhileItStaysShort) {
    struct Case {
        float distance;
        bool opens;
    };
    // 5 % of the 540-point screen is 27 points.
    const Case cases[] = {{10, true}, {20, true}, {60, false}};
    for (const Case& c : cases) {
        build(5);
        centreOn(3);
        // The drag starts on the unlocked bubble and goes straight up in six steps. The 10 and 20
        // point drags stay under the limit and still count as a press; 60 points is a scroll.
        drag(screenOf(3), Vec2(0, c.distance), 6);
        advance(0.5f);
        EXPECT_EQ(play->isWindowShown(), c.opens) << c.distance;
        // Each case adds its own map and windows to the scene, so the old ones must go first or
        // they would share the next case's touches.
        map->removeFromParent();
        play->removeFromParent();
        lives->removeFromParent();
        advance(1.f);
    }
}

TEST_F(MapTest, BubblesBeyondTheLastPlayableLevelOpenTheNoMoreLevelsNotice) {
    // Index 69 unlocks every bubble, including those with no playable level behind them, so what
    // is tested here is the playable limit and not the lock.
    build(69);
    LayerNoMoreLevel* notice = LayerNoMoreLevel::create();
    ASSERT_NE(notice, nullptr);
    scene->addChild(notice, 35);
    centreOn(64);
    tap(screenOf(64));
    advance(0.5f);
    EXPECT_FALSE(play->isWindowShown());
    EXPECT_TRUE(notice->isWindowShown());
    tap({270, 480}); // a touch on the notice does not reach the map
    notice->removeFromParent();
    advance(1.f);
    // The view has not been moved since centreOn(64), so this tap relies on level 61 being on the
    // screen together with 64. If the touch on the notice had reached the map, the tap could miss.
    tap(screenOf(61));
    advance(0.5f);
    EXPECT_TRUE(play->isWindowShown());
    EXPECT_EQ(play->getLevelNumber(), 61);
}

TEST_F(MapTest, CameraTravelEndsWithTheTargetCentredAtTheStartingScale) {
    build(30);
    Zoomable* zoom = map->getZoomable();
    // The scale before the trip is the reference: the camera may shrink the map on the way but has
    // to come back to exactly this value.
    const float s = zoom->getScaleX();
    map->moveToLevel(2, 30, 1);
    advance(1.5f);
    EXPECT_LT(zoom->getScaleX(), s); // dipping while it travels
    advance(2.f);
    EXPECT_FLOAT_EQ(zoom->getScaleX(), s);
    const Vec2 at = screenOf(30);
    // The middle of the 540 by 960 screen.
    EXPECT_NEAR(at.x, 270.f, 1.f);
    EXPECT_NEAR(at.y, 480.f, 1.f);
    // At the bottom-left corner the view is held inside the map.
    map->moveToLevel(30, 0, 0);
    advance(2.5f);
    EXPECT_TRUE(zoom->isInBounds());
    // Level 0 lies 0.117 * 1024, about 120 units, from the left edge, closer than half a screen.
    // Centring it would show space beside the map, so the map's corner stays on the screen's
    // corner instead.
    EXPECT_FLOAT_EQ(zoom->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(zoom->getPositionY(), 0.f);
}

TEST_F(MapTest, ATouchDuringTheCameraTravelStopsItWhereItIs) {
    build(30);
    Zoomable* zoom = map->getZoomable();
    map->moveToLevel(0, 30, 0);
    advance(1.f);
    const Vec2 grabbed = zoom->getPosition();
    input()->touchBegan(0, {100, 100});
    // The finger stays down long enough for the trip to have gone visibly on if it had not been
    // stopped.
    advance(1.5f);
    // The touch has to end the travel action itself; an action left running would go on pulling
    // the map away from the finger.
    EXPECT_EQ(zoom->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(zoom->getPositionY(), grabbed.y, 1.f);
    input()->touchEnded(0, {100, 100});
}

TEST_F(MapTest, TheWheelZoomsAroundThePointer) {
    build(10);
    centreOn(9);
    Zoomable* zoom = map->getZoomable();
    const float s = zoom->getScaleX();
    const Vec2 pointer(200, 600);
    // Remembers which point of the map lies under the pointer. After the zoom the same point must
    // convert back to the pointer's place.
    const Vec2 point = map->getMapContent()->convertToNodeSpace(pointer);
    // The desktop turns one notch away from the user into a short spread of two extra touches.
    input()->touchBegan(20, pointer - Vec2(60, 0));
    input()->touchBegan(21, pointer + Vec2(60, 0));
    // The two touches close from 60 to 54.5 points either side of the pointer, so the scale should
    // shrink to 54.5 / 60, about 0.91 of what it was. Moving both by the same amount keeps their
    // midpoint on the pointer.
    input()->touchMoved(20, pointer - Vec2(54.5f, 0));
    input()->touchMoved(21, pointer + Vec2(54.5f, 0));
    input()->touchEnded(20, pointer - Vec2(54.5f, 0));
    input()->touchEnded(21, pointer + Vec2(54.5f, 0));
    advance(1.f);
    EXPECT_LT(zoom->getScaleX(), s);
    EXPECT_NEAR(zoom->getScaleX() / s, 54.5f / 60.f, 0.02f);
    const Vec2 after = map->getMapContent()->convertToWorldSpace(point);
    EXPECT_NEAR(after.x, pointer.x, 1.5f);
    EXPECT_NEAR(after.y, pointer.y, 1.5f);
    // The extra touches must not be taken for a tap on a bubble underneath.
    EXPECT_FALSE(play->isWindowShown());
}

TEST_F(MapTest, AWinInsideAStageMovesTheMarkerAndUncoversTheNextLevel) {
    build(4); // level index 3 was just won
    RecordingAudioEngine* sound = recordAudio();
    (void)sound;
    // Taken before popUpStars, so the sound times below are measured from the start of the show.
    const double start = now();
    map->setNewStarsCount(2);
    map->popUpStars(3, true);
    EXPECT_EQ(map->getCelebratedLevel(), 3);
    // The build had put the marker on level 4, the furthest one. The show sets it back under the
    // level just won, so that it can be seen travelling.
    EXPECT_EQ(map->getMarker()->getPosition(), map->getLevelPosition(3) + Vec2(0, -40));
    const auto covers = contentAt(LayerMapWorld::kCoverZ);
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0]->getPosition(), map->getLevelPosition(4));
    // Level 4 is already unlocked underneath; the cover and the invisible glow keep it looking
    // locked until its turn comes.
    EXPECT_EQ(map->getGlow()->getOpacity(), 0);
    // At 3.5 s the glow is fading in and the marker has arrived; at 4.5 s the cover is gone and
    // the glow is full.
    advance(3.5f);
    EXPECT_GT(map->getGlow()->getOpacity(), 0);
    EXPECT_EQ(map->getMarker()->getPosition(), map->getLevelPosition(4));
    advance(1.f);
    EXPECT_TRUE(contentAt(LayerMapWorld::kCoverZ).empty());
    EXPECT_EQ(map->getGlow()->getOpacity(), 255);
    const auto levelUp = effectTimes("Sounds/LevelUp.wav");
    ASSERT_EQ(levelUp.size(), 1u);
    EXPECT_NEAR(levelUp[0] - start, 3.0, 0.05);
    EXPECT_TRUE(effectTimes("Sounds/StageUp.wav").empty());
}

TEST_F(MapTest, WinningTheLastLevelOfAStageOpensTheNextStagesGate) {
    build(8); // level index 7, the last of stage 0, was just won
    recordAudio();
    const double start = now();
    map->popUpStars(7, true);
    platform::Node* gate = map->getStageGate(0);
    EXPECT_FLOAT_EQ(gate->getPositionX(), 1024.f); // set back to closed
    // The gate starts to move at 1.5 s, together with its sound: still closed at 1.4 s, fully open
    // at 3.1 s, a quarter of 1024 further out.
    advance(1.4f);
    EXPECT_FLOAT_EQ(gate->getPositionX(), 1024.f);
    advance(1.7f);
    EXPECT_FLOAT_EQ(gate->getPositionX(), 1024.f + 256.f);
    const auto stageUp = effectTimes("Sounds/StageUp.wav");
    ASSERT_EQ(stageUp.size(), 1u);
    EXPECT_NEAR(stageUp[0] - start, 1.5, 0.05);
    // Each level of the new stage is covered with a dark bubble and a grey rope until 4 s.
    EXPECT_EQ(contentAt(LayerMapWorld::kCoverZ).size(), 12u);
    EXPECT_EQ(contentAt(LayerMapWorld::kGreyRopeZ).size(), 12u);
    // Brings the time to 4.1 s, just past the moment the covers and grey ropes are taken away.
    advance(1.f);
    EXPECT_TRUE(contentAt(LayerMapWorld::kCoverZ).empty());
    EXPECT_TRUE(contentAt(LayerMapWorld::kGreyRopeZ).empty());
}

TEST_F(MapTest, StarsStandUnderTheWonLevelsAndThoseOfTheLevelJustWonPopIn) {
    GameManager* gm = GameManager::getInstance();
    // The last argument counts stars from 0, so these scores earn three stars on level 0, two on
    // level 1 and one on level 2.
    me()->setScoreForLevel(0, gm->getScoreForStars(0, 2));
    me()->setScoreForLevel(1, gm->getScoreForStars(1, 1));
    me()->setScoreForLevel(2, gm->getScoreForStars(2, 0));
    build(3);
    map->popUpStars(2, false);
    // Depth 40 holds the first star of a level and depth 39 the further ones: 3 + 3 makes the six
    // stars earned.
    const auto big = contentAt(40);
    const auto small = contentAt(39);
    EXPECT_EQ(big.size(), 3u);   // one first star per won level
    EXPECT_EQ(small.size(), 3u); // two for level 1, one for level 2
    for (platform::Node* s : big) {
        // The level just won starts with its star shrunk to almost nothing so that it can pop in;
        // stars won earlier stand at full size from the start.
        if (s->getPosition() == map->getLevelPosition(2) + Vec2(0, -40)) EXPECT_LT(s->getScale(), 0.01f);
        else EXPECT_FLOAT_EQ(s->getScale(), 0.14f);
    }
    advance(2.f);
    for (platform::Node* s : contentAt(40)) EXPECT_NEAR(s->getScale(), 0.14f, 1e-4f);
    EXPECT_TRUE(contentAt(LayerMapWorld::kCoverZ).empty()); // not a new level: nothing to uncover
}

TEST_F(MapTest, FriendsOnOneLevelFanOutSymmetricallyAndOneStandsStraightAbove) {
    Player a, b, c;
    a.setID("501");
    b.setID("502");
    c.setID("503");
    a.setMaxLevelReached(3);
    b.setMaxLevelReached(3);
    c.setMaxLevelReached(3);
    // The friends are registered before build, so that they are known when the map is put
    // together.
    GameManager::getInstance()->updatePlayersInfo(nullptr, {&a, &b, &c});
    build(5);
    const Vec2 level3 = map->getLevelPosition(3);
    // Friends sharing a level are given depths kFriendZ + 1, + 2 and so on. Going through the
    // depths in order fills the fan from one side to the other, which makes fan[1] the middle one.
    std::vector<platform::Node*> fan;
    for (int i = 1; i <= 3; ++i)
        for (platform::Node* n : contentAt(LayerMapWorld::kFriendZ + i))
            if (n->getPosition().distance(level3) < 100) fan.push_back(n);
    // Friends on other levels use the same depths, so the distance test above keeps just those
    // around level 3.
    ASSERT_EQ(fan.size(), 3u);
    EXPECT_NEAR(fan[0]->getPositionX() - level3.x, -(fan[2]->getPositionX() - level3.x), 0.01f);
    EXPECT_NEAR(fan[0]->getPositionY(), fan[2]->getPositionY(), 0.01f);
    EXPECT_NEAR(fan[1]->getPositionX(), level3.x, 0.01f);
    EXPECT_NEAR(fan[1]->getPositionY(), level3.y + 40.f, 0.01f);
    // A placeholder friend alone on level index 12 stands straight above it.
    bool found = false;
    for (platform::Node* n : contentAt(LayerMapWorld::kFriendZ + 1))
        if (n->getPosition() == map->getLevelPosition(12) + Vec2(0, 40)) found = true;
    EXPECT_TRUE(found);
}

TEST_F(MapTest, RopesJoinEachLevelToTheNextColouredUpToTheActiveStage) {
    build(20);
    // Two families of three variants give six grey pictures; a rope with any other texture is a
    // coloured one.
    std::vector<const platform::Texture*> grey;
    for (const char* family : {"crv", "asc"})
        for (int v = 1; v <= 3; ++v)
            grey.push_back(platform::TextureCache::getInstance()->addImage(std::string("maps/newmap/bw_") + family +
                                                                           std::to_string(v) + ".png"));
    const auto ropes = contentAt(LayerMapWorld::kRopeZ);
    // Seventy levels need 69 ropes. Rope k starts at level k and leads to k + 1, which the
    // position check below confirms for the order of the list.
    ASSERT_EQ(ropes.size(), 69u);
    for (int k = 0; k < 69; ++k) {
        auto* rope = dynamic_cast<platform::Sprite*>(ropes[std::size_t(k)]);
        ASSERT_NE(rope, nullptr);
        EXPECT_EQ(rope->getPosition(), map->getLevelPosition(k)) << k;
        // Rope 32 ends at level 33, the last of active stage 2, and is coloured. Rope 33 crosses
        // into stage 3 and is grey.
        const bool isGrey = std::find(grey.begin(), grey.end(), rope->getTexture()) != grey.end();
        // Coloured up to the rope into the top level of the active stage, grey above it.
        EXPECT_EQ(isGrey, k >= 33) << k;
        // White leaves a sprite's picture as it is. Ropes 0 to 7 keep their own colours, including
        // the one that crosses into stage 1, and 8 to 32 are tinted.
        const bool tinted = rope->getColor() != platform::Color3B(255, 255, 255);
        EXPECT_EQ(tinted, k >= 8 && k < 33) << k;
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(MapTest, TheMapSceneHoldsItsLayersAndTheMenusPlayShowsTheFurthestLevel) {
    GameManager* gm = GameManager::getInstance();
    me()->setMaxLevelReached(3);
    // Goes through the game's own scene change instead of build, so the layers checked here are
    // the ones the game puts together.
    gm->runScene(GameManager::kSceneMap);
    EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneMap);
    ASSERT_NE(gm->getMapWorld(), nullptr);
    ASSERT_NE(gm->getPlayWindow(), nullptr);
    showMapAtLevel(3);
    advance(3.5f);
    const Vec2 at = gm->getMapWorld()->getMapContent()->convertToWorldSpace(gm->getMapWorld()->getLevelPosition(3));
    EXPECT_NEAR(at.x, 270.f, 2.f);
    EXPECT_NEAR(at.y, 480.f, 2.f);
    // The map scene's layers at their depths.
    platform::Scene* running = platform::Director::getInstance()->getRunningScene();
    EXPECT_EQ(gm->getMapWorld()->getParent(), running);
    EXPECT_EQ(gm->getMapWorld()->getLocalZOrder(), 1);
    EXPECT_EQ(static_cast<platform::Node*>(gm->getPlayWindow())->getLocalZOrder(), 30);
    // A layer that is absent leaves its -1 and fails the comparison below. Higher depths are drawn
    // on top, which puts the coins notice over the lives window and that one over the play window.
    int livesZ = -1, noMoreLevelZ = -1, noMoreCoinsZ = -1;
    for (platform::Node* n : running->getChildren()) {
        if (dynamic_cast<LayerLives*>(n)) livesZ = n->getLocalZOrder();
        if (dynamic_cast<LayerNoMoreLevel*>(n)) noMoreLevelZ = n->getLocalZOrder();
        if (dynamic_cast<LayerNoMoreCoins*>(n)) noMoreCoinsZ = n->getLocalZOrder();
    }
    EXPECT_EQ(livesZ, 60);
    EXPECT_EQ(noMoreLevelZ, 35);
    EXPECT_EQ(noMoreCoinsZ, 110);
}

} // namespace
