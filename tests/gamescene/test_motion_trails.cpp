/*
 * Checks how ActionSmoother cuts a long frame into fixed 1/60 s sub-steps and makes a
 * ZentoroMotion ribbon follow them in place of its own frame update. A recording action logs the
 * progress it is driven with and a recording streak logs its ribbon advances, so a test feeds the
 * main loop one frame of a chosen length and compares both logs. The later tests move a streak
 * directly to see when its head picture turns, and time its fade-out.
 */
#include <cmath>
#include <vector>

#include "SceneFixture.h"
#include "platform/core/Actions.h"
#include "platform/nodes/Sprite.h"
#include "ui/ActionSmoother.h"
#include "ui/ZentoroMotion.h"

namespace {

// An interval action that records every progress value it is driven with.
class RecordingAction : public platform::ActionInterval {
public:
    // The log is borrowed: the vector must outlive each frame in which the action still runs.
    static RecordingAction* create(float duration, std::vector<float>* log) {
        auto* a = new RecordingAction();
        a->initWithDuration(duration);
        a->log_ = log;
        a->autorelease();
        return a;
    }
    // The value is progress, not seconds; the two agree only for an action of 1 s.
    void update(float t) override { log_->push_back(t); }
    // A copy writes to the same log, so its calls still reach the test.
    RecordingAction* clone() const override { return create(duration_, log_); }

private:
    std::vector<float>* log_ = nullptr;
};

// A streak that records every advance of its ribbon.
class RecordingStreak : public ZentoroMotion {
public:
    static RecordingStreak* create() {
        auto* s = new RecordingStreak();
        if (!s->initWithHead(0.2f, 4, 20, platform::Color3B(255, 255, 255), "Motion Streak/motion_tail_b1.png",
                             "Motion Streak/motion_head_b1.png")) {
            // Not yet autoreleased at this point, so the reference from new has to be given back
            // here.
            s->release();
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void updateSmooth(float dt) override {
        // Logged before the base class acts, so an advance counts whatever the ribbon does with
        // it.
        advances.push_back(dt);
        ZentoroMotion::updateSmooth(dt);
    }
    std::vector<float> advances;
};

constexpr float kStep = 1.0f / 60.0f;

} // namespace

using MotionTrailTest = SceneTest;

TEST_F(MotionTrailTest, LongFrameIsDrivenInFixedSubStepsAndTheStreakFollows) {
    std::vector<float> progress;
    RecordingStreak* streak = RecordingStreak::create();
    ASSERT_NE(streak, nullptr);
    scene->addChild(streak);
    streak->runAction(ActionSmoother::create(RecordingAction::create(1.f, &progress), true));
    advance(1.f / 60.f);  // the streak's own update runs at once on a short frame
    progress.clear();
    streak->advances.clear();

    // A frame of 1/18 s: three fixed sub-steps and the remainder.
    platform::Director::getInstance()->mainLoop(1.f / 18.f, false);
    // Progress carries on from the short first frame. 1/18 s is 3.33 sub-steps, so from 0.0167 the
    // expected values are 0.0333, 0.05, 0.0667 and, with the remainder of 0.0056, 0.0722.
    const float before = 1.f / 60.f;
    const float now = before + 1.f / 18.f;
    ASSERT_EQ(progress.size(), 4u);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(progress[std::size_t(i - 1)], before + float(i) * kStep, 1e-5f);
    EXPECT_NEAR(progress[3], now, 1e-5f);
    // The ribbon moved by the same four increments and its own frame update was skipped.
    ASSERT_EQ(streak->advances.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(streak->advances[std::size_t(i)], kStep);
    EXPECT_NEAR(streak->advances[3], now - (before + 3 * kStep), 1e-5f);
    // The skip covers one frame only; a flag still up here would cost the ribbon its advance in
    // the next frame.
    EXPECT_FALSE(streak->isIgnoringNextUpdate());

    // The next short frame is again one update and the streak's own advance.
    progress.clear();
    streak->advances.clear();
    platform::Director::getInstance()->mainLoop(1.f / 120.f, false);
    EXPECT_EQ(progress.size(), 1u);
    ASSERT_EQ(streak->advances.size(), 1u);
    EXPECT_FLOAT_EQ(streak->advances[0], 1.f / 120.f);
}

TEST_F(MotionTrailTest, TwentiethOfASecondFrameTakesThreeSubSteps) {
    std::vector<float> progress;
    RecordingStreak* streak = RecordingStreak::create();
    ASSERT_NE(streak, nullptr);
    scene->addChild(streak);
    streak->runAction(ActionSmoother::create(RecordingAction::create(2.f, &progress), true));
    platform::Director::getInstance()->mainLoop(1.f / 20.f, false);
    // Three 1/60 s sub-steps; the last one already reaches the frame's time.
    ASSERT_GE(progress.size(), 3u);
    // The action lasts 2 s, so progress is half the elapsed time: 1/120, 1/60 and 1/40.
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(progress[std::size_t(i - 1)], float(i) * kStep / 2.f, 1e-6f);
    ASSERT_GE(streak->advances.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(streak->advances[std::size_t(i)], kStep);
    // 1/20 s equals three sub-steps on paper, but float rounding can leave a sliver of remainder,
    // so a fourth advance is allowed.
    EXPECT_LE(streak->advances.size(), 4u);
}

TEST_F(MotionTrailTest, ShortFrameUpdatesOnceAndLetsTheStreakUpdateItself) {
    struct Case {
        float frame;
        bool smooth;
    };
    // Two frames no longer than a sub-step, then a long one with smoothing of the ribbon switched
    // off.
    for (Case c : {Case{1.f / 60.f, true}, Case{1.f / 100.f, true}, Case{1.f / 20.f, false}}) {
        std::vector<float> progress;
        RecordingStreak* streak = RecordingStreak::create();
        ASSERT_NE(streak, nullptr);
        scene->addChild(streak);
        streak->runAction(ActionSmoother::create(RecordingAction::create(1.f, &progress), c.smooth));
        platform::Director::getInstance()->mainLoop(c.frame, false);
        if (c.smooth) {
            ASSERT_EQ(progress.size(), 1u) << c.frame;
            EXPECT_NEAR(progress[0], c.frame, 1e-6f);
        } else {
            EXPECT_GE(progress.size(), 3u);  // still sub-stepped, but the ribbon is left alone
        }
        // Holds in all three cases: even the sub-stepped 1/20 s frame reaches the ribbon as a
        // single advance of 0.05 s.
        ASSERT_EQ(streak->advances.size(), 1u) << c.frame;
        EXPECT_FLOAT_EQ(streak->advances[0], c.frame);
        // The log ends with this round of the loop, so the streak must be out of the scene before
        // the next frame runs.
        streak->removeFromParent();
    }
}

TEST_F(MotionTrailTest, ZeroProgressGoesStraightToTheInnerAction) {
    std::vector<float> progress;
    auto* smoother = ActionSmoother::create(RecordingAction::create(1.f, &progress), true);
    RecordingStreak* streak = RecordingStreak::create();
    scene->addChild(streak);
    // Started by hand instead of through runAction, so the update below is the only one and no
    // frame time mixes in.
    smoother->startWithTarget(streak);
    smoother->update(0.f);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], 0.f);
    EXPECT_TRUE(streak->advances.empty());
    EXPECT_FALSE(streak->isIgnoringNextUpdate());
}

TEST_F(MotionTrailTest, HeadTurnsOnlyAfterTravellingMoreThanTheStroke) {
    RecordingStreak* streak = RecordingStreak::create();
    ASSERT_NE(streak, nullptr);
    scene->addChild(streak);
    platform::Sprite* head = streak->getHeadPicture();
    ASSERT_NE(head, nullptr);
    // The picture is scaled to 0.8 of the stroke, here 16 high.
    EXPECT_FLOAT_EQ(head->getScale() * head->getContentSize().height, 0.8f * 20);
    EXPECT_FLOAT_EQ(head->getAnchorPoint().x, 0.75f);
    EXPECT_EQ(streak->getStartPosition(), platform::Vec2(0, 0));

    // Diagonal steps shorter than the stroke (20) keep the picture as it is.
    streak->setPosition(10, 10);
    streak->setPosition(12, 13);
    EXPECT_FLOAT_EQ(head->getRotation(), 0.f);
    // The distance is measured from the last turn, not from the last position: (12, 13) lies 17.7
    // from (0, 0), still under 20.
    EXPECT_EQ(streak->getLastTurnPosition(), platform::Vec2(0, 0));
    EXPECT_EQ(head->getPosition(), platform::Vec2(12, 13));
    EXPECT_EQ(streak->getMarkerNode()->getPosition(), platform::Vec2(12, 13));
    EXPECT_EQ(streak->getHeadPosition(), platform::Vec2(12, 13));

    // Past the stroke the picture faces the last step: (12,13) -> (22,23) is 45 degrees up.
    streak->setPosition(22, 23);
    // Distance decides whether to turn, the last step decides the angle. Up counts as negative.
    // The factor stands for a conversion that takes pi as 3.1415: it gives -45.0013, further from
    // -45 than the tolerance of 0.001.
    EXPECT_NEAR(head->getRotation(), -45.f * 3.14159265f / 3.1415f, 1e-3f);
    EXPECT_EQ(streak->getLastTurnPosition(), platform::Vec2(22, 23));
    // Leftwards adds half a turn.
    streak->setPosition(-20, 23);
    // The step is 42 long with no rise, so the slope adds nothing and the half turn is the whole
    // angle.
    EXPECT_NEAR(head->getRotation(), -180.f, 1e-3f);
}

TEST_F(MotionTrailTest, VerticalMovesTurnTheHeadUpOrDown) {
    struct Case {
        float dy;
        float rotation;
    };
    // With no sideways travel there is no slope to take an angle from. The result is exactly 90
    // either way; the factor of the slanted step would give 90.0027 and fail.
    for (Case c : {Case{50, -90}, Case{-50, 90}}) {
        RecordingStreak* streak = RecordingStreak::create();
        ASSERT_NE(streak, nullptr);
        scene->addChild(streak);
        streak->setPosition(100, 100);
        streak->setPosition(100, 100 + c.dy);
        EXPECT_FLOAT_EQ(streak->getHeadPicture()->getRotation(), c.rotation) << c.dy;
        streak->removeFromParent();
    }
}

TEST_F(MotionTrailTest, FadeOutStartsBeforeTheActionEnds) {
    RecordingStreak* streak = RecordingStreak::create();
    ASSERT_NE(streak, nullptr);
    scene->addChild(streak);
    // The action lasts 1 s and the fade 0.2 s, so fading starts at 0.8 s. The checks at 0.75, 0.9
    // and 1.1 s fall before, within and after it, clear of frame rounding.
    streak->runActionWithFadeOut(platform::MoveTo::create(1.f, platform::Vec2(100, 0)), 0.2f);
    advance(0.75f);
    EXPECT_EQ(streak->getHeadPicture()->getOpacity(), 255);
    advance(0.15f);
    EXPECT_LT(streak->getHeadPicture()->getOpacity(), 255);
    EXPECT_GT(streak->getHeadPicture()->getOpacity(), 0);
    advance(0.2f);
    EXPECT_EQ(streak->getHeadPicture()->getOpacity(), 0);
    EXPECT_TRUE(missingList().empty()) << missingList();
}
