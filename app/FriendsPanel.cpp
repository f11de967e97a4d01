// The per-level leaderboard of the main user and the friends, shown by the play, win and lose windows.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"

namespace {

// Height of one leaderboard row and of the strip at the foot that holds the invite or connect button.
constexpr float kRowHeight = 110;
constexpr float kButtonStrip = 150;
// Height of the players' pictures and of the panel's buttons, in the panel's points.
constexpr float kPictureHeight = 77.4f;
constexpr float kButtonHeight = 90;
// Narrowest panel.
constexpr float kMinWidth = 550;
// Longest first name shown whole (a longer one is cut and ends in "...").
constexpr int kLongestName = 13;
const char* const kFont = "fonts/Playball.ttf";
const platform::Color4B kTextColor(80, 0, 0, 255);

// The first n characters of a UTF-8 text (never splitting a character).
std::string firstCharacters(const std::string& text, int n) {
    std::size_t i = 0;
    for (int count = 0; count < n && i < text.size(); ++count) {
        const unsigned char c = (unsigned char)text[i];
        i += c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : c < 0xFC ? 5 : 6;
    }
    return text.substr(0, std::min(i, text.size()));
}

// A player's name as the leaderboard shows it.
std::string shownName(const std::string& firstName) {
    if (GameManager::countUTFcharacters(firstName) <= kLongestName) return firstName;
    return firstCharacters(firstName, kLongestName) + "...";
}

// Moves a button into the panel (it keeps its group and its timers).
void adoptButton(platform::Node* panel, GameButton* button) {
    if (!button) return;
    button->retain();
    if (button->getParent()) button->removeFromParentAndCleanup(false);
    panel->addChild(button, 10);
    button->release();
}

} // namespace

platform::Node* GameManager::getFriendsInfoForLevel(int level, GameButton* invite, GameButton* connect) {
    using namespace platform;
    std::vector<Player*> players = getSocialFriends();
    if (mainUser) players.push_back(mainUser.get());
    auto scoreOf = [level](const Player* p) { return p->getScoreForLevel(level); };

    // Ranks by score; on a tie the player earlier in the list comes first.
    std::vector<const Player*> ranked;
    std::vector<bool> taken(players.size(), false);
    for (std::size_t r = 0; r < players.size(); ++r) {
        int best = -1;
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (taken[i]) continue;
            if (best < 0 || scoreOf(players[i]) > scoreOf(players[std::size_t(best)])) best = int(i);
        }
        taken[std::size_t(best)] = true;
        ranked.push_back(players[std::size_t(best)]);
    }
    const int k = int(std::count_if(players.begin(), players.end(), [&](const Player* p) { return scoreOf(p) > 0; }));

    Node* panel = Node::create();
    std::vector<Node*> rows;
    std::vector<Label*> scoreLabels;
    float width = kMinWidth;
    for (int rank = 1; rank <= k; ++rank) {
        const Player* p = ranked[std::size_t(rank - 1)];
        Node* row = Node::create();
        // The rows stand above the button strip, rank 1 at the top.
        row->setPosition(0, kButtonStrip + float(k - rank) * kRowHeight);
        if (Sprite* picture = SocialManager::getInstance()->createSpriteForID(p->getID())) {
            const float h = picture->getContentSize().height;
            if (h > 0) picture->setScale(kPictureHeight / h);
            picture->setAnchorPoint({0, 0});
            picture->setPosition(80, 12);
            row->addChild(picture, 1);
            if (Sprite* frame = Sprite::create("social/frame.png")) {
                const float fh = frame->getContentSize().height;
                if (fh > 0) frame->setScale(1.25f * kPictureHeight / fh);
                frame->setPosition(80 + picture->getBoundingBox().size.width / 2, 12 + kPictureHeight / 2);
                row->addChild(frame, 2);
            }
        }
        Label* name = Label::createWithTTF("  " + std::to_string(rank) + "." + std::string(11, ' ') +
                                               shownName(p->getPlayerName(0)),
                                           kFont, 40);
        name->setTextColor(kTextColor);
        name->setAnchorPoint({0, 0});
        name->setPosition(20, 12);
        row->addChild(name, 3);
        Label* score = Label::createWithTTF(std::to_string(scoreOf(p)), kFont, 40);
        score->setTextColor(kTextColor);
        score->enableOutline(kTextColor, 1);
        score->setAnchorPoint({1, 0});
        row->addChild(score, 3);
        width = std::max(width, name->getContentSize().width + 20 + 50 + score->getContentSize().width + 20);
        panel->addChild(row, 1);
        rows.push_back(row);
        scoreLabels.push_back(score);
    }
    for (Label* score : scoreLabels) score->setPosition(width - 20, 12);
    panel->setContentSize(Size(width, kButtonStrip + kRowHeight * float(rows.size())));

    // The connect button while the game is not social, the invite button once it is.
    const float buttonY = k > 0 ? 75 : 150;
    for (GameButton* button : {invite, connect}) {
        if (!button) continue;
        adoptButton(panel, button);
        const float h = button->getContentSize().height;
        if (h > 0) button->setScalePersistent(kButtonHeight / h);
        button->setPosition(width / 2, buttonY);
        const bool shown = (button == invite) == isGameSocial;
        button->setVisible(shown);
        button->setActive(shown);
    }
    return panel;
}
