/*
 * Runs the main menu scene on stepped frames and checks the settings window and the text pages it
 * leads to. Every test but the one for sign labels calls openMenu first, which stores a player
 * state, loads it, starts the scene and fills the layer pointers that the other helpers read. A
 * test then either taps buttons through the event dispatcher or calls showTheWindow directly.
 * After that it steps time, because windows move in over several frames, and compares positions,
 * labels and scroll bounds with what the layers report.
 */
#include "MenusFixture.h"

#include "menus/LayerMainMenuButtons.h"
#include "menus/LayerPassiveContents.h"
#include "menus/LayerSettings.h"
#include "tutorial/BasicMoveNodeTutorial.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"

namespace {

using platform::Director;
using platform::Vec2;

// The text of every label under a node, in tree order.
void collectTexts(platform::Node* node, std::vector<std::string>& out) {
    // The node is tested before its children, so a label comes ahead of those beneath it and
    // socialLabel can take the first entry. Texts are appended to out, which is not cleared here;
    // a subtree without labels adds nothing.
    if (auto* label = dynamic_cast<platform::Label*>(node)) out.push_back(label->getString());
    for (platform::Node* child : node->getChildren()) collectTexts(child, out);
}

class SettingsTest : public MenusTest {
protected:
    // The order matters: the keys are stored before loadLocalData reads them, and the data is
    // loaded before the scene is built from it. The helper returns void because ASSERT_NE can only
    // be used in a void function.
    void openMenu(bool social) {
        store()->setBoolForKey("KEY_GAME_IS_SOCIAL", social);
        store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
        GameManager::getInstance()->loadLocalData();
        GameManager::getInstance()->runScene(GameManager::kSceneMainMenu);
        runFrames(2);
        settings = findLayer<LayerSettings>();
        pages = findLayer<LayerPassiveContents>();
        menu = findLayer<LayerMainMenuButtons>();
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(menu, nullptr);
    }
    // Presses and releases at one world position with the same touch id, and runs a frame after
    // each so that the effect of the press is processed before the release arrives.
    void tapAt(const Vec2& p) {
        platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, p);
        runFrames(1);
        input->touchEnded(0, p);
        runFrames(1);
    }
    // A node's position is given in its parent's space, so the parent does the conversion to the
    // world space tapAt uses. The node must have a parent.
    static Vec2 centre(platform::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    // The signs a player can see: visible, and inside the list's scroll range.
    int reachableSigns() const {
        int n = 0;
        // The walk relies on the ids from kSocial to kDisconnect being consecutive, with a button
        // behind each of them.
        for (int id = LayerSettings::kSocial; id <= LayerSettings::kDisconnect; ++id) {
            GameButton* b = settings->getButton(id);
            // Adds the offset of the scrolled inner node to the button's own height, which gives
            // its place in the viewport. A button at 100 in an inner node shifted by -120 lands at
            // -20 and is not counted.
            const float y = b->getPositionY() + settings->getInnerListNode()->getPositionY();
            if (b->isVisible() && y > 0 && y < settings->getListNode()->getContentSize().height) ++n;
        }
        return n;
    }
    // Gives an empty string when the social sign holds no label, so a missing label shows up as a
    // failed comparison and not as a read past the end.
    std::string socialLabel() const {
        std::vector<std::string> texts;
        collectTexts(settings->getButton(LayerSettings::kSocial), texts);
        return texts.empty() ? "" : texts.front();
    }

    // These three stay null until openMenu has run, so the helpers above may only be called after
    // it.
    LayerSettings* settings = nullptr;
    LayerPassiveContents* pages = nullptr;
    LayerMainMenuButtons* menu = nullptr;
};

TEST_F(SettingsTest, NotConnectedShowsFiveSignsWithFacebookAndNoDisconnectSlot) {
    openMenu(false);
    settings->showTheWindow();
    runSeconds(1);
    EXPECT_TRUE(settings->isWindowShown());
    EXPECT_EQ(reachableSigns(), 5);
    EXPECT_EQ(socialLabel(), "Facebook");
    EXPECT_FALSE(settings->getButton(LayerSettings::kDisconnect)->isVisible());
    // The list ends at the lowest visible sign: its scroll range leaves out the empty slot.
    WindowContent* content = settings->getWindow()->getActiveContent();
    const float shown = settings->getListNode()->getContentSize().height;
    // Six slots exist but five signs are shown, so the viewport is exactly one pitch shorter than
    // the whole list. With a list of 600 and a pitch of 100 it would be 500.
    EXPECT_FLOAT_EQ(shown, settings->getListHeight() - settings->getSignPitch());
    EXPECT_LT(content->getLowerBound(), 0.f);
}

TEST_F(SettingsTest, ConnectedShowsSixSignsWithInvite) {
    openMenu(true);
    settings->showTheWindow();
    runSeconds(1);
    EXPECT_EQ(reachableSigns(), 6);
    EXPECT_EQ(socialLabel(), "Invite");
    // When all six slots are in use the inner node needs no shift, and the heights of the buttons
    // are already heights in the viewport.
    EXPECT_FLOAT_EQ(settings->getInnerListNode()->getPositionY(), 0.f);
}

TEST_F(SettingsTest, SignLabelsByKind) {
    // The index is the kind of text, not a button id: kinds 0 and 1 are the two texts of the one
    // social sign, so seven kinds serve six signs.
    const char* texts[] = {"Invite", "Facebook", "How To Play", "Privacy Policy", "Terms of Use", "Credits", "Disconnect"};
    for (int kind = 0; kind < 7; ++kind) {
        platform::Label* label = LayerSettings::generateText(kind);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), texts[kind]);
        EXPECT_EQ(label->getPosition(), Vec2(293, 104));
    }
    // Both neighbours of the valid range 0 to 6 give null, so a caller with a computed kind has to
    // check the result.
    EXPECT_EQ(LayerSettings::generateText(7), nullptr);
    EXPECT_EQ(LayerSettings::generateText(-1), nullptr);
}

