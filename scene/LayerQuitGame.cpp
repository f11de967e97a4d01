/*
 * Asks the player to confirm leaving the level and, on "Quit", switches to the level map. init
 * builds the window with an empty goal holder, showTheWindow fills that holder before opening, and
 * onButtonReleased passes a confirmed quit on to quitToMap.
 */
#include "scene/LayerQuitGame.h"

#include <algorithm>

#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "scene/GoalLines.h"
#include "scene/LevelEndFlow.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"

namespace {

// The goal lines, before the holder's scale.
constexpr GoalLines::Style kGoalStyle{32, 48, 38.4f};

} // namespace

LayerQuitGame* LayerQuitGame::create() { return platform::makeAutoreleased<LayerQuitGame>(); }

bool LayerQuitGame::init() {
    using namespace platform;
    if (!Layer::init()) return false;
    const Size sc = screen();
    // On a 1000 by 1600 screen W is 900, H is 720 and m is 31.25, which leaves 440 above and below
    // the window.
    const float W = 0.9f * sc.width, H = 0.45f * sc.height, m = sc.width / 32;
    if (!initWindow("window/box_corner_top_left_3d_khaki.png", Size(130, 130), Size(m, m), Size(W, H),
                    (sc.height - H) / 2))
        return false;
    GameWindow* window = getWindow();

    Label* text = Label::createWithTTF(" You  pressed  the \n quit  button! ", "fonts/Lato.ttf", 0.085f * W);
    text->setTextColor(Color4B(80, 0, 0, 255));
    text->setHorizontalAlignment(TextHAlignment::CENTER);
    text->setAnchorPoint({0.5f, 1});
    // The text is anchored at its top edge, so it hangs down from 1.6 margins below the window's
    // top (720 - 50 = 670 in the example above), however many lines it has.
    text->setPosition(0, H - 1.6f * m);
    window->addChild(text, GameWindow::kOwnerZ);

    goalLines_ = Node::create();
    goalLines_->setScale(sc.width * 1.5f / 1000);
    goalLines_->setPosition(0, 0.5f * H);
    window->addChild(goalLines_, GameWindow::kOwnerZ);

    addCloseButton(kClose);
    GameButton* quit = addButton("buttons/btn_quit.png", kQuit, Vec2(-0.24f * W, 0.2f * H));
    GameButton* keep = addButton("buttons/btn_keepgoing_move_on.png", kKeepGoing, Vec2(0.24f * W, 0.2f * H));
    if (!quit || !keep) return false;
    quit->AddTextToGameButton("Quit", 60, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {0, 0});
    quit->setTextOutline(Color4B(0, 0, 0, 255), 4);
    keep->AddTextToGameButton("Keep Going!", 52, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {0, 0});
    keep->setTextOutline(Color4B(0, 0, 0, 255), 4);
    // The centres are 0.48 W apart, so widths of 0.42 W keep 0.06 W free between the buttons.
    for (GameButton* b : {quit, keep}) b->fitWidth(0.42f * W);

    addStillContent();
    finishButtons();
    return true;
}

// The goal lines are built on each showing, not in init. The widest line and the summed heights
// feed the log alone; they are the children's own sizes, before the holder's scale.
void LayerQuitGame::showTheWindow() {
    GoalLines::rebuild(goalLines_, kGoalStyle);
    float w = 0, h = 0;
    for (platform::Node* c : goalLines_->getChildren()) {
        w = std::max(w, c->getContentSize().width);
        h += c->getContentSize().height;
    }
    platform::log::print("Content size %f  %f", w, h);
    showWindow(0, 1);
}

// The close button and "Keep Going!" need no action of their own, since play simply goes on.
void LayerQuitGame::onButtonReleased(int id) {
    if (id == kQuit) quitToMap();
}

void LayerQuitGame::quitToMap() {
    GameManager* gm = GameManager::getInstance();
    const int level = gm->getActiveLevel();
    platform::log::print("__ Level %d left for the map", level);
    LevelEndFlow::showMapAfterLoss(level);
}
