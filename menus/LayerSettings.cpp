/*
 * Builds the list of signs once in init and rearranges it for the connection state at each
 * showing. The signs sit in an inner node inside the list node: shifting the inner node and
 * changing the list node's height together hide or reveal the lowest sign. A released sign calls
 * the main menu, opens an information page or opens the disconnect window, through pointers that
 * may be null.
 */
#include "menus/LayerSettings.h"

#include "app/GameManager.h"
#include "menus/LayerDisconnect.h"
#include "menus/LayerMainMenuButtons.h"
#include "menus/MainMenuWindows.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

using namespace platform;

namespace {

// Tag of a sign's label among its picture's children.
constexpr int kSignLabelTag = 325;

} // namespace

// The layer is autoreleased only after init worked; a failed one is deleted here and null comes
// back.
LayerSettings* LayerSettings::create(LayerMainMenuButtons* menu, LayerPassiveContents* pages) {
    auto* layer = new LayerSettings();
    if (layer->init(menu, pages)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Label* LayerSettings::generateText(int kind) {
    struct Sign {
        const char* text;
        float size;
    };
    // A kind is the index into this table, so the order must match the kinds used by init and
    // labelSocialButton.
    static const Sign signs[] = {{"Invite", 100},       {"Facebook", 100}, {"How To Play", 80}, {"Privacy Policy", 55},
                                 {"Terms of Use", 60}, {"Credits", 100},  {"Disconnect", 100}};
    if (kind < 0 || kind >= int(sizeof signs / sizeof signs[0])) return nullptr;
    Label* label = Label::createWithTTF(signs[kind].text, "fonts/chancery.ttf", signs[kind].size);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->enableOutline(Color4B(255, 255, 255, 255), 3);
    label->enableShadow(Color4B(0, 0, 0, 180), Size(6, -6), 4);
    label->setAnchorPoint({0.5f, 0.5f});
    // The middle of a board of 586 x 208: 586 / 2 = 293 and 208 / 2 = 104.
    label->setPosition(293, 104);
    return label;
}

bool LayerSettings::init(LayerMainMenuButtons* menu, LayerPassiveContents* pages) {
    if (!Layer::init()) return false;
    mainMenu = menu;
    informationPages = pages;
    const Size vs = screen();
    // A screen of 540 x 960 gives 432 x 648, under the limit of 864. On 960 x 540 the height of
    // 1152 passes the limit of 486, so the window becomes 324 x 486 and keeps its proportions.
    float W = 0.8f * vs.width, H = 1.5f * W;
    if (H > 0.9f * vs.height) {
        H = 0.9f * vs.height;
        W = H / 1.5f;
    }
    if (!initWindow("window/box_corner_top_left.png", Size(340, 340), Size(vs.width / 8, vs.width / 8), Size(W, H),
                    (vs.height - H) * 0.8f))
        return false;
    addCloseButton(kClose);

    // The header: the title with a dimple strip hanging under it.
    Node* header = Node::create();
    header->setContentSize(Size(484, 205));
    Label* title = Label::createWithTTF("Settings ", "fonts/Playball.ttf", 120);
    title->setTextColor(Color4B(255, 255, 255, 255));
    title->enableOutline(Color4B(255, 255, 255, 255), 3);
    title->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 0);
    title->setPosition(242, 102.5f);
    header->addChild(title, 1);
    if (Sprite* dimple = Sprite::create("window/dimple.png")) {
        dimple->setOpacity(127);
        dimple->setAnchorPoint({0.5f, 1});
        dimple->setPosition(242, 0);
        dimple->setScale(484 / dimple->getContentSize().width, 1);
        header->addChild(dimple, 0);
    }

    // The signs hang one under the other; the lowest is Disconnect.
    listNode = Node::create();
    innerListNode = Node::create();
    listNode->addChild(innerListNode);
    // Both arrays run from the lowest sign up and must stay in step: entry i holds a sign's id and
    // its label kind.
    const int ids[] = {kDisconnect, kCredits, kTerms, kPrivacy, kHowToPlay, kSocial};
    const int kinds[] = {6, 5, 4, 3, 2, 1};
    float w = 586, h = 208;
    for (int i = 0; i < 6; ++i) {
        GameButton* sign = GameButton::create("buttons/btn_empty_bordered.png", ids[i], false);
        if (!sign) return false;
        w = sign->getContentSize().width;
        h = sign->getContentSize().height;
        sign->setScalePersistent(0.9f);
        sign->setTag(ids[i]);
        // With h = 208 the pitch is 234, so the centres lie at 104, 338, 572 and on up to 1274.
        sign->setPosition(w / 2, h / 2 + 1.125f * h * float(i));
        if (Label* label = generateText(kinds[i])) sign->getSprite()->addChild(label, 10, kSignLabelTag);
        innerListNode->addChild(sign, 1);
        if (ids[i] == kSocial) socialButton = sign;
        if (ids[i] == kDisconnect) disconnectButton = sign;
    }
    const float R = h / 2, P = 1.125f * h;
    signPitch = P;
    // Half a sign below the lowest centre, five pitches, and half a sign above the top one: 208 +
    // 5 * 234 = 1378 for h = 208.
    listHeight = 2 * R + 5 * P;
    for (int i = 0; i < 10; ++i) {
        for (int s = -1; s <= 1; s += 2) {
            Sprite* rope = Sprite::create("window/rope.png");
            if (!rope) continue;
            rope->setScale(P / rope->getContentSize().height);
            rope->setAnchorPoint({0.5f, 1});
            // Each piece is one pitch long and hangs from the height R + P * i, so piece 0 starts
            // behind the lowest sign and pieces 6 to 9 carry the ropes on above the top one. The
            // two ropes run at 0.2 and 0.8 of the width.
            rope->setPosition(w * (0.5f + 0.3f * float(s)), R + P * float(i));
            innerListNode->addChild(rope, -1);
        }
    }
    listNode->setContentSize(Size(w, listHeight));
    addContent(header, listNode);

    for (int id : {kSocial, kHowToPlay, kPrivacy, kTerms, kCredits, kDisconnect}) getButtonGroup().addButton(getButton(id));
    finishButtons();
    return true;
}

// The ropes share this node, so the cast filters them out. The close button is not on it, so
// kClose gives null.
GameButton* LayerSettings::getButton(int id) const {
    if (!innerListNode) return nullptr;
    for (Node* child : innerListNode->getChildren())
        if (auto* b = dynamic_cast<GameButton*>(child); b && b->getClickableID() == id) return b;
    return nullptr;
}

void LayerSettings::labelSocialButton(int kind) {
    socialButton->getSprite()->removeChildByTag(kSignLabelTag);
    if (Label* label = generateText(kind)) socialButton->getSprite()->addChild(label, 10, kSignLabelTag);
}

void LayerSettings::showTheWindow() {
    if (GameManager::getInstance()->getIsGameSocial()) {
        listNode->setContentSize(Size(listNode->getContentSize().width, listHeight));
        innerListNode->setPositionY(0);
        labelSocialButton(0);
        disconnectButton->setVisible(true);
    } else {
        // Without a connection the Disconnect slot falls out of the scroll range.
        listNode->setContentSize(Size(listNode->getContentSize().width, listHeight - signPitch));
        // Credits moves to where Disconnect stood: with h = 208 its centre goes from 338 to 104
        // while the list shrinks from 1378 to 1144.
        innerListNode->setPositionY(-signPitch);
        labelSocialButton(1);
        disconnectButton->setVisible(false);
    }
    showWindow(0, 1);
}

// The literals 1 to 4 are values of LayerPassiveContents::Page and must change with it. kClose has
// no case of its own and does nothing more here.
void LayerSettings::onButtonReleased(int id) {
    switch (id) {
    case kSocial:
        if (mainMenu) mainMenu->onFacebookClicked();
        break;
    case kHowToPlay: openInformationPage(informationPages, 1, kPageDelay); break;
    case kPrivacy: openInformationPage(informationPages, 2, kPageDelay); break;
    case kTerms: openInformationPage(informationPages, 3, kPageDelay); break;
    case kCredits: openInformationPage(informationPages, 4, kPageDelay); break;
    case kDisconnect:
        if (disconnectWindow) disconnectWindow->showTheWindow();
        break;
    default: break;
    }
}
