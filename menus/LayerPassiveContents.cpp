/*
 * Shows information pages in one reusable scrolling window. The frame and two empty nodes, header
 * and body, are built once by init, which also fixes the window size that all later layout is
 * measured from. Each call of showTheWindow empties both nodes and fills them for the requested
 * page: either the how-to-play text with two running demonstrations set into its gaps, or a plain
 * text page. Scrolling is reset after the body has its new size, and only then is the window
 * shown.
 */
#include "menus/LayerPassiveContents.h"

#include <algorithm>

#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "tutorial/BasicMoveNodeTutorial.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"

using namespace platform;

namespace {

const Color4B kPageText(80, 0, 0, 255);

} // namespace

LayerPassiveContents* LayerPassiveContents::create() {
    auto* layer = new LayerPassiveContents();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerPassiveContents::init() {
    if (!Layer::init()) return false;
    const Size vs = screen();
    margin = vs.width / 8;
    windowWidth = 0.8f * vs.width;
    // The window keeps a height of 1.35 times its width. A 1080 x 1920 screen gives 864 x 1166. On
    // 1024 x 768 the height would be 1106, above the limit of 691, so the height becomes 691 and
    // the width 512.
    windowHeight = 1.35f * windowWidth;
    if (windowHeight > 0.9f * vs.height) {
        windowHeight = 0.9f * vs.height;
        windowWidth = windowHeight / 1.35f;
    }
    restingY = (vs.height - windowHeight) * 0.8f;
    if (!initWindow("window/box_corner_top_left.png", Size(340, 340), Size(margin, margin),
                    Size(windowWidth, windowHeight), restingY))
        return false;
    addCloseButton(1);
    headerNode = Node::create();
    headerNode->setContentSize(Size(0.7f * windowWidth, 0.25f * windowWidth));
    bodyNode = Node::create();
    // Both node sizes are provisional, since each page sets its own when it is shown.
    bodyNode->setContentSize(Size(0.77f * windowHeight, windowHeight));
    addContent(headerNode, bodyNode);
    finishButtons();
    return true;
}

void LayerPassiveContents::showTheWindow(int shownPage, float delay) {
    page = shownPage;
    // The demonstrations are children of the body and go with it below, so the pointers are
    // cleared first and a text page leaves them null.
    demonstrations = {nullptr, nullptr};
    const float W = windowWidth, H = windowHeight;
    headerNode->removeAllChildren();
    bodyNode->removeAllChildren();

    // The title, with a dimple strip under it.
    const float titleSizes[5] = {0, H / 12, H / 14, H / 12, H / 10};
    // Entry 0 is a filler that is never read; a page outside 1 to 4 gets H / 12.
    const float titleSize = page >= 1 && page <= 4 ? titleSizes[page] : H / 12;
    Label* title = Label::createWithTTF(pageTitle(page), "fonts/chancery.ttf", titleSize, Size(0.7f * W, 0.25f * W),
                                        TextHAlignment::CENTER, TextVAlignment::TOP);
    title->setTextColor(Color4B(240, 130, 70, 255));
    // The whole-number outline would drop to 0 for windows lower than 300, hence the minimum of 1.
    title->enableOutline(Color4B(120, 65, 35, 255), std::max(1, int(H / 300)));
    title->enableShadow(Color4B(24, 13, 7, 255), Size(H / 400, -H / 400), int(H / 300));
    title->setAnchorPoint({0, 0});
    headerNode->addChild(title, 1);
    headerNode->setContentSize(title->getContentSize());
    if (Sprite* dimple = Sprite::create("window/dimple.png")) {
        dimple->setOpacity(127);
        dimple->setAnchorPoint({0.5f, 0});
        dimple->setPosition(title->getContentSize().width / 2, 0);
        dimple->setScale(title->getContentSize().width / dimple->getContentSize().width, 1);
        headerNode->addChild(dimple, 0);
    }

    if (page == kHowToPlay)
        buildHowToPlay();
    else
        buildTextPage(page);
    // A new page starts at the top, also when the window is still shown with another page.
    getWindow()->resetActiveContentSize();
    showWindow(delay, 1);
}

void LayerPassiveContents::buildHowToPlay() {
    const float H = windowHeight;
    // The text takes 0.7 of the height in width and the body 0.77, leaving a margin of 0.035 on
    // both sides. The body is 1.8 windows tall, so this page scrolls.
    const Size area(0.7f * H, 1.8f * H);
    bodyNode->setContentSize(Size(0.77f * H, 1.8f * H));
    Label* text = Label::createWithTTF(pageText(kHowToPlay), "fonts/Lato.ttf", H / 19, area, TextHAlignment::LEFT,
                                       TextVAlignment::TOP);
    text->setTextColor(kPageText);
    text->enableOutline(Color4B(255, 255, 255, 255), 1);
    text->enableShadow(Color4B(255, 255, 255, 150), Size(2, -2), 4);
    text->setAnchorPoint({0, 0});
    text->setPosition(0.035f * H, -0.035f * H);
    bodyNode->addChild(text, 1);
    // Two self-playing moves run in the gaps of the text: along a row, then up a column.
    const Size body = bodyNode->getContentSize();
    const float size = 0.8f * body.width;
    const float heights[2] = {0.76f * body.height, 0.36f * body.height};
    for (int i = 0; i < 2; ++i) {
        demonstrations[size_t(i)] = BasicMoveNodeTutorial::create();
        bodyNode->addChild(demonstrations[size_t(i)], 2);
        BasicMoveNodeTutorial* demo = demonstrations[size_t(i)];
        // The demonstration has to be shown before its box is measured below, as the placing
        // depends on what is visible.
        demo->Show(Vec2(body.width / 2, heights[i]), size, i == 0, false);
        // Centred on its gap in the text, bubbles and finger together, so that neither touches a line.
        const float middle = gapMiddle(text, i, heights[i]);
        // The box is in the demonstration's own units, so its middle is scaled first. With a gap
        // at 1300, a box middle of 50 and a scale of 2, the node goes to 1200.
        demo->setPositionY(middle - demo->getShownBox().getMidY() * demo->getScaleY());
    }
}

float LayerPassiveContents::gapMiddle(const Label* text, int gap, float fallback) {
    // The text hangs from the top of its box, one line height per laid-out line.
    const std::vector<std::string>& lines = text->getLines();
    const float lineHeight = text->getLineHeight();
    const float top = text->getPositionY() + text->getContentSize().height;
    int found = -1;
    for (std::size_t first = 0; first < lines.size(); ++first) {
        // A gap starts at an empty line that follows a filled one, so empty lines at the very top
        // are not counted.
        if (!lines[first].empty() || first == 0 || lines[first - 1].empty()) continue;
        std::size_t end = first;
        while (end < lines.size() && lines[end].empty()) ++end;
        if (++found == gap) return top - 0.5f * float(first + end) * lineHeight;
    }
    return fallback;
}

void LayerPassiveContents::buildTextPage(int shownPage) {
    const float H = windowHeight;
    struct Layout {
        float width, height, size, x;
    };
    const Layout layouts[5] = {{0.8f, 1.95f, 25, 0.035f}, {0.8f, 1.95f, 25, 0.035f}, {0.8f, 1.95f, 25, 0.035f},
                               {0.8f, 2.85f, 25, 0.04f},  {0.7f, 1.75f, 27, 0.04f}};
    // Width, height and x are fractions of the window height, while size divides it. Page numbers
    // outside the table use its nearest end.
    const Layout& l = layouts[std::clamp(shownPage, 0, 4)];
    Label* text = Label::createWithTTF(pageText(shownPage), "fonts/ubuntu_r.ttf", H / l.size, Size(l.width * H, 0),
                                       TextHAlignment::LEFT, TextVAlignment::TOP);
    text->setTextColor(kPageText);
    text->setAnchorPoint({0, 0});
    // The page is as tall as its text (never taller than its area), so it scrolls no further than the text.
    const float height = std::min(l.height * H, text->getContentSize().height + 0.05f * H);
    // Puts the top edge of the text at the top of the body. For H = 1000 and a text 1500 tall on
    // page 1, the body is 1550 and the text starts at 50.
    text->setPosition(l.x * H, height - text->getContentSize().height);
    bodyNode->setContentSize(Size(1.1f * l.width * H, height));
    bodyNode->addChild(text, 1);
}
