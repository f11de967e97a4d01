#include "menus/NoticeWindow.h"

#include "platform/core/Node.h"
#include "platform/nodes/Label.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"

bool NoticeWindow::initNotice(float widthOfScreen, float heightOfWidth, float heightOfScreen,
                              const std::string& message, float fontOfHeight, float okY) {
    using namespace platform;
    const Size sc = screen();
    const float m = sc.width / 32;
    const float W = widthOfScreen * sc.width;
    const float H = heightOfWidth > 0 ? heightOfWidth * W : heightOfScreen * sc.height;
    if (!initWindow("window/box_corner_top_left_3d_khaki.png", Size(130, 130), Size(m, m), Size(W, H), (sc.height - H) / 2))
        return false;
    addCloseButton();

    GameButton* ok = addButton("buttons/btn_ok.png", 2, Vec2(0, okY * H));
    if (!ok) return false;
    ok->AddTextToGameButton("OK ", 80, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    ok->setTextOutline(Color4B(0, 0, 0, 255), 5);
    ok->fitHeight(0.15f * sc.width);

    Label* text = Label::createWithTTF(message, "fonts/ubuntu_r.ttf", H * fontOfHeight, Size(W - 3.5f * m, 0),
                                       TextHAlignment::CENTER, TextVAlignment::TOP);
    // A long message gets a smaller font until it ends above the OK button.
    const float top = H - 1.75f * m;
    const float room = top - (okY * H + 0.5f * ok->getBoundingBox().size.height * ok->getScalePersistent() + 0.02f * H);
    for (float size = H * fontOfHeight; text->getContentSize().height > room && size > 8; size -= 1) text->setFontSize(size);
    text->setTextColor(Color4B(80, 0, 0, 255));
    text->setAnchorPoint({0.5f, 1});
    text->setPosition(0, top);
    getWindow()->addChild(text, GameWindow::kOwnerZ);

    // Nothing scrolls: an empty header and an empty scroll node.
    Node* header = Node::create();
    header->setContentSize(Size(10, 10));
    Node* scroll = Node::create();
    scroll->setContentSize(Size(10, 1));
    addContent(header, scroll);
    finishButtons();
    return true;
}

void NoticeWindow::showTheWindow(float delay) { showWindow(delay, 1); }
