#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {
struct SchedulerTest : ::testing::Test {
    Scene* scene = nullptr;
    void SetUp() override {
        Director::getInstance()->purge();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->purge(); }
    void advance(float seconds, float step = 1.f / 60.f) {
        for (float t = 0; t < seconds - 1e-6f; t += step) Director::getInstance()->mainLoop(step, false);
    }
};
} // namespace

TEST_F(SchedulerTest, TimersFireInTimeOrderEvenInOneLargeStep) {
    std::vector<std::string> fired;
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->scheduleOnce([&](float) { fired.push_back("a0.5"); }, 0.5f, "x");
    b->scheduleOnce([&](float) { fired.push_back("b0.2"); }, 0.2f, "y");
    a->schedule([&](float) { fired.push_back("a-rep"); }, 0.3f, 1, 0, "r");
    advance(1.0f, 1.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"b0.2", "a-rep", "a0.5", "a-rep"}));
}