TEST_F(SettingsTest, APageFromTheSettingsWaitsUntilTheSettingsHaveLeft) {
    openMenu(false);
    settings->showTheWindow();
    runSeconds(1.2);
    // The button's world position is read at the moment of the tap, so the window must have
    // finished moving in by then.
    tapAt(centre(settings->getButton(LayerSettings::kPrivacy)));
    // The settings count as closed and the page is already chosen right after the tap, although
    // the page itself has not begun to move.
    EXPECT_FALSE(settings->isWindowShown());
    EXPECT_EQ(pages->getPage(), LayerPassiveContents::kPrivacyPolicy);
    // The page drops in after 0.75 s: still above the screen at 0.5 s.
    runSeconds(0.5);
    const float above = pages->getWindow()->getPositionY();
    EXPECT_GE(above, screenHeight());
    // Together with the 0.5 s before, 1.7 s have passed since the tap. That leaves about 0.95 s
    // for the drop after its 0.75 s wait.
    runSeconds(1.2);
    EXPECT_NEAR(pages->getWindow()->getPositionY(), pages->getWindow()->getRestingY(), 1.f);
}

TEST_F(SettingsTest, HelpFromTheMenuOpensTheHowToPlayPageAtOnce) {
    openMenu(false);
    // The help button is reached through the toggle, and the second that follows lets the menu
    // finish its change before the next tap position is read.
    tapAt(centre(menu->getButton(LayerMainMenuButtons::kToggle)));
    runSeconds(1);
    tapAt(centre(menu->getButton(LayerMainMenuButtons::kHelp)));
    EXPECT_TRUE(pages->isWindowShown());
    EXPECT_EQ(pages->getPage(), LayerPassiveContents::kHowToPlay);
    // 0.3 s is well short of the 0.75 s a page from the settings waits, so this holds only if the
    // menu opens the page without that delay.
    runSeconds(0.3);
    EXPECT_LT(pages->getWindow()->getPositionY(), screenHeight());
}

TEST_F(SettingsTest, ReopeningOnAnotherPageReplacesTitleAndTextAndStartsAtTheTop) {
    openMenu(false);
    for (int page : {LayerPassiveContents::kCredits, LayerPassiveContents::kTermsOfUse, LayerPassiveContents::kHowToPlay,
                     LayerPassiveContents::kPrivacyPolicy}) {
        SCOPED_TRACE(page);
        // The pages are shown one after another without closing the window, so each round has to
        // clear what the round before left in the header and the body.
        pages->showTheWindow(page, 0);
        runSeconds(1);
        std::vector<std::string> title, body;
        collectTexts(pages->getHeaderNode(), title);
        collectTexts(pages->getBodyNode(), body);
        // Exactly one label is expected: a title left over from the page before would make it two.
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0], LayerPassiveContents::pageTitle(page));
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0], LayerPassiveContents::pageText(page));
        // The top of the text sits at the top of the viewport.
        WindowContent* content = pages->getWindow()->getActiveContent();
        EXPECT_FLOAT_EQ(content->getScrollNode()->getPositionY(), content->getLowerBound());
        // Scroll the page down a little before the next one replaces it.
        content->getScrollNode()->setPositionY(content->getUpperBound());
    }
}

