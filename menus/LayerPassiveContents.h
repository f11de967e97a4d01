#pragma once

#include <array>
#include <string>

#include "ui/WindowLayer.h"

namespace platform {
class Label;
class Node;
} // namespace platform

class BasicMoveNodeTutorial;

// One window that shows one of four information pages: how to play, the privacy policy, the
// terms of use and the credits. Each showing rebuilds the title and the text for its page and
// starts at the top.
class LayerPassiveContents : public WindowLayer {
public:
    // The pages.
    enum Page { kHowToPlay = 1, kPrivacyPolicy = 2, kTermsOfUse = 3, kCredits = 4 };
    // Seconds a page waits by default before it drops in.
    static constexpr float kDefaultDelay = 0.75f;

    static LayerPassiveContents* create();
    bool init() override;

    // Rebuilds the window for a page (1 to 4) and drops it in after delay seconds.
    void showTheWindow(int page, float delay);
    void showTheWindow(int page) { showTheWindow(page, kDefaultDelay); }

    // The page shown last (0 before the first showing).
    int getPage() const { return page; }
    // The title and the body of the page.
    platform::Node* getHeaderNode() const { return headerNode; }
    platform::Node* getBodyNode() const { return bodyNode; }
    // The moves playing on the how-to-play page, along a row (0) and up a column (1); null on the other pages.
    BasicMoveNodeTutorial* getDemonstration(int index) const { return demonstrations[size_t(index)]; }
    // The title of a page ("" for no page).
    static std::string pageTitle(int page);
    // The text of a page ("" for no page).
    static std::string pageText(int page);

protected:
    void onButtonReleased(int id) override {}

private:
    // The body of the how-to-play page: its text and two moves that play themselves.
    void buildHowToPlay();
    // The y in the body of the middle of the text's empty lines of the gap 0 or 1 (fallback when the
    // text has no such gap), where the page's demonstrations run.
    static float gapMiddle(const platform::Label* text, int gap, float fallback);
    // The body of a page of plain text.
    void buildTextPage(int page);

    platform::Node* headerNode = nullptr;
    platform::Node* bodyNode = nullptr;
    float margin = 0;
    float windowWidth = 0;
    float windowHeight = 0;
    float restingY = 0;
    int page = 0;
    std::array<BasicMoveNodeTutorial*, 2> demonstrations = {nullptr, nullptr};
};
