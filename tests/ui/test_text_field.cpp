// The one-line text entry: what it takes, what it shows and where it can be touched.
#include "UiFixture.h"
#include "ui/TextField.h"

namespace {

// The field is centred at (270, 480), so its 300 x 40 box spans x 120 to 420 and y 460 to 500. The
// touch test relies on these numbers.
struct TextFieldTest : UiTest {
    TextField* make(bool secret, std::size_t maxBytes) {
        TextField* f = TextField::create("Name", platform::Size(300, 40), secret, maxBytes);
        EXPECT_NE(f, nullptr);
        scene->addChild(f);
        f->setPosition(270, 480);
        return f;
    }
};

// Each case goes through insertText on an empty field and then setText on the filled one. Both
// must clean alike, and setText must replace the old text rather than add to it.
TEST_F(TextFieldTest, TypedTextIsCleanedAndBounded) {
    struct Case {
        std::string typed;
        std::size_t maxBytes;
        std::string kept;
    };
    // The limit counts bytes: "ab" and one e acute take 4, and a second would make 6, over 5, so
    // it is left out whole. The literal is split after \x7f because d is a hex digit and would
    // join the escape; the explicit length 3 keeps the zero byte in the string.
    const std::vector<Case> table = {
        {"alice", 40, "alice"},
        {"a\tb\nc\x7f" "d", 40, "abcd"},          // control characters dropped
        {"abcdefgh", 5, "abcde"},                 // stops at the limit
        {"ab\xC3\xA9\xC3\xA9", 5, "ab\xC3\xA9"},  // never half a character
        {std::string("x\0y", 3), 40, "xy"},
    };
    for (const Case& c : table) {
        TextField* f = make(false, c.maxBytes);
        f->insertText(c.typed);
        EXPECT_EQ(f->getText(), c.kept) << c.typed;
        f->setText(c.typed);
        EXPECT_EQ(f->getText(), c.kept) << c.typed;
    }
}

// The euro sign takes three bytes and e acute two, yet each goes with one call. The fourth call
// meets an empty field and must change nothing.
TEST_F(TextFieldTest, BackspaceRemovesWholeCharacters) {
    TextField* f = make(false, 40);
    f->insertText("n\xC3\xA9\xE2\x82\xAC");  // n, e acute, euro sign
    f->deleteBackward();
    EXPECT_EQ(f->getText(), "n\xC3\xA9");
    f->deleteBackward();
    EXPECT_EQ(f->getText(), "n");
    f->deleteBackward();
    f->deleteBackward();
    EXPECT_EQ(f->getText(), "");
}

// Stars follow characters, not bytes: the five bytes typed give four stars, while getText keeps
// the real text. The long text is 123 bytes, within the limit of 256, so what is missing from the
// shown text was cut for width, from the front.
TEST_F(TextFieldTest, ASecretFieldShowsOneStarPerCharacterAndTheTailThatFits) {
    TextField* secret = make(true, 256);
    secret->insertText("p\xC3\xA4ss");
    EXPECT_EQ(secret->getText(), "p\xC3\xA4ss");
    EXPECT_EQ(secret->getShownText(), "****");
    TextField* plain = make(false, 256);
    const std::string long_(120, 'w');
    plain->insertText(long_ + "END");
    const std::string shown = plain->getShownText();
    EXPECT_LT(shown.size(), long_.size());
    EXPECT_TRUE(shown.ends_with("END")) << shown;
}

TEST_F(TextFieldTest, OnlyTheBoxTakesTouches) {
    TextField* f = make(false, 40);
    EXPECT_TRUE(f->containsWorldPoint({270, 480}));
    EXPECT_TRUE(f->containsWorldPoint({125, 465}));
    EXPECT_FALSE(f->containsWorldPoint({115, 480}));
    EXPECT_FALSE(f->containsWorldPoint({270, 505}));  // the caption above is not the box
    f->setFocused(true);
    EXPECT_TRUE(f->isFocused());
}

} // namespace
