/*
 * Drives a dashboard on the virtual clock and checks its score counter, bar, stars, moves label,
 * pearl counter and text layout. UpdateScore adds points to the current score at once, while the
 * displayed score catches up in steps after the given delay; the bar and the stars follow the
 * displayed score. Tests therefore call build or draw a dashboard themselves, change the score,
 * advance the clock and only then read the settled values. Loops that build several dashboards
 * remove each one from the scene before the next.
 */
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/core/Image.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/Dashboard.h"

namespace {

// First catalogue level whose end condition is (or is not) a pearl condition.
int findLevel(bool withPearls) {
    // The levels are tried in catalogue order, and each try changes the selected level in the
    // shared repository. If none matches, the result is -1 and the last level tried stays
    // selected, so callers check the result and load the level they need.
    for (int level : LevelsRepository::getCatalogueLevels()) {
        SceneTest::loadLevel(level);
        const int c = LevelsRepository::getInstance()->getLevelEndCondition();
        const bool pearls = c == 2 || c == 4 || c == 6;
        if (pearls == withPearls) return level;
    }
    return -1;
}

// The box around a label's visible glyph pixels (alpha of a quarter or more) in its parent's space,
// measured on the label's own rendered picture.
platform::Rect inkBoxInParent(const platform::Label* label) {
    using namespace platform;
    Image img;
    Vec2 origin;
    // A label that can't be rendered gives an empty box, which the caller's minimum height check
    // turns into a failure.
    if (!label->renderToImage(img, &origin)) return Rect();
    // The bounds start inside out, so the first inked pixel sets all four. If x1 is still -1 after
    // the scan, no pixel was opaque enough.
    int x0 = img.getWidth(), x1 = -1, y0 = img.getHeight(), y1 = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if ((img.getPixel(x, y) & 0xFF) >= 64) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect();
    const float h = float(img.getHeight());
    // Image rows count downwards while node coordinates count upwards, so y is flipped. The + 1
    // takes in the far side of the last pixel: with a height of 20 and ink in rows 5 to 12, the
    // box reaches from origin.y + 7 to origin.y + 15. Mapping two opposite corners is enough as
    // long as the label isn't turned at an angle.
    const AffineTransform t = label->getNodeToParentTransform();
    const Vec2 a = t.apply(Vec2(origin.x + float(x0), origin.y + h - float(y1 + 1)));
    const Vec2 b = t.apply(Vec2(origin.x + float(x1 + 1), origin.y + h - float(y0)));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The dashboard's label showing exactly this text at this depth.
platform::Label* labelWithText(platform::Node* dash, const std::string& text) {
    // Searches direct children only and returns the first match, or nullptr when no label shows
    // the text.
    for (platform::Node* c : dash->getChildren())
        if (auto* l = dynamic_cast<platform::Label*>(c); l && l->getString() == text) return l;
    return nullptr;
}

} // namespace

// Holds the dashboard under test and counts its star pictures relative to the state right after
// building.
struct DashboardTest : SceneTest {
    Dashboard* dash = nullptr;
    // Scores at which the first, second and third star light.
    const std::vector<int> stars{1000, 2000, 3000};

