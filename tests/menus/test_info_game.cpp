/*
 * Checks the goal lines that LayerInfoGame lays out for the active level, in a scene built by
 * hand. The window takes no arguments when shown, so openFor puts the level and the reached goals
 * into the game manager first. linesOf then turns the goal node's children into plain rows sorted
 * from top to bottom, which lets a test address row 0 as the first goal.
 */
#include "MenusFixture.h"

#include <algorithm>
#include <vector>

#include "menus/LayerInfoGame.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"

namespace {

using platform::Director;

// One goal line as drawn: its text, its sign's picture and the line's height.
struct Line {
    std::string text;
    std::string sign;
    float y;
    // Right edge of the sign and left edge of the text, taken from children of the same node so
    // that the two can be compared. signRight stays 0 when no sign matched the line.
    float signRight;
    float labelLeft;
};

std::vector<Line> linesOf(LayerInfoGame* info) {
    std::vector<Line> lines;
    std::vector<platform::Sprite*> signs;
    for (platform::Node* child : info->getGoalLinesNode()->getChildren()) {
        if (auto* label = dynamic_cast<platform::Label*>(child))
            lines.push_back({label->getString(), "", label->getPositionY(), 0, label->getBoundingBox().getMinX()});
        else if (auto* sign = dynamic_cast<platform::Sprite*>(child))
            signs.push_back(sign);
    }
    // Signs are paired after the walk, so the order of the children does not matter. The match
    // needs exactly equal heights; a sign without a label at its height is dropped.
    for (platform::Sprite* s : signs)
        for (Line& l : lines)
            if (l.y == s->getPositionY()) {
                l.sign = s->getTexture()->getPath();
                l.signRight = s->getBoundingBox().getMaxX();
            }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.y > b.y; });
    return lines;
}

class InfoGameTest : public MenusTest {
protected:
    LayerInfoGame* openFor(int level, int achievedFlags) {
        auto* scene = platform::Scene::create();
        Director::getInstance()->runWithScene(scene);
        info = LayerInfoGame::create();
        scene->addChild(info, 500);
        runFrames(1);
        GameManager::getInstance()->setActiveLevel(level);
        GameManager::getInstance()->setAchievedGoals(achievedFlags);
        info->showTheWindow();
        runSeconds(1);
        return info;
    }
    LayerInfoGame* info = nullptr;
};

TEST_F(InfoGameTest, OneGoalMakesOneTickedLineAtTheMiddle) {
    openFor(0, 1);
    const std::vector<Line> lines = linesOf(info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, GameManager::getInstance()->getMissionForLevel(0, 1));
    EXPECT_NE(lines[0].sign.find("passed_sign.png"), std::string::npos);
    EXPECT_FLOAT_EQ(lines[0].y, 0.f);
    EXPECT_LT(lines[0].signRight, lines[0].labelLeft); // the sign sits left of its text
    EXPECT_TRUE(info->isWindowShown());
}

TEST_F(InfoGameTest, ThreeGoalsAreStackedAroundTheMiddleOneWithTheirOwnSigns) {
    // Level index 41 has a score, pearls and colour-match goals; the score and the match are reached.
    openFor(41, 101);
    const std::vector<Line> lines = linesOf(info);
    ASSERT_EQ(lines.size(), 3u);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(lines[row].text, GameManager::getInstance()->getMissionForLevel(41, row + 1));
    EXPECT_FLOAT_EQ(lines[1].y, 0.f);
    EXPECT_FLOAT_EQ(lines[0].y, -lines[2].y);
    // The flags 101 hold one decimal digit per goal: 1, 0 and 1 give passed, failed and passed
    // from the top row down.
    EXPECT_NE(lines[0].sign.find("passed_sign.png"), std::string::npos);
    EXPECT_NE(lines[1].sign.find("failed_sign.png"), std::string::npos);
    EXPECT_NE(lines[2].sign.find("passed_sign.png"), std::string::npos);
}

TEST_F(InfoGameTest, OkClosesTheWindowAndAReopenListsAfresh) {
    openFor(6, 0);
    ASSERT_EQ(linesOf(info).size(), 2u);
    // OK sits in the lower middle of the window.
    platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    platform::Node* ok = nullptr;
    std::vector<platform::Node*> stack = {info};
    // Depth-first search through the whole window, because the button may be nested at any depth;
    // it stops at the first match.
    while (!stack.empty() && !ok) {
        platform::Node* n = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<GameButton*>(n); b && b->getClickableID() == LayerInfoGame::kOk) ok = n;
        for (platform::Node* c : n->getChildren()) stack.push_back(c);
    }
    ASSERT_NE(ok, nullptr);
    const platform::Vec2 p = ok->getParent()->convertToWorldSpace(ok->getPosition());
    input->touchBegan(0, p);
    runFrames(1);
    input->touchEnded(0, p);
    // No frame runs between the release and this check, so the shown state has to drop within
    // touchEnded.
    EXPECT_FALSE(info->isWindowShown());
    runSeconds(1);
    GameManager::getInstance()->setActiveLevel(0);
    info->showTheWindow();
    // Level index 6 gave two lines and index 0 gives one, so a line left over from the first
    // opening would raise this count.
    EXPECT_EQ(linesOf(info).size(), 1u);
}

} // namespace