TEST_F(SettingsTest, TextPagesAreShortPlainAndEndWhereTheirTextEnds) {
    openMenu(false);
    // The how-to-play page is left out because its body also holds the demonstrations, which would
    // break the count of one child below.
    for (int page : {LayerPassiveContents::kPrivacyPolicy, LayerPassiveContents::kTermsOfUse, LayerPassiveContents::kCredits}) {
        const std::string text = LayerPassiveContents::pageText(page);
        EXPECT_GT(text.size(), 200u);
        EXPECT_LT(text.size(), 1500u);
        pages->showTheWindow(page, 0);
        std::vector<platform::Node*> labels;
        // All children are collected whatever their type, so the size check also proves that the
        // body holds nothing besides its text. No frame runs in between: showTheWindow has to
        // build the body before it returns.
        for (platform::Node* child : pages->getBodyNode()->getChildren()) labels.push_back(child);
        ASSERT_EQ(labels.size(), 1u);
        const float textHeight = labels[0]->getContentSize().height;
        // Allows a margin of 6% of the window height beyond the text. For a window 1000 high, the
        // body may be at most 60 taller than its label.
        EXPECT_LE(pages->getBodyNode()->getContentSize().height, textHeight + 0.06f * pages->getWindow()->getWindowSize().height);
        EXPECT_GE(labels[0]->getPositionY(), 0.f);
    }
    EXPECT_NE(LayerPassiveContents::pageText(LayerPassiveContents::kPrivacyPolicy).find("this computer"), std::string::npos);
    const std::string credits = LayerPassiveContents::pageText(LayerPassiveContents::kCredits);
    for (const char* name : {"SDL2", "TinyXML-2", "SQLite", "libcurl", "Lato", "Dancing Script", "Lobster", "Open Sans"})
        EXPECT_NE(credits.find(name), std::string::npos) << name;
}

} // namespace

namespace {

// The how-to-play page plays two moves without a panel, a row and a column, each in its own gap of
// the text, centred across the page, and they keep playing.
TEST_F(SettingsTest, HowToPlayPlaysARowAndAColumnInTheGapsOfItsText) {
    openMenu(false);
    pages->showTheWindow(LayerPassiveContents::kHowToPlay, 0);
    platform::Node* body = pages->getBodyNode();
    platform::Label* text = nullptr;
    for (platform::Node* child : body->getChildren())
        if (auto* label = dynamic_cast<platform::Label*>(child)) text = label;
    ASSERT_NE(text, nullptr);
    const float top = text->getPositionY() + text->getContentSize().height;
    const float lineHeight = text->getLineHeight();
    const std::vector<std::string>& lines = text->getLines();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        BasicMoveNodeTutorial* demo = pages->getDemonstration(i);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(demo->getParent(), body);
        EXPECT_EQ(demo->getDirection(), i == 0 ? BasicMoveNodeTutorial::kHorizontal : BasicMoveNodeTutorial::kVertical);
        EXPECT_EQ(demo->getPanel(), nullptr);
        // The move is scaled to fill 80% of the page width whatever its own width is: a body 500
        // wide and a demonstration 400 wide give a scale of 1.
        EXPECT_FLOAT_EQ(demo->getScale(), 0.8f * body->getContentSize().width / demo->getWidth());
        EXPECT_FLOAT_EQ(demo->getPositionX(), body->getContentSize().width / 2);
        // Bubbles and finger, in the body, clear of every line of text.
        const platform::Rect box = demo->getShownBox();
        // The box is in the demonstration's own units, so it is scaled first and then shifted into
        // the body. A lower edge of -50 at scale 0.8 and position 200 ends up at 160.
        const float low = demo->getPositionY() + box.getMinY() * demo->getScale();
        const float high = demo->getPositionY() + box.getMaxY() * demo->getScale();
        int linesAbove = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Blank lines form the gaps and may be covered. They are skipped here but still count
            // in k, which keeps the heights of the later lines right.
            if (lines[k].empty()) continue;
            const float lineTop = top - float(k) * lineHeight, lineBottom = lineTop - lineHeight;
            // Line and box are apart when the line ends at or above the box's top, or starts at or
            // below its bottom; touching edges are allowed.
            EXPECT_TRUE(lineBottom >= high || lineTop <= low) << "line " << k << " \"" << lines[k] << "\"";
            linesAbove += lineBottom >= high;
        }
        EXPECT_EQ(linesAbove, i == 0 ? 2 : 4) << "the row under the first paragraph, the column under the second";
    }
    // A player who looks a while sees the three matching bubbles pop and come back.
    runSeconds(2.7);
    // Bubble 3 is missing after 2.7 s and present again after 3.7 s. Both demonstrations are
    // sampled at the same moments, so a change to the timing of one has to keep these two points
    // valid.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pages->getDemonstration(i)->getBubble(3), nullptr);
    runSeconds(1.0);
    for (int i = 0; i < 2; ++i) EXPECT_NE(pages->getDemonstration(i)->getBubble(3), nullptr);
    // Another page takes them away.
    pages->showTheWindow(LayerPassiveContents::kCredits, 0);
    EXPECT_EQ(pages->getDemonstration(0), nullptr);
}

} // namespace