    // The level is loaded before the dashboard is drawn because the pearl counter depends on the
    // level's end condition. Adding the dashboard to the running scene lets the clock drive its
    // counter and animations.
    void build(int level, int moves = 20) {
        loadLevel(level);
        dash = Dashboard::create();
        dash->DrawDashboard(moves, 1500, stars);
        scene->addChild(dash, 4);
        // starPictures subtracts the baseline, so it must be zero while the baseline itself is
        // being measured.
        baseline = 0;
        baseline = starPictures();
    }
    int baseline = 0;
    // Number of star pictures put into the holders so far.
    int starPictures() const {
        // Other sprites can share depth 6, such as the bar's background, and the baseline takes
        // them out of the count.
        int n = 0;
        for (platform::Node* c : dash->getChildren())
            if (c->getLocalZOrder() == 6 && dynamic_cast<platform::Sprite*>(c)) ++n;
        return n - baseline;
    }
};

TEST_F(DashboardTest, CounterClosesHalfTheGapEveryTenthOfASecond) {
    build(0);
    dash->UpdateScore(100, 0);
    EXPECT_EQ(dash->getCurrentScore(), 100);
    EXPECT_EQ(dash->getDisplayedScore(), 0);
    // The gaps left to 100 are 49, 24, 12, 6, 3, 1 and 0: after the first step, each is half the
    // one before, rounded down.
    const int expected[] = {51, 76, 88, 94, 97, 99, 100};
    for (int value : expected) {
        advance(0.1f);
        EXPECT_EQ(dash->getDisplayedScore(), value);
        EXPECT_EQ(dash->getScoreLabel()->getString(), std::to_string(value));
    }
    // Two further periods show that the counter doesn't overshoot and that its scheduled job has
    // ended.
    advance(0.2f);
    EXPECT_EQ(dash->getDisplayedScore(), 100);
    EXPECT_FALSE(dash->isScheduled("ScoreLabelCounter"));
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(DashboardTest, CounterWaitsForTheDelayAndReachesLargeScoresExactly) {
    build(0);
    dash->UpdateScore(1234, 0.5f);
    advance(0.45f);
    EXPECT_EQ(dash->getDisplayedScore(), 0);
    // The clock now stands at about 0.55 s, just past the 0.5 s delay, so the first step has run.
    advance(0.1f);
    EXPECT_GT(dash->getDisplayedScore(), 0);
    // These points arrive while the counter is still running and must extend its goal: 1234 + 4321
    // = 5555.
    dash->UpdateScore(4321, 0);
    advance(3.f);
    EXPECT_EQ(dash->getDisplayedScore(), 5555);
    EXPECT_EQ(dash->getScoreLabel()->getString(), "5555");
}

TEST_F(DashboardTest, ScoreStopsAtTheCeiling) {
    build(0);
    dash->UpdateScore(999000, 0);
    // The plain sum would be 1004000; both the current and the displayed score must stop at
    // kMaxScore instead.
    dash->UpdateScore(5000, 0);
    EXPECT_EQ(dash->getCurrentScore(), Dashboard::kMaxScore);
    advance(3.f);
    EXPECT_EQ(dash->getDisplayedScore(), Dashboard::kMaxScore);
}

TEST_F(DashboardTest, StarsLightAtTheirThresholdsInOrder) {
    struct Case {
        std::vector<int> steps;
        int stars;
    };
    // The steps add up and a threshold is inclusive: 400 + 700 + 800 = 1900 gives one star, and
    // 400 + 700 + 900 = 2000 gives two.
    const Case cases[] = {
        {{999}, 0}, {{1000}, 1}, {{1999}, 1}, {{2000}, 2}, {{2999}, 2}, {{3000}, 3},
        {{5000}, 3}, {{400, 700, 800}, 1}, {{400, 700, 900}, 2}, {{0, 0}, 0},
    };
    for (const Case& c : cases) {
        build(0);
        for (int p : c.steps) dash->UpdateScore(p, 0);
        // The stars wait for the score label to count up to their scores.
        EXPECT_EQ(dash->getStarsShown(), 0) << c.steps.front();
        advance(3.f);
        EXPECT_EQ(dash->getStarsShown(), c.stars) << c.steps.front();
        EXPECT_EQ(starPictures(), c.stars) << c.steps.front();
        dash->removeFromParent();
    }
}

TEST_F(DashboardTest, BarLabelAndStarsAgreeAtEveryFrame) {
    // Shares of the bar's length at which the three holders sit, matching the scores 1000, 2000
    // and 3000.
    const float stops[3] = {0.54f, 0.76f, 0.95f};
    // The totals end with none, one, two and three stars, so every outcome is followed frame by
    // frame.
    for (int points : {700, 1500, 2600, 10000}) {
        build(0);
        dash->UpdateScore(points, 0.15f);
        const float L = dash->getBarLength();
        for (int frame = 0; frame < 180; ++frame) {
            advance(1.f / 60);
            const int shown = dash->getDisplayedScore();
            ASSERT_EQ(dash->getScoreLabel()->getString(), std::to_string(shown)) << points << " frame " << frame;
            // At a score of zero the bar is still drawn at a scale of 0.001, so the expected
            // length has that as its lower limit.
            const float drawn = dash->drawnBarLength();
            ASSERT_NEAR(drawn, std::max(dash->barLengthForScore(shown), 0.001f * dash->getScoreBar()->getContentSize().width),
                        1e-3f * L) << points << " frame " << frame;
            ASSERT_EQ(starPictures(), dash->starsForScore(shown)) << points << " frame " << frame;
            // A star is in its holder exactly when the bar's end has reached the holder.
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(starPictures() > i, drawn >= stops[i] * L - 1e-3f * L) << points << " star " << i << " frame " << frame;
        }
        EXPECT_EQ(dash->getDisplayedScore(), points);
        dash->removeFromParent();
    }
}

TEST_F(DashboardTest, AJumpPastEveryThresholdPutsAllStarsInTheirOwnHolders) {
    build(0);
    // Halving the gap takes the first step to about 5000, beyond the last threshold of 3000.
    dash->UpdateScore(10000, 0);
    // The counter's first step passes every threshold at once.
    advance(0.1f);
    ASSERT_EQ(dash->getStarsShown(), 3);
    std::vector<platform::Node*> pictures;
    for (platform::Node* c : dash->getChildren())
        if (c->getLocalZOrder() == 6 && dynamic_cast<platform::Sprite*>(c)) pictures.push_back(c);
    // The bar's background shares the depth and comes first.
    ASSERT_EQ(pictures.size(), 4u);
    // With the background gone, index i is the star for holder i, provided the stars were added in
    // threshold order.
    pictures.erase(pictures.begin());
    for (int i = 0; i < 3; ++i) {
        platform::Node* holder = dash->getChildByTag(10 + i);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(pictures[std::size_t(i)]->getPosition(), holder->getPosition()) << i;
    }
    // Positions are right from the start, but the size is compared after a second, when the star
    // has settled at 85 percent of its holder's width.
    advance(1.f);
    for (int i = 0; i < 3; ++i) {
        platform::Node* holder = dash->getChildByTag(10 + i);
        const float holderW = holder->getContentSize().width * holder->getScaleX();
        const float starW = pictures[std::size_t(i)]->getContentSize().width * pictures[std::size_t(i)]->getScaleX();
        EXPECT_NEAR(starW, 0.85f * holderW, 0.01f * holderW) << i;
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(DashboardTest, BarFollowsTheCounterAndNeverShrinks) {
    struct Case {
        int score;
        float fraction;
    };
    // The bar grows linearly between thresholds: 500 is half of 0.54, 1500 is 0.54 + 0.5 * 0.22 =
    // 0.65 and 2500 is 0.76 + 0.5 * 0.19 = 0.855. Beyond 3000 it stays at 0.95.
    const Case cases[] = {
        {500, 0.27f}, {1000, 0.54f}, {1500, 0.65f}, {2500, 0.855f}, {3000, 0.95f}, {9000, 0.95f},
    };
    for (const Case& c : cases) {
        build(0);
        const float L = dash->getBarLength();
        EXPECT_FLOAT_EQ(L, 0.355f * 540);
        const float start = dash->getScoreBar()->getScaleX();
        dash->UpdateScore(c.score, 0.5f);
        // Nothing moves before the counter starts.
        advance(0.45f);
        EXPECT_FLOAT_EQ(dash->getScoreBar()->getScaleX(), start) << c.score;
        // The counter gets almost two seconds after its delay, enough for even 9000 to be counted
        // out by halving.
        advance(2.f);
        const float drawn = dash->getScoreBar()->getScaleX() * dash->getScoreBar()->getContentSize().width;
        EXPECT_NEAR(drawn, c.fraction * L, 0.002f * L) << c.score;
        // Nothing more to add: the bar stays.
        dash->UpdateScore(0, 0);
        advance(1.1f);
        const float after = dash->getScoreBar()->getScaleX() * dash->getScoreBar()->getContentSize().width;
        EXPECT_FLOAT_EQ(after, drawn) << c.score;
        dash->removeFromParent();
    }
}

TEST_F(DashboardTest, MovesLabelAndCountersSitInTheStripAboveTheBoard) {
    build(0, 25);
    EXPECT_EQ(dash->getMovesLabel()->getString(), "25 x");
    EXPECT_EQ(dash->getChildByTag(40), dash->getMovesLabel());
    dash->UpdateNumberOfTouches(7);
    EXPECT_EQ(dash->getMovesLabel()->getString(), "7 x");
    // The strip's height follows from the width: D = 140.4, so the strip starts at y = 819.6 on a
    // 960 high screen.
    const float W = 540, D = 0.26f * W, top = 960 - D;
    EXPECT_FLOAT_EQ(dash->getPositionY(), top);
    // These getters return screen positions, so they include the strip's offset, unlike the
    // positions of the dashboard's own children.
    EXPECT_NEAR(dash->getTouchCounterPosition().x, 0.84f * W, 1e-3f);
    EXPECT_NEAR(dash->getTouchCounterPosition().y, top + 0.26f * D, 1e-3f);
    EXPECT_NEAR(dash->getScoreCounterLabelPosition().x, 0.88f * W, 1e-3f);
    EXPECT_NEAR(dash->getScoreCounterLabelPosition().y, top + 0.63f * D, 1e-3f);
    auto* target = dynamic_cast<platform::Label*>(dash->getChildByTag(20));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getString(), "1500");
    // The background spans the screen's width and stays inside the strip, below the screen's top.
    platform::Node* background = nullptr;
    for (platform::Node* c : dash->getChildren())
        if (c->getLocalZOrder() == 4) background = c;
    ASSERT_NE(background, nullptr);
    // The box is in dashboard coordinates: its bottom is 0, and top must be added before comparing
    // it with the screen's height.
    const platform::Rect box = background->getBoundingBox();
    EXPECT_NEAR(box.size.width, W, 1e-2f);
    EXPECT_NEAR(box.getMinY(), 0, 1e-3f);
    EXPECT_LE(top + box.getMaxY(), 960.f + 1.f);
}

TEST_F(DashboardTest, PearlCounterOnlyOnPearlLevels) {
    const int plain = findLevel(false);
    ASSERT_GE(plain, 0);
    build(plain);
    EXPECT_EQ(dash->getChildByTag(30), nullptr);
    EXPECT_EQ(dash->getChildByTag(31), nullptr);
    dash->updatePearlCounter(1);  // nothing to update, nothing breaks
    dash->removeFromParent();

    const int pearls = findLevel(true);
    ASSERT_GE(pearls, 0);
    build(pearls);
    // The second option of a pearl condition is the number of pearls to collect.
    const int goal = LevelsRepository::getInstance()->getLevelEndConditionOpts().at(1);
    EXPECT_EQ(dash->getPearlsToCollect(), goal);
    ASSERT_NE(dash->getChildByTag(30), nullptr);
    auto* counter = dynamic_cast<platform::Label*>(dash->getChildByTag(31));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getString(), "0/" + std::to_string(goal));
    EXPECT_EQ(dash->getChildByTag(30)->getPosition(), dash->getPearlHolderPosition());
    const float scale = counter->getScale();
    // The argument is the total collected so far, not an increment: the text goes from 0 straight
    // to 2.
    dash->updatePearlCounter(2);
    EXPECT_EQ(counter->getString(), "2/" + std::to_string(goal));
    // The update makes the label swell for a moment: it must be over 5 percent larger here and
    // back at its old scale half a second later.
    advance(0.35f);
    EXPECT_GT(counter->getScale(), scale * 1.05f);
    advance(0.5f);
    EXPECT_NEAR(counter->getScale(), scale, 1e-3f);
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(DashboardTest, CaptionsAndNumbersKeepTheirGlyphsApartInsideTheirPlates) {
    // Screen shapes from a tall phone to the wide desktop window; numbers of one to six digits.
    const platform::Size shapes[] = {{540, 960}, {600, 800}, {720, 960}, {960, 540}};
    const int numbers[] = {7, 90, 900, 9000, 14000, 99990, 100000, 999900};
    for (const platform::Size& shape : shapes) {
        // The size is set before the dashboard is created, so that the layout is computed for this
        // shape.
        platform::Director::getInstance()->setVisibleSize(shape);
        const float W = shape.width, D = 0.26f * W;
        // The plates of the dashboard picture, in dashboard coordinates.
        const platform::Rect targetPlate(0.041f * W, 0.099f * D, 0.218f * W, 0.816f * D);
        const platform::Rect scorePlate(0.741f * W, 0.099f * D, 0.226f * W, 0.816f * D);
        for (int n : numbers) {
            loadLevel(0);
            dash = Dashboard::create();
            dash->DrawDashboard(20, n, stars);
            scene->addChild(dash, 4);
            dash->UpdateScore(n, 0);
            // Halving a gap of 999900 takes about 20 steps of a tenth of a second, so three
            // seconds bring the label to its final text.
            advance(3.f);
            const std::string where = std::to_string(int(W)) + "x" + std::to_string(int(shape.height)) + " " + std::to_string(n);
            platform::Label* targetCaption = labelWithText(dash, "Target:");
            auto* target = dynamic_cast<platform::Label*>(dash->getChildByTag(20));
            platform::Label* scoreCaption = labelWithText(dash, "Score:");
            platform::Label* score = dash->getScoreLabel();
            // Every pointer is checked here because the lines below use them all.
            ASSERT_TRUE(targetCaption && target && scoreCaption && score) << where;
            ASSERT_EQ(target->getString(), std::to_string(n));
            ASSERT_EQ(score->getString(), std::to_string(n));
            // The order matters below: 0 and 1 are the target's caption and number, 2 and 3 the
            // score's.
            const platform::Rect boxes[4] = {inkBoxInParent(targetCaption), inkBoxInParent(target),
                                             inkBoxInParent(scoreCaption), inkBoxInParent(score)};
            for (int i = 0; i < 4; ++i) {
                const platform::Rect& plate = i < 2 ? targetPlate : scorePlate;
                // A minimum height also rejects the empty box of a label without visible glyphs,
                // which could otherwise meet the upper limits.
                EXPECT_GT(boxes[i].size.height, 0.08f * D) << where << " label " << i;
                EXPECT_GE(boxes[i].getMinX(), plate.getMinX()) << where << " label " << i;
                EXPECT_LE(boxes[i].getMaxX(), plate.getMaxX()) << where << " label " << i;
                // Upwards the limit is the top of the strip, not that of the plate, so a caption
                // may rise above its plate.
                EXPECT_LE(boxes[i].getMaxY(), D) << where << " label " << i;
            }
            // Each caption sits wholly above its number, with a gap.
            EXPECT_GT(boxes[0].getMinY(), boxes[1].getMaxY() + 0.01f * D) << where;
            // Ink boxes are compared instead of label sizes, so the gap of 1 percent of D lies
            // between the glyphs themselves.
            EXPECT_GT(boxes[2].getMinY(), boxes[3].getMaxY() + 0.01f * D) << where;
            // The numbers stay at the positions the layout gives them.
            EXPECT_NEAR(target->getPositionY(), 0.63f * D, 1e-3f) << where;
            EXPECT_NEAR(score->getPositionY(), 0.63f * D, 1e-3f) << where;
            dash->removeFromParent();
        }
    }
}
