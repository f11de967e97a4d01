/*
 * Builds the goals window once and fills it anew at each showing. init lays out a header with a
 * clipped gradient, an empty node for the goal lines and the OK button; showTheWindow then has
 * GoalLines rebuild that node before the window drops in.
 */
#include "menus/LayerInfoGame.h"

#include <string>
#include <vector>

#include "app/GameManager.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/GoalLines.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

using namespace platform;

namespace {

// Distance between two goal lines, in the lines node's units.
constexpr float kLineSpacing = 64;

} // namespace

LayerInfoGame* LayerInfoGame::create() {
    auto* layer = new LayerInfoGame();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerInfoGame::init() {
    if (!Layer::init()) return false;
    const Size vs = screen();
    const float m = vs.width / 8;
    float W = 0.9f * vs.width, H = 0.75f * W;
    // The shape stays 4:3. On a screen of 1000 by 700 the width gives 900 by 675, which is over
    // the limit of 630, so the window becomes 840 by 630.
    if (H > 0.9f * vs.height) {
        H = 0.9f * vs.height;
        W = H / 0.75f;
    }
    if (!initWindow("window/box_corner_top_left_transparent.png", Size(340, 340), Size(m, m), Size(W, H),
                    (vs.height - H) / 2))
        return false;
    // The close button is hidden and switched off, which leaves OK as the button the player sees.
    if (GameButton* close = addCloseButton(kClose)) {
        close->setVisible(false);
        close->setActive(false);
    }

    // The header fills the inside of the frame; the scrolling part stays empty.
    Node* header = Node::create();
    const Size hs((W - 2 * m) * 0.95f, (H - 2 * m) * 0.95f);
    header->setContentSize(hs);
    if (Sprite* gradient = Sprite::create("window/gradient.png")) {
        DrawNode* stencil = DrawNode::create();
        // The inset comes from the width for both axes, so the margin is equally wide on all four
        // sides.
        const float inset = 0.02f * hs.width;
        stencil->drawSolidRect(Vec2(inset, inset), Vec2(hs.width - inset, hs.height - inset), Color4F(1, 1, 1, 1));
        ClippingNode* clip = ClippingNode::create(stencil);
        gradient->setAnchorPoint({0, 0});
        gradient->setScale(hs.width / gradient->getContentSize().width, hs.height / gradient->getContentSize().height);
        clip->addChild(gradient);
        header->addChild(clip, 0);
    }
    goalLines = Node::create();
    goalLines->setPosition(0.55f * hs.width, 0.7f * hs.height);
    // Line sizes are in the node's own units: a window 900 wide gives a scale of 1.35, and the
    // spacing of 64 becomes 86.4.
    goalLines->setScale(1.5f * W / 1000.f);
    header->addChild(goalLines, 50);
    GameButton* ok = GameButton::create("buttons/btn_ok.png", kOk);
    if (!ok) return false;
    ok->setScalePersistent(0.3f * hs.width / ok->getContentSize().width);
    ok->setPosition(hs.width / 2, 0.11f * hs.height);
    ok->AddTextToGameButton("OK ", 80, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, Size(0, 0));
    ok->setTextOutline(Color4B(0, 0, 0, 255), 5);
    header->addChild(ok, 100);
    Node* scroll = Node::create();
    scroll->setContentSize(Size(10, 10));
    addContent(header, scroll);
    // OK is a child of the header and was not made through addButton, so it has to join the button
    // group by hand.
    getButtonGroup().addButton(ok);
    finishButtons();
    return true;
}

void LayerInfoGame::showTheWindow() {
    GoalLines::rebuild(goalLines, GoalLines::Style{36, kLineSpacing, 0});
    showWindow(0, 1);
}
