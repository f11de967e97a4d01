/*
 * Checks the tween curves as plain functions, then the ease actions that feed those curves to an
 * inner action. The curve tests need no scene and compare values, symmetry and direction. The
 * action tests put nodes in a fresh running scene, step the director by fixed frames, and compare
 * node positions with what the curve predicts. The last tests replace the easing update with one
 * that splits long frames, to show that inner actions accept several updates per frame. Most tests
 * loop over tables, so a new curve or action is mostly a matter of adding rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

using namespace platform;
namespace tw = platform::tween;

namespace {

constexpr float kFrame = 1.f / 60.f;
using Curve = std::function<float(float)>;

// One row of the value table. The ends are not stored because each curve must give 0 at 0 and 1 at
// 1.
struct Known {
    std::string name;
    Curve f;
    float half; // f(0.5)
};

// Values at 0.5 worked out by hand from each curve's formula.
std::vector<Known> knownCurves() {
    const double s = 1.70158;
    // Worked examples: easeOut raises t to 1/rate, so rate 2 gives the square root of 0.5. Back in
    // gives 0.25 * (1.35079 - 1.70158), about -0.0877, and back out gives 1.0877, its mirror.
    // Bounce out at 0.5 lies in the second arc: 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 = 0.765625. The
    // elastic curves are wrapped in lambdas because a function pointer would lose their default
    // period.
    return {
        {"linear", tw::linear, 0.5f},
        {"easeIn 2", [](float t) { return tw::easeIn(t, 2); }, 0.25f},
        {"easeIn 3", [](float t) { return tw::easeIn(t, 3); }, 0.125f},
        {"easeOut 2", [](float t) { return tw::easeOut(t, 2); }, float(std::sqrt(0.5))},
        {"easeInOut 2", [](float t) { return tw::easeInOut(t, 2); }, 0.5f},
        {"sineEaseIn", tw::sineEaseIn, float(1 - std::sqrt(0.5))},
        {"sineEaseOut", tw::sineEaseOut, float(std::sqrt(0.5))},
        {"sineEaseInOut", tw::sineEaseInOut, 0.5f},
        {"expoEaseIn", tw::expoEaseIn, 1.f / 32},
        {"expoEaseOut", tw::expoEaseOut, 1.f - 1.f / 32},
        {"expoEaseInOut", tw::expoEaseInOut, 0.5f},
        {"backEaseIn", tw::backEaseIn, float(0.25 * ((s + 1) * 0.5 - s))},
        {"backEaseOut", tw::backEaseOut, float(0.25 * (-(s + 1) * 0.5 + s) + 1)},
        {"backEaseInOut", tw::backEaseInOut, 0.5f},
        {"bounceEaseIn", tw::bounceEaseIn, 1.f - 0.765625f},
        {"bounceEaseOut", tw::bounceEaseOut, 0.765625f},
        {"bounceEaseInOut", tw::bounceEaseInOut, 0.5f},
        {"elasticEaseIn", [](float t) { return tw::elasticEaseIn(t); }, -1.f / 64},
        {"elasticEaseOut", [](float t) { return tw::elasticEaseOut(t); }, 1.f + 1.f / 64},
        {"elasticEaseInOut", [](float t) { return tw::elasticEaseInOut(t); }, 0.5f},
        {"quadraticIn", tw::quadraticIn, 0.25f},
        {"quadraticOut", tw::quadraticOut, 0.75f},
        {"quadraticInOut", tw::quadraticInOut, 0.5f},
        {"cubicIn", tw::cubicIn, 0.125f},
        {"cubicOut", tw::cubicOut, 0.875f},
        {"cubicInOut", tw::cubicInOut, 0.5f},
        {"quartIn", tw::quartIn, 0.0625f},
        {"quartOut", tw::quartOut, 0.9375f},
        {"quartInOut", tw::quartInOut, 0.5f},
        {"quintIn", tw::quintIn, 0.03125f},
        {"quintOut", tw::quintOut, 0.96875f},
        {"quintInOut", tw::quintInOut, 0.5f},
        {"circIn", tw::circIn, float(1 - std::sqrt(0.75))},
        {"circOut", tw::circOut, float(std::sqrt(0.75))},
        {"circInOut", tw::circInOut, 0.5f},
    };
}

// The three forms of one curve, grouped so that the symmetry test can derive each from the others.
struct Family {
    std::string name;
    Curve in, out, inOut;
    // False for back, whose in-out form uses a larger overshoot than its in form, so the halves do
    // not match.
    bool inOutFromIn; // inOut's first half is in() squeezed into 0..0.5
};

std::vector<Family> families() {
    // The elastic row passes the period 0.4 to all three forms. Their defaults differ (0.3 for in
    // and out, 0.45 for in-out), and with those the in-out half would not equal the squeezed in
    // curve.
    return {
        {"sine", tw::sineEaseIn, tw::sineEaseOut, tw::sineEaseInOut, true},
        {"expo", tw::expoEaseIn, tw::expoEaseOut, tw::expoEaseInOut, true},
        {"back", tw::backEaseIn, tw::backEaseOut, tw::backEaseInOut, false},
        {"bounce", tw::bounceEaseIn, tw::bounceEaseOut, tw::bounceEaseInOut, true},
        {"elastic", [](float t) { return tw::elasticEaseIn(t, 0.4f); }, [](float t) { return tw::elasticEaseOut(t, 0.4f); },
         [](float t) { return tw::elasticEaseInOut(t, 0.4f); }, true},
        {"quadratic", tw::quadraticIn, tw::quadraticOut, tw::quadraticInOut, true},
        {"cubic", tw::cubicIn, tw::cubicOut, tw::cubicInOut, true},
        {"quart", tw::quartIn, tw::quartOut, tw::quartInOut, true},
        {"quint", tw::quintIn, tw::quintOut, tw::quintInOut, true},
        {"circ", tw::circIn, tw::circOut, tw::circInOut, true},
    };
}

// Gives each action test an empty scene that is already running. The scene pointer is not an
// owning one; the director keeps the scene until the purge in TearDown.
struct EaseTest : ::testing::Test {
    Scene* scene = nullptr;
    void SetUp() override {
        // Purging comes before the scene is created, so the new scene is not caught up in the
        // clearing of old state.
        Director::getInstance()->purge();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->purge(); }
    // Steps are passed straight to the director, so a test can imitate a slow device with a large
    // step, such as 0.25 s in a single frame.
    void frames(int n, float step = kFrame) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(step, false);
    }
    // The scene holds the node and the caller gets a plain pointer. Tests that loop remove the
    // node at the end of each pass and must not use the pointer after that.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

} // namespace

// ---------------------------------------------------------------- curves

TEST(Tween, CurvesHitTheirKnownValuesAtZeroHalfAndOne) {
    for (const Known& k : knownCurves()) {
        SCOPED_TRACE(k.name);
        // The ends are compared exactly, without tolerance, because an eased action relies on them
        // to start and finish precisely on its values. Only the middle is allowed rounding error.
        EXPECT_EQ(k.f(0.f), 0.f);
        EXPECT_EQ(k.f(1.f), 1.f);
        EXPECT_NEAR(k.f(0.5f), k.half, 2e-6f);
    }
}

TEST(Tween, RatesAndPeriodsChangeTheCurve) {
    EXPECT_NEAR(tw::easeIn(0.5f, 4), 0.0625f, 1e-6f);
    EXPECT_NEAR(tw::easeOut(0.25f, 2), 0.5f, 1e-6f);
    // In the first half t is doubled, raised to the rate and halved: 0.25 becomes 0.5, then 0.125,
    // then 0.0625. The next line is the mirrored point, 1 - 0.0625 = 0.9375.
    EXPECT_NEAR(tw::easeInOut(0.25f, 3), 0.5f * 0.125f, 1e-6f);
    EXPECT_NEAR(tw::easeInOut(0.75f, 3), 1.f - 0.5f * 0.125f, 1e-6f);
    // The default periods are the usual ones: 0.3 for in and out, 0.45 for in-out.
    for (float t : {0.1f, 0.3f, 0.7f}) {
        // Exact equality is right here: both calls should run the same arithmetic, one with the
        // default period and one with it spelled out.
        EXPECT_EQ(tw::elasticEaseIn(t), tw::elasticEaseIn(t, 0.3f));
        EXPECT_EQ(tw::elasticEaseOut(t), tw::elasticEaseOut(t, 0.3f));
        EXPECT_EQ(tw::elasticEaseInOut(t), tw::elasticEaseInOut(t, 0.45f));
        EXPECT_NE(tw::elasticEaseOut(t, 0.3f), tw::elasticEaseOut(t, 0.6f));
    }
    // The out spring crosses its end value at t = p/4 + k·p/2.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(tw::elasticEaseOut(0.075f + k * 0.15f), 1.f, 1e-5f) << k;
}

TEST(Tween, OutCurvesMirrorInCurvesAndInOutIsPointSymmetric) {
    // The samples fall on both sides of 0.5, so both branches of the in-out curves are reached,
    // and 0 and 1 are checked separately above the loop.
    const float ts[] = {0.05f, 0.1f, 0.2f, 0.3f, 0.37f, 0.45f, 0.6f, 0.8f, 0.93f};
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.inOut(0.f), 0.f);
        EXPECT_EQ(f.inOut(1.f), 1.f);
        for (float t : ts) {
            // For quadratic at t = 0.2, out gives 0.36 and in(0.8) gives 0.64, which add up to 1.
            EXPECT_NEAR(f.out(t), 1.f - f.in(1.f - t), 2e-6f) << t;
            EXPECT_NEAR(f.inOut(t), 1.f - f.inOut(1.f - t), 2e-6f) << t;
            if (f.inOutFromIn && t < 0.5f) {
                // For cubic at t = 0.2, in(0.4) is 0.064 and half of that is 0.032, the same as 4
                // * 0.2^3.
                EXPECT_NEAR(f.inOut(t), 0.5f * f.in(2 * t), 2e-6f) << t;
            }
        }
    }
}

TEST(Tween, BackAndBounceShapes) {
    // Back in dips below zero, back out overshoots one; the in-out form uses the larger overshoot.
    EXPECT_LT(tw::backEaseIn(0.2f), 0.f);
    EXPECT_GT(tw::backEaseOut(0.8f), 1.f);
    // The in-out form scales the overshoot by 1.525, to about 2.595. At t = 0.25 the doubled time
    // is 0.5, which gives 0.125 * (1.7975 - 2.5949), about -0.0997.
    const double s2 = 1.70158 * 1.525;
    EXPECT_NEAR(tw::backEaseInOut(0.25f), float(0.5 * 0.25 * ((s2 + 1) * 0.5 - s2)), 1e-6f);
    // The bounce touches the end value at the end of each arc.
    for (float t : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) EXPECT_NEAR(tw::bounceEaseOut(t), 1.f, 1e-5f) << t;
    // These three times lie midway between two touches of the end value, where the curve is
    // lowest. The dips shrink by a factor of four each time: 1/4, 1/16, then 1/64 below one.
    EXPECT_NEAR(tw::bounceEaseOut(1.5f / 2.75f), 0.75f, 1e-6f);
    EXPECT_NEAR(tw::bounceEaseOut(2.25f / 2.75f), 0.9375f, 1e-6f);
    EXPECT_NEAR(tw::bounceEaseOut(2.625f / 2.75f), 0.984375f, 1e-6f);
}

TEST(Tween, MonotoneCurvesNeverRunBackwards) {
    // Back, bounce and elastic are left out because they turn back on purpose.
    const std::vector<std::pair<std::string, Curve>> curves = {
        {"sineIn", tw::sineEaseIn},   {"sineOut", tw::sineEaseOut}, {"sineInOut", tw::sineEaseInOut},
        {"expoIn", tw::expoEaseIn},   {"expoOut", tw::expoEaseOut}, {"expoInOut", tw::expoEaseInOut},
        {"quadInOut", tw::quadraticInOut}, {"cubicInOut", tw::cubicInOut}, {"quartInOut", tw::quartInOut},
        {"quintInOut", tw::quintInOut},    {"circIn", tw::circIn},           {"circOut", tw::circOut},
        {"circInOut", tw::circInOut},
    };
    for (const auto& [name, f] : curves) {
        float prev = f(0);
        for (int i = 1; i <= 200; ++i) {
            float v = f(i / 200.f);
            // The small slack absorbs float rounding between neighbouring samples. ASSERT ends the
            // test at the first bad sample instead of reporting up to 200 of them for one broken
            // curve.
            ASSERT_GE(v, prev - 1e-6f) << name << " at " << i / 200.f;
            ASSERT_LE(v, 1.f + 1e-6f) << name;
            prev = v;
        }
    }
}

// ---------------------------------------------------------------- ease actions

TEST_F(EaseTest, EaseActionsDriveTheInnerActionThroughTheirCurve) {
    // Pairs a way to wrap an inner action with the curve the wrapper should apply. The factory
    // takes the inner action, so the loop can keep hold of it and check that the wrapper returns
    // the same one.
    struct Case {
        std::string name;
        std::function<ActionEase*(ActionInterval*)> make;
        Curve curve;
    };
    // Rates and periods must agree between the two lambdas of a row. Rows that create an elastic
    // action without a period check its default against the explicit 0.3 or 0.45.
    const std::vector<Case> cases = {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2.5f); }, [](float t) { return tw::easeIn(t, 2.5f); }},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 3.f); }, [](float t) { return tw::easeOut(t, 3.f); }},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 2.f); },
         [](float t) { return tw::easeInOut(t, 2.f); }},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, tw::sineEaseIn},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, tw::sineEaseOut},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, tw::sineEaseInOut},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, tw::expoEaseIn},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, tw::expoEaseOut},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, tw::expoEaseInOut},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, tw::backEaseIn},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, tw::backEaseOut},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, tw::backEaseInOut},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, tw::bounceEaseIn},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, tw::bounceEaseOut},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, tw::bounceEaseInOut},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); },
         [](float t) { return tw::elasticEaseIn(t, 0.3f); }},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.5f); },
         [](float t) { return tw::elasticEaseOut(t, 0.5f); }},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); },
         [](float t) { return tw::elasticEaseInOut(t, 0.45f); }},
        {"EaseQuadraticActionIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }, tw::quadraticIn},
        {"EaseQuadraticActionOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }, tw::quadraticOut},
        {"EaseQuadraticActionInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); },
         tw::quadraticInOut},
        {"EaseCubicActionIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }, tw::cubicIn},
        {"EaseCubicActionOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, tw::cubicOut},
        {"EaseCubicActionInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); }, tw::cubicInOut},
        {"EaseQuarticActionIn", [](ActionInterval* a) { return EaseQuarticActionIn::create(a); }, tw::quartIn},
        {"EaseQuarticActionOut", [](ActionInterval* a) { return EaseQuarticActionOut::create(a); }, tw::quartOut},
        {"EaseQuarticActionInOut", [](ActionInterval* a) { return EaseQuarticActionInOut::create(a); }, tw::quartInOut},
        {"EaseQuinticActionIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); }, tw::quintIn},
        {"EaseQuinticActionOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); }, tw::quintOut},
        {"EaseQuinticActionInOut", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); }, tw::quintInOut},
        {"EaseCircleActionIn", [](ActionInterval* a) { return EaseCircleActionIn::create(a); }, tw::circIn},
        {"EaseCircleActionOut", [](ActionInterval* a) { return EaseCircleActionOut::create(a); }, tw::circOut},
        {"EaseCircleActionInOut", [](ActionInterval* a) { return EaseCircleActionInOut::create(a); }, tw::circInOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        // At 1/60 s per frame, 1.2 s is 72 frames. The negative y target shows that the curve is
        // applied to both axes in either direction.
        auto* inner = MoveTo::create(1.2f, {120, -60});
        ActionEase* e = c.make(inner);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getInnerAction(), inner);
        EXPECT_FLOAT_EQ(e->getDuration(), 1.2f);
        n->runAction(e);
        for (int f = 1; f <= 72; ++f) {
            frames(1);
            // Samples are taken at frames 12, 24, 36, 48 and 60. Frame 72 is left out because the
            // action finishes there, and the test holds no reference that would keep e alive for
            // reading.
            if (f % 12 != 0 || f == 72) continue;
            // The action's own progress (steep curves magnify float drift of the frame sum).
            const float t = e->getElapsed() / e->getDuration();
            // Confirms that the action's clock follows the frame count; otherwise the position
            // checks, which take t from the action itself, would not notice a wrong speed.
            EXPECT_NEAR(t, f / 72.f, 1e-5f);
            EXPECT_NEAR(n->getPositionX(), 120.f * c.curve(t), 2e-3f) << "frame " << f;
            EXPECT_NEAR(n->getPositionY(), -60.f * c.curve(t), 2e-3f) << "frame " << f;
        }
        // Ends exactly on the target whatever the curve did on the way.
        EXPECT_EQ(n->getPosition(), Vec2(120, -60));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(EaseTest, OvershootingEasesCarryToAndByActionsPastTheirEnds) {
    Node* a = addNode();
    Node* b = addNode();
    a->runAction(EaseBackOut::create(MoveTo::create(1.f, {100, 0})));
    b->runAction(EaseElasticOut::create(ScaleTo::create(1.f, 2.f)));
    frames(48);
    // After 48 frames t is 0.8 and back out gives about 1.046, so x is near 104.6. Clamping
    // progress to 1 in the inner action would stop it at 100.
    EXPECT_NEAR(a->getPositionX(), 100.f * tw::backEaseOut(0.8f), 1e-3f);
    EXPECT_GT(a->getPositionX(), 100.f);
    frames(12);
    // Frame 60 completes the second, and both actions must come back from the overshoot to their
    // exact targets.
    EXPECT_EQ(a->getPositionX(), 100.f);
    EXPECT_EQ(b->getScale(), 2.f);
}

TEST_F(EaseTest, EaseOfASequenceFiresItsCallFuncOnce) {
    // The second step is longer than the whole action, so a single update jumps from the start to
    // the end. The sequence must still run the first move, the call and the second move.
    for (float step : {kFrame, 10.f}) {
        Node* n = addNode();
        int fired = 0;
        n->runAction(EaseBackIn::create(Sequence::create(MoveBy::create(0.5f, {10, 0}),
                                                         CallFunc::create([&] { ++fired; }),
                                                         MoveBy::create(0.5f, {10, 0}))));
        // Rounding up and adding two frames gives the action time to finish despite float drift.
        // The 10 s step runs 3 frames, so there are also frames after the end in which a second
        // firing would show.
        frames(int(std::ceil(1.f / step)) + 2, step);
        EXPECT_EQ(fired, 1) << step;
        EXPECT_NEAR(n->getPositionX(), 20.f, 1e-4f) << step;
        n->removeFromParent();
    }
}

TEST_F(EaseTest, InstantPartsFireOnceWhenAnEaseStartsBelowZero) {
    // Back-in easing sends progress below 0 first; instant parts must still fire exactly once.
    struct Case {
        // The factory receives the call action and places it first in the composite, where
        // progress below 0 meets it.
        std::string name;
        std::function<ActionInterval*(FiniteTimeAction* call)> make;
    };
    // Each composite lasts 1 s. The repeat row runs a 0.25 s sequence four times, so its call is
    // due once per round, four times in all.
    const std::vector<Case> cases = {
        {"sequence", [](FiniteTimeAction* c) { return Sequence::create(c, MoveBy::create(1.f, {10, 0})); }},
        {"spawn", [](FiniteTimeAction* c) { return Spawn::create(c, MoveBy::create(1.f, {10, 0})); }},
        {"repeat", [](FiniteTimeAction* c) { return Repeat::create(Sequence::create(c, DelayTime::create(0.25f)), 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        int fired = 0;
        n->runAction(EaseBackIn::create(c.make(CallFunc::create([&] { ++fired; }))));
        // Three frames bring t to 0.05, where back in gives about -0.004. A composite that treated
        // this as having entered its first part would fire too early.
        frames(3);
        EXPECT_EQ(fired, 0); // eased progress is still below 0
        // Back in rises above 0 near t = 0.63, so the call fires well into the run. The 73 frames
        // in total take the action past its end at frame 60.
        frames(70);
        EXPECT_EQ(fired, c.name == "repeat" ? 4 : 1);
        // The repeat row contains only a call and a delay, so its node never moves.
        EXPECT_NEAR(n->getPositionX(), c.name == "repeat" ? 0.f : 10.f, 1e-4f);
        n->removeFromParent();
    }
}

TEST_F(EaseTest, ReverseUsesTheMirroredCurveAndCloneKeepsTheType) {
    struct Case {
        std::string name;
        std::function<ActionEase*()> make;
        // A reference, because std::type_info cannot be copied; the object behind a typeid lives
        // until the program ends.
        const std::type_info& reverseType;
    };
    // Builds a new move on every call, so no two eases share an inner action and its running
    // state.
    auto mv = [] { return MoveBy::create(0.5f, {30, 10}); };
    // Reversing swaps in and out, while in-out forms reverse to their own type because they are
    // point symmetric.
    const std::vector<Case> cases = {
        {"sine in", [mv] { return EaseSineIn::create(mv()); }, typeid(EaseSineOut)},
        {"sine out", [mv] { return EaseSineOut::create(mv()); }, typeid(EaseSineIn)},
        {"expo in-out", [mv] { return EaseExponentialInOut::create(mv()); }, typeid(EaseExponentialInOut)},
        {"back in", [mv] { return EaseBackIn::create(mv()); }, typeid(EaseBackOut)},
        {"bounce out", [mv] { return EaseBounceOut::create(mv()); }, typeid(EaseBounceIn)},
        {"elastic in", [mv] { return EaseElasticIn::create(mv(), 0.4f); }, typeid(EaseElasticOut)},
        {"quad in", [mv] { return EaseQuadraticActionIn::create(mv()); }, typeid(EaseQuadraticActionOut)},
        {"cubic out", [mv] { return EaseCubicActionOut::create(mv()); }, typeid(EaseCubicActionIn)},
        {"quart in", [mv] { return EaseQuarticActionIn::create(mv()); }, typeid(EaseQuarticActionOut)},
        {"circle in-out", [mv] { return EaseCircleActionInOut::create(mv()); }, typeid(EaseCircleActionInOut)},
        {"rate in", [mv] { return EaseIn::create(mv(), 3.f); }, typeid(EaseOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionEase* e = c.make();
        // The reversed action and the clone are held by RefPtr, while e relies on its autorelease
        // reference; that is enough because no frame runs before runAction takes it.
        RefPtr<FiniteTimeAction> r(e->reverse());
        ASSERT_TRUE(r);
        // Dereferencing makes typeid look at the object's dynamic type, not the declared
        // FiniteTimeAction.
        EXPECT_EQ(typeid(*r), c.reverseType);
        RefPtr<FiniteTimeAction> copy(e->clone());
        EXPECT_EQ(typeid(*copy), typeid(*e));
        Node* n = addNode();
        n->setPosition(5, 5);
        n->runAction(Sequence::create(e, r.get()));
        // Half a second out and half a second back are 60 frames, with one spare for rounding.
        // Ending at (5, 5) shows that the inner move was reversed too, not just the curve.
        frames(61);
        EXPECT_NEAR(n->getPositionX(), 5.f, 1e-3f);
        EXPECT_NEAR(n->getPositionY(), 5.f, 1e-3f);
        n->removeFromParent();
    }
    // Both values differ from the default period or from the rates used above, so a clone that
    // fell back on a default would be noticed.
    EXPECT_FLOAT_EQ(EaseElasticOut::create(DelayTime::create(1), 0.7f)->clone()->getPeriod(), 0.7f);
    EXPECT_FLOAT_EQ(EaseInOut::create(DelayTime::create(1), 3.5f)->clone()->getRate(), 3.5f);
}

// ---------------------------------------------------------------- overriding update

namespace {

// Like the game's smoothing wrapper: skips its base's curve and drives the inner action itself in
// fixed 1/60 s sub-steps when a frame is longer.
struct SubStepper : EaseSineIn {
    // Inner time in seconds reached by the previous update. An update with t = 0 brings it back to
    // 0, so a run that starts there begins clean.
    float last = 0;
    // Counts calls to the inner action, not frames, so tests can tell whether a frame was split.
    int innerUpdates = 0;
    static SubStepper* create(ActionInterval* inner) { return makeAutoreleased<SubStepper>(inner); }
    // Works in seconds and converts back to progress for each call. With a duration of 1 and a
    // first frame of 0.06 s, n is int(3.6) = 3, so the inner action gets 1/60, 2/60 and 3/60, and
    // then 0.06 itself.
    void update(float t) override {
        const float d = getDuration();
        const float now = t * d;
        const float elapsed = now - last;
        const float prev = last;
        // Stored before the early return so that both paths advance it; prev keeps the old value
        // for the sub-steps.
        last = now;
        // Short frames pass straight through. The test also catches a negative elapsed time, which
        // would otherwise give no sub-steps at all.
        if (t == 0 || elapsed <= kFrame) {
            inner_->update(t);
            ++innerUpdates;
            return;
        }
        // Truncation keeps the whole sub-steps from going past t; what remains is handled after
        // the loop.
        const int n = int(elapsed * 60);
        for (int i = 1; i <= n; ++i) {
            inner_->update((prev + i * kFrame) / d);
            ++innerUpdates;
        }
        // Delivers the remainder, without which the inner action would lag behind and might not
        // reach 1 on the last frame. It is skipped when the sub-steps already landed on t or
        // rounded just above it, so progress does not step backwards.
        if ((prev + n * kFrame) / d < t) {
            inner_->update(t);
            ++innerUpdates;
        }
    }
};

// Records every progress value it is given.
struct Recorder : ActionInterval {
    // Points to a vector owned by the test, which must outlive every update. Clones write to the
    // same vector.
    std::vector<float>* seen = nullptr;
    static Recorder* create(float d, std::vector<float>* seen) {
        auto* r = makeAutoreleased<Recorder>(d);
        r->seen = seen;
        return r;
    }
    bool init(float d) { return initWithDuration(d); }
    void update(float t) override { seen->push_back(t); }
    Recorder* clone() const override { return Recorder::create(duration_, seen); }
};

} // namespace

TEST_F(EaseTest, SubclassOverridingUpdateDrivesTheInnerActionInSubSteps) {
    std::vector<float> seen;
    Node* n = addNode();
    auto* s = SubStepper::create(Recorder::create(1.f, &seen));
    n->runAction(s);
    frames(1, 0.06f); // three sub-steps and a remainder
    // Asserted, not expected, because the lines below index into the vector and would read past
    // its end if updates were missing.
    ASSERT_EQ(seen.size(), 3u + 1u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i], seen[i + 1]);
    EXPECT_NEAR(seen[0], 1.f / 60, 1e-6f);
    EXPECT_NEAR(seen[2], 3.f / 60, 1e-6f);
    EXPECT_NEAR(seen.back(), 0.06f, 1e-6f);
    frames(1, 1.f / 120); // shorter than a sub-step: one update
    // 1/120 s is below the sub-step length, so exactly one value joins the earlier four.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen.back(), 0.06f + 1.f / 120, 1e-6f);
}

TEST_F(EaseTest, CurvesTakeRepeatedUpdatesWithinOneFrame) {
    // The base curve is not applied, and composed paths stay exact with many updates per frame.
    const BezierConfig bez{{0, 100}, {100, 100}, {100, 0}};
    // The first point is the origin, where new nodes also start, so the relative and absolute
    // spline actions can be checked against plain coordinates.
    const std::vector<Vec2> pts{{0, 0}, {30, 60}, {90, 60}, {120, 0}};
    struct Case {
        std::string name;
        std::function<ActionInterval*()> make;
        // Positions expected at half time and at the end, on the inner path alone. If the sine
        // curve of the base were applied, the move would be at x = 11.7 at half time instead of
        // 20.
        Vec2 half, end;
    };
    // The Bezier middle is 0.375 * (first + second control point) + 0.125 * end, which gives (50,
    // 75). Tension 1 makes the spline tangents zero, so the middle of its centre segment is simply
    // the midpoint (60, 60). The Catmull-Rom row takes its expected point from the spline function
    // itself.
    const std::vector<Case> cases = {
        {"bezier by", [bez] { return BezierBy::create(1.f, bez); }, {50, 75}, {100, 0}},
        {"bezier to", [bez] { return BezierTo::create(1.f, bez); }, {50, 75}, {100, 0}},
        {"spline to", [pts] { return CardinalSplineTo::create(1.f, pts, 1.f); }, {60, 60}, {120, 0}},
        {"catmull-rom by", [pts] { return CatmullRomBy::create(1.f, pts); },
         CardinalSplineTo::splinePoint({0, 0}, {30, 60}, {90, 60}, {120, 0}, 0.5f, 0.5f), {120, 0}},
        {"move by", [] { return MoveBy::create(1.f, {40, 20}); }, {20, 10}, {40, 20}},
    };
    for (const Case& c : cases)
        for (float step : {kFrame, 0.1f, 0.25f}) {
            SCOPED_TRACE(c.name + " step " + std::to_string(step));
            Node* n = addNode();
            auto* s = SubStepper::create(c.make());
            n->runAction(s);
            // Rounds to 30, 5 or 2 frames for the three steps. Plain truncation could lose a frame
            // when the division falls just under a whole number.
            frames(int(std::lround(0.5f / step)), step);
            EXPECT_NEAR(n->getPositionX(), c.half.x, 0.02f);
            EXPECT_NEAR(n->getPositionY(), c.half.y, 0.02f);
            // Only the long steps must be split; at 1/60 s a single inner update per frame is
            // correct.
            if (step > kFrame) {
                EXPECT_GT(s->innerUpdates, int(std::lround(0.5f / step)));
            }
            // Runs 36, 6 or 2 more frames. With the 0.25 s step this lands exactly on 1 s; the
            // other two go slightly beyond it.
            frames(int(std::lround(0.6f / step)), step);
            EXPECT_NEAR(n->getPositionX(), c.end.x, 1e-3f);
            EXPECT_NEAR(n->getPositionY(), c.end.y, 1e-3f);
            EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
            n->removeFromParent();
        }
}
