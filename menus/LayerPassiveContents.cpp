#include "menus/LayerPassiveContents.h"

#include <algorithm>

#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"

using namespace platform;

namespace {

const Color4B kPageText(80, 0, 0, 255);

// A small picture of a move: a line of bubbles, three of one colour, and a finger that swipes
// along them while they light up, again and again.
Node* movePicture(float width, bool vertical) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (!frames->isSpriteFramesWithFileLoaded("SpriteSheets/GameSceneObjects.plist"))
        frames->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    Node* node = Node::create();
    const int colours[5] = {2, 1, 1, 1, 3};
    const float tile = width / 5.f;
    node->setContentSize(vertical ? Size(tile, width) : Size(width, tile));
    auto place = [&](int i) {
        const float d = tile * (float(i) + 0.5f);
        return vertical ? Vec2(tile / 2, width - d) : Vec2(d, tile / 2);
    };
    for (int i = 0; i < 5; ++i) {
        Sprite* bubble = Sprite::createWithSpriteFrameName("b" + std::to_string(colours[i]) + ".png");
        if (!bubble) continue;
        bubble->setScale(0.92f * tile / bubble->getContentSize().width);
        bubble->setPosition(place(i));
        if (Sprite* creature = Sprite::createWithSpriteFrameName("c" + std::to_string(colours[i]) + ".png")) {
            creature->setScale(0.75f * bubble->getContentSize().width / creature->getContentSize().width);
            creature->setPosition(bubble->getContentSize().width / 2, bubble->getContentSize().height / 2);
            bubble->addChild(creature);
        }
        node->addChild(bubble, 1);
        if (colours[i] == 1) {
            // The selected bubbles pulse while the finger passes over them.
            const float s = bubble->getScale();
            bubble->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(0.3f + 0.25f * float(i)), ScaleTo::create(0.12f, 1.15f * s), ScaleTo::create(0.12f, s),
                DelayTime::create(1.6f - 0.25f * float(i)))));
        }
    }
    if (Sprite* finger = Sprite::createWithSpriteFrameName("fingerpoint.png")) {
        finger->setAnchorPoint({0.3f, 0.95f});
        finger->setScale(0.9f * tile / finger->getContentSize().width);
        const Vec2 from = place(1), to = place(3);
        finger->setPosition(from);
        node->addChild(finger, 2);
        finger->runAction(RepeatForever::create(Sequence::create(
            Place::create(from), FadeIn::create(0.2f), EaseSineInOut::create(MoveTo::create(0.8f, to)), DelayTime::create(0.3f),
            FadeOut::create(0.3f), DelayTime::create(0.6f))));
    }
    return node;
}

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
    bodyNode->setContentSize(Size(0.77f * windowHeight, windowHeight));
    addContent(headerNode, bodyNode);
    finishButtons();
    return true;
}

void LayerPassiveContents::showTheWindow(int shownPage, float delay) {
    page = shownPage;
    const float W = windowWidth, H = windowHeight;
    headerNode->removeAllChildren();
    bodyNode->removeAllChildren();

    // The title, with a dimple strip under it.
    const float titleSizes[5] = {0, H / 12, H / 14, H / 12, H / 10};
    const float titleSize = page >= 1 && page <= 4 ? titleSizes[page] : H / 12;
    Label* title = Label::createWithTTF(pageTitle(page), "fonts/chancery.ttf", titleSize, Size(0.7f * W, 0.25f * W),
                                        TextHAlignment::CENTER, TextVAlignment::TOP);
    title->setTextColor(Color4B(240, 130, 70, 255));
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
    // Until the self-playing move demonstration exists, two pictures of a move fill the gaps.
    const float width = 0.8f * bodyNode->getContentSize().width;
    Node* across = movePicture(0.75f * width, false);
    across->setAnchorPoint({0.5f, 0.5f});
    across->setPosition(bodyNode->getContentSize().width / 2, 0.76f * bodyNode->getContentSize().height);
    bodyNode->addChild(across, 2);
    Node* down = movePicture(0.2f * bodyNode->getContentSize().height, true);
    down->setAnchorPoint({0.5f, 0.5f});
    down->setPosition(bodyNode->getContentSize().width / 2, 0.41f * bodyNode->getContentSize().height);
    bodyNode->addChild(down, 2);
}

void LayerPassiveContents::buildTextPage(int shownPage) {
    const float H = windowHeight;
    struct Layout {
        float width, height, size, x;
    };
    const Layout layouts[5] = {{0.8f, 1.95f, 25, 0.035f}, {0.8f, 1.95f, 25, 0.035f}, {0.8f, 1.95f, 25, 0.035f},
                               {0.8f, 2.85f, 25, 0.04f},  {0.7f, 1.75f, 27, 0.04f}};
    const Layout& l = layouts[std::clamp(shownPage, 0, 4)];
    Label* text = Label::createWithTTF(pageText(shownPage), "fonts/ubuntu_r.ttf", H / l.size, Size(l.width * H, 0),
                                       TextHAlignment::LEFT, TextVAlignment::TOP);
    text->setTextColor(kPageText);
    text->setAnchorPoint({0, 0});
    // The page is as tall as its text (never taller than its area), so it scrolls no further than the text.
    const float height = std::min(l.height * H, text->getContentSize().height + 0.05f * H);
    text->setPosition(l.x * H, height - text->getContentSize().height);
    bodyNode->setContentSize(Size(1.1f * l.width * H, height));
    bodyNode->addChild(text, 1);
}
