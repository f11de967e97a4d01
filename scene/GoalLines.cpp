/*
 * Rebuilds a list of goal lines inside a given holder: it collects the active level's goal texts,
 * then adds a centred label and a tick or cross for each. The old children are removed first, so
 * it can be called again whenever the state changes.
 */
#include "scene/GoalLines.h"

#include <vector>

#include "app/GameManager.h"
#include "platform/core/Node.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"

namespace GoalLines {

int rebuild(platform::Node* holder, const Style& style) {
    using namespace platform;
    if (!holder) return 0;
    holder->removeAllChildren();
    GameManager* gm = GameManager::getInstance();
    const int level = gm->getActiveLevel();
    std::vector<std::string> goals;
    for (int row = 1; row <= 3; ++row) {
        std::string text = gm->getMissionForLevel(level, row);
        if (row == 1 || !text.empty()) goals.push_back(std::move(text));
    }
    // Read after the goal texts, which put the catalogue on the active level.
    const std::string achieved = gm->getAchievedGoals();
    const int n = int(goals.size());
    for (int i = 0; i < n; ++i) {
        // Centres the stack on 0: three lines at spacing 48 sit at 48, 0 and -48, two at 24 and
        // -24.
        const float y = (float(n - 1) / 2.f - float(i)) * style.lineSpacing;
        Label* label = Label::createWithTTF(goals[std::size_t(i)], "fonts/comicsans.ttf", style.fontSize);
        if (!label) continue;
        label->setAlignment(TextHAlignment::CENTER);
        label->setTextColor(Color4B(80, 0, 0, 255));
        label->setPosition(0, y);
        holder->addChild(label, 1);
        // A string shorter than the list counts the remaining goals as not met.
        const bool met = i < int(achieved.size()) && achieved[std::size_t(i)] == '1';
        if (Sprite* mark = Sprite::create(met ? "window/passed_sign.png" : "window/failed_sign.png")) {
            const float h = mark->getContentSize().height;
            if (style.markHeight > 0 && h > 0) mark->setScale(style.markHeight / h);
            mark->setAnchorPoint({1, 0.6f});
            const float markWidth = mark->getContentSize().width * mark->getScaleX();
            // The anchor is the mark's right edge: a mark 40 wide beside a label 200 wide ends at
            // -120, leaving a gap of 20.
            mark->setPosition(-(markWidth + label->getContentSize().width) / 2, y);
            holder->addChild(mark, 1);
        }
    }
    return n;
}

} // namespace GoalLines
