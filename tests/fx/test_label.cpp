/*
 * Checks how Label measures, wraps, decorates, aligns and renders text, and which font file it
 * settles on. Layout is tested through content size, line count and glyph bounds, which need no
 * drawing; the picture itself is tested by rendering into an Image and counting pixels by colour
 * or alpha. Expected values are mostly relative, one label against a plain one of the same text,
 * so they don't depend on exact font metrics. The FxTest base supplies the scene, the counting
 * renderer and the record of missing assets that the font tests read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FxFixture.h"
#include "platform/core/Image.h"
#include "platform/nodes/Label.h"

using namespace platform;

namespace {

// A real font file outside the game's assets, so a label made with it should leave the missing
// list empty.
const char* kLato = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

struct LabelTest : FxTest {};

// Pixels with at least this much alpha.
int countOpaque(const Image& img, uint8_t minAlpha = 128) {
    int n = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if ((img.getPixel(x, y) & 0xFF) >= minAlpha) ++n;
    return n;
}

// Pixels close to an opaque colour given as 0xRRGGBB.
int countColour(const Image& img, uint32_t rgb, int tolerance = 40, uint8_t minAlpha = 200) {
    int n = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x) {
            const uint32_t p = img.getPixel(x, y);
            // Alpha is the low byte. Nearly transparent pixels are skipped first, since their
            // colour says nothing about what is seen.
            if ((p & 0xFF) < minAlpha) continue;
            // The channels become int before subtracting; as unsigned values a darker pixel would
            // wrap round to a huge difference. The pixel has an alpha byte at the bottom and rgb
            // has none, hence the different shifts.
            const int dr = int(p >> 24) - int(rgb >> 16), dg = int((p >> 16) & 0xFF) - int((rgb >> 8) & 0xFF),
                      db = int((p >> 8) & 0xFF) - int(rgb & 0xFF);
            if (std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance) ++n;
        }
    return n;
}

// Leftmost column holding a visible pixel (-1 when none).
int firstInkColumn(const Image& img) {
    // Columns form the outer loop, so the first hit is the leftmost one. The threshold of 64
    // passes over faint smoothed edges.
    for (int x = 0; x < img.getWidth(); ++x)
        for (int y = 0; y < img.getHeight(); ++y)
            if ((img.getPixel(x, y) & 0xFF) > 64) return x;
    return -1;
}

} // namespace

TEST_F(LabelTest, ContentSizeGrowsWithTheText) {
    const std::vector<std::string> texts = {"I", "Hi", "Hello", "Hello there", "Hello there, Fizzlemoor"};
    float lastWidth = 0, height = 0;
    for (const std::string& t : texts) {
        Label* l = Label::createWithTTF(t, kLato, 24);
        ASSERT_NE(l, nullptr);
        EXPECT_GT(l->getContentSize().width, lastWidth) << t;
        // Zero means not measured yet: the first text sets the height and the others must match
        // it, even though "Hello there, Fizzlemoor" has taller and deeper letters than "I".
        if (height == 0) height = l->getContentSize().height;
        EXPECT_EQ(l->getContentSize().height, height) << t;
        EXPECT_EQ(l->getStringNumLines(), 1) << t;
        lastWidth = l->getContentSize().width;
    }
    EXPECT_GE(height, 24);
    EXPECT_LE(height, 40);
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(LabelTest, SetStringAndFontSizeRelayOutWithoutARenderer) {
    // Without a renderer no texture can be made, so the sizes below must come from layout alone.
    Director::getInstance()->setRenderer(nullptr);
    Label* l = Label::createWithSystemFont("ab", "Arial", 20);
    const Size small = l->getContentSize();
    l->setString("abababab");
    EXPECT_EQ(l->getString(), "abababab");
    // Four times the letters should be about four times as wide; a factor of 3 leaves room for
    // rounding. The 1.7 for doubled font size below works the same way.
    EXPECT_GT(l->getContentSize().width, small.width * 3);
    l->setFontSize(40);
    EXPECT_GT(l->getContentSize().height, small.height * 1.7f);
    EXPECT_EQ(l->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    l->setString("");
    // Empty text has no lines at all, not one empty line, and its size is zero.
    EXPECT_EQ(l->getStringNumLines(), 0);
    EXPECT_EQ(l->getContentSize(), Size::ZERO);
}

TEST_F(LabelTest, WrapsAtTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog while the bubbles keep popping";
    Label* one = Label::createWithTTF(text, kLato, 20);
    const float lineH = one->getContentSize().height;
    // Higher than any real line count here, so the first width passes. The widths then grow, and a
    // wider label may never need more lines than the one before.
    int lastLines = 1000;
    for (float width : {90.f, 150.f, 250.f, 400.f}) {
        Label* l = Label::createWithTTF(text, kLato, 20);
        l->setWidth(width);
        EXPECT_GT(l->getStringNumLines(), 1) << width;
        EXPECT_LE(l->getStringNumLines(), lastLines) << width;
        lastLines = l->getStringNumLines();
        // A wrapped label reports the width it was given, not that of its longest line.
        EXPECT_EQ(l->getContentSize().width, width);
        EXPECT_GT(l->getContentSize().height, lineH * 1.5f) << width;
        std::string joined;
        // Measures each line again as a label of its own, to prove that it fits the width by
        // itself.
        for (const std::string& line : l->getLines()) {
            Label* probe = Label::createWithTTF(line, kLato, 20);
            EXPECT_LE(probe->getContentSize().width, width) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        // Joining the lines with single spaces must give back the text, so a break takes up
        // exactly one space and loses no word.
        EXPECT_EQ(joined, text) << width;
    }
    // The same wrapping through a fixed box.
    Label* boxed = Label::createWithTTF(text, kLato, 20, Size(150, 200));
    EXPECT_GT(boxed->getStringNumLines(), 1);
    // A fixed box keeps its size whatever the text needs.
    EXPECT_EQ(boxed->getContentSize(), Size(150, 200));
}

TEST_F(LabelTest, NewlinesBreakLinesAndLongWordsBreakBetweenCharacters) {
    Label* l = Label::createWithSystemFont("one\ntwo\n\nfour", "Arial", 18);
    // The blank line between the two newlines counts, so the text has four lines and the third is
    // empty.
    EXPECT_EQ(l->getStringNumLines(), 4);
    EXPECT_EQ(l->getLines()[2], "");

    // Accented names never split inside a character.
    Label* name = Label::createWithSystemFont("ÉléonoreÅsaZoë", "Arial", 18);
    // Far too narrow for the name, which has no spaces, so the only way to fit it is to break
    // between characters.
    name->setWidth(30);
    ASSERT_GT(name->getStringNumLines(), 2);
    std::string joined;
    for (const std::string& line : name->getLines()) {
        ASSERT_FALSE(line.empty());
        // A line never starts with a continuation byte.
        EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80) << line;
        joined += line;
    }
    // Joined without a separator this time: a break inside a word must neither drop a character
    // nor add a hyphen.
    EXPECT_EQ(joined, "ÉléonoreÅsaZoë");
}

TEST_F(LabelTest, OutlineAddsItsThicknessAndItsColour) {
    Label* plain = Label::createWithTTF("Bubbles", kLato, 32);
    plain->setTextColor(Color4B(255, 255, 255, 255));
    for (int thickness : {1, 2, 4}) {
        Label* l = Label::createWithTTF("Bubbles", kLato, 32);
        l->enableOutline(Color4B(255, 0, 0, 255), thickness);
        EXPECT_TRUE(l->isOutlineEnabled());
        // The outline lies on both sides, so a thickness of 4 adds 8 to the width and 8 to the
        // height.
        EXPECT_EQ(l->getContentSize().width, plain->getContentSize().width + 2 * thickness) << thickness;
        EXPECT_EQ(l->getContentSize().height, plain->getContentSize().height + 2 * thickness) << thickness;
        Image img;
        ASSERT_TRUE(l->renderToImage(img));
        EXPECT_GT(countColour(img, 0xFF0000), 20) << thickness;
        EXPECT_GT(countColour(img, 0xFFFFFF), 20) << thickness;
        // Turning the effect off has to give back the plain size, so the outline leaves nothing
        // behind in the layout.
        l->disableEffect();
        EXPECT_EQ(l->getContentSize(), plain->getContentSize());
    }
    Image plainImg;
    ASSERT_TRUE(plain->renderToImage(plainImg));
    // The control: without an outline there is no red, so the red counted above came from the
    // outline.
    EXPECT_EQ(countColour(plainImg, 0xFF0000), 0);
}

TEST_F(LabelTest, ShadowEnlargesThePictureOnItsSide) {
    Label* plain = Label::createWithTTF("Shadow", kLato, 30);
    Image base;
    Vec2 baseOrigin;
    // The origin is where the picture's lower left corner lies relative to the label's box. With
    // no shadow the two coincide.
    ASSERT_TRUE(plain->renderToImage(base, &baseOrigin));
    EXPECT_EQ(baseOrigin, Vec2::ZERO);
    EXPECT_EQ(base.getWidth(), int(std::ceil(plain->getContentSize().width)));

    // A shadow offset and blur, how many pixels wider and taller the picture becomes, and where
    // its corner moves.
    struct Case {
        Size offset;
        int blur;
        int extraW, extraH;
        Vec2 origin;
    };
    // In the third case blur 3 spreads the shadow to every side: it reaches from 2 - 3 = -1 to 2 +
    // 3 = 5 past the right edge, 6 extra columns. Downwards it reaches -2 - 3 = -5 and upwards 1,
    // 6 extra rows, so the corner is at (-1, -5).
    const Case cases[] = {
        {Size(2, -2), 0, 2, 2, Vec2(0, -2)},
        {Size(-3, 4), 0, 3, 4, Vec2(-3, 0)},
        {Size(2, -2), 3, 6, 6, Vec2(-1, -5)},
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithTTF("Shadow", kLato, 30);
        l->enableShadow(Color4B(0, 0, 0, 255), c.offset, c.blur);
        // A shadow changes only the picture; the size used for layout stays the same.
        EXPECT_EQ(l->getContentSize(), plain->getContentSize());
        Image img;
        Vec2 origin;
        ASSERT_TRUE(l->renderToImage(img, &origin));
        EXPECT_EQ(img.getWidth(), base.getWidth() + c.extraW) << c.offset.width << " " << c.blur;
        EXPECT_EQ(img.getHeight(), base.getHeight() + c.extraH) << c.offset.width << " " << c.blur;
        EXPECT_EQ(origin, c.origin) << c.offset.width << " " << c.blur;
        // Black shadow pixels appear besides the white text (faint ones when blurred).
        EXPECT_GT(countColour(img, 0x000000, 10, c.blur ? 40 : 200), 20);
        EXPECT_GT(countOpaque(img), countOpaque(base));
    }
}

TEST_F(LabelTest, TextColourIsBakedAndTheNodeColourTints) {
    Label* l = Label::createWithTTF("Colour", kLato, 30);
    l->setTextColor(Color4B(0, 200, 0, 255));
    Image img;
    ASSERT_TRUE(l->renderToImage(img));
    // 0x00C800 is the text colour (0, 200, 0). No white may remain, so the colour is in the pixels
    // themselves and not applied later as a tint.
    EXPECT_GT(countColour(img, 0x00C800, 10), 20);
    EXPECT_EQ(countColour(img, 0xFFFFFF, 10), 0);

    // Records the colour of the first vertex and the texture, then passes the call on so the base
    // renderer still does its own work.
    struct Capture : NullRenderer {
        Color4B color;
        Texture* tex = nullptr;
        int calls = 0;
        void drawTriangles(Texture* t, const Vertex* v, int n, const int* i, int ni, BlendMode b) override {
            color = v[0].color;
            tex = t;
            ++calls;
            NullRenderer::drawTriangles(t, v, n, i, ni, b);
        }
    } cap;
    l->setColor(Color3B(255, 128, 0));
    l->setOpacity(100);
    // The parent colour is opaque white, which leaves the label's own tint and opacity unchanged.
    l->visit(cap, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    EXPECT_EQ(cap.calls, 1);
    // Node colour and opacity arrive as the vertex colour. The green text colour does not appear
    // here, as it is already in the texture.
    EXPECT_EQ(cap.color, Color4B(255, 128, 0, 100));
    ASSERT_NE(cap.tex, nullptr);
    EXPECT_EQ(cap.tex->getPixelsWide(), img.getWidth());
}

TEST_F(LabelTest, RendersOnlyAfterChanges) {
    Label* l = Label::createWithTTF("Lazy", kLato, 20);
    scene->addChild(l);
    // Adding the label to the scene must not render it; that waits until it is first drawn.
    EXPECT_EQ(l->getRenderCount(), 0);
    // Five drawn frames share one rendering, so the texture is kept between frames.
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(1.f / 60, true);
    EXPECT_EQ(l->getRenderCount(), 1);
    // Each entry changes something visible compared with the state left by the one before, so each
    // should cost exactly one new rendering.
    const std::vector<std::function<void()>> changes = {
        [&] { l->setString("Lazier"); },
        [&] { l->setTextColor(Color4B(10, 20, 30, 255)); },
        [&] { l->enableOutline(Color4B(0, 0, 0, 255), 2); },
        [&] { l->enableShadow(); },
        [&] { l->setAlignment(TextHAlignment::RIGHT); },
        [&] { l->setDimensions(200, 60); },
    };
    int expected = 1;
    for (const auto& change : changes) {
        change();
        // Three frames after each change: the first renders the text again and the other two must
        // reuse the result.
        for (int i = 0; i < 3; ++i) Director::getInstance()->mainLoop(1.f / 60, true);
        EXPECT_EQ(l->getRenderCount(), ++expected);
    }
    // Setting the same text again is not a change.
    l->setString("Lazier");
    Director::getInstance()->mainLoop(1.f / 60, true);
    EXPECT_EQ(l->getRenderCount(), expected);
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheBox) {
    int columns[3];
    const TextHAlignment aligns[3] = {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT};
    for (int i = 0; i < 3; ++i) {
        Label* l = Label::createWithTTF("abc", kLato, 20, Size(300, 100), aligns[i], TextVAlignment::CENTER);
        EXPECT_EQ(l->getHorizontalAlignment(), aligns[i]);
        Image img;
        ASSERT_TRUE(l->renderToImage(img));
        EXPECT_EQ(img.getWidth(), 300);
        columns[i] = firstInkColumn(img);
    }
    // The text is narrower than 50 points in a box 300 wide. Left aligned it starts near 0,
    // centred it starts somewhat before the middle at 150, and right aligned it starts beyond 250.
    EXPECT_LT(columns[0], 10);
    EXPECT_GT(columns[1], 100);
    EXPECT_LT(columns[1], 150);
    EXPECT_GT(columns[2], 250);

    // Vertical: the first inked row moves down from top to bottom alignment.
    int rows[3];
    const TextVAlignment vAligns[3] = {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM};
    for (int i = 0; i < 3; ++i) {
        Label* l = Label::createWithTTF("abc", kLato, 20, Size(100, 200), TextHAlignment::LEFT, vAligns[i]);
        Image img;
        ASSERT_TRUE(l->renderToImage(img));
        // -1 means nothing found yet. It also keeps the outer loop going, which stops once a row
        // is stored.
        rows[i] = -1;
        for (int y = 0; y < img.getHeight() && rows[i] < 0; ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if ((img.getPixel(x, y) & 0xFF) > 64) {
                    rows[i] = y;
                    break;
                }
    }
    // Rows count from the top of a picture 200 high, so centred text starts a little above row 100
    // and bottom text in the last 30 rows.
    EXPECT_LT(rows[0], 20);
    EXPECT_GT(rows[1], 80);
    EXPECT_LT(rows[1], 110);
    EXPECT_GT(rows[2], 170);
}

TEST_F(LabelTest, MissingFontIsReportedAndTheSystemFontIsUsed) {
    Label* l = Label::createWithTTF("Zoë wins", "fonts/NoSuchFont.ttf", 24);
    ASSERT_NE(l, nullptr);
    // The missing file must be recorded even though a fallback makes the label usable.
    EXPECT_TRUE(reported("fonts/NoSuchFont.ttf"));
    EXPECT_NE(l->getFontPath().find("DejaVuSans.ttf"), std::string::npos) << l->getFontPath();
    EXPECT_GT(l->getContentSize().width, 50);
    Image img;
    ASSERT_TRUE(l->renderToImage(img));
    EXPECT_GT(countOpaque(img), 50);
}

TEST_F(LabelTest, SystemFontPicksTheBoldFaceByName) {
    Label* regular = Label::createWithSystemFont("Bubble Bonanza", "Arial", 24);
    Label* bold = Label::createWithSystemFont("Bubble Bonanza", "Arial-BoldMT", 24);
    EXPECT_NE(regular->getFontPath().find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(bold->getFontPath().find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_GT(bold->getContentSize().width, regular->getContentSize().width);
    // Names such as Arial stand for a system face and are not asset files, so replacing them must
    // not count as a missing asset.
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(LabelTest, SystemFontGivenAsAFontFileUsesTheFile) {
    struct Case {
        std::string name;
        std::string expectedPathPart;
        bool missing;
    };
    // A name ending in .ttf, in either letter case, is taken as a file: used if it exists,
    // otherwise reported and replaced. The replacement still follows the name, so "-Bold" gets the
    // bold face. A plain name such as Helvetica is replaced without a report.
    const Case cases[] = {
        {kLato, "Lato-Regular.ttf", false},
        {"fonts/NoSuchSystem.ttf", "DejaVuSans.ttf", true},
        {"fonts/NoSuchSystem-Bold.TTF", "DejaVuSans-Bold.ttf", true},
        {"Helvetica", "DejaVuSans.ttf", false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a report can only come from the label made next.
        FileUtils::getInstance()->clearMissing();
        Label* l = Label::createWithSystemFont("Free", c.name, 30, Size::ZERO, TextHAlignment::CENTER);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_NE(l->getFontPath().find(c.expectedPathPart), std::string::npos) << c.name << " " << l->getFontPath();
        EXPECT_EQ(reported(c.name), c.missing) << c.name;
        EXPECT_GT(l->getContentSize().width, 20) << c.name;
    }
    FileUtils::getInstance()->clearMissing();
}

TEST_F(LabelTest, SystemFontCanBeSwitchedAndCharactersAreCounted) {
    Label* l = Label::createWithSystemFont("Zoë Ångström", "Arial", 24);
    // Characters are counted, not bytes: ë, Å and ö take two bytes each in UTF-8, so the 12
    // characters occupy 15 bytes.
    EXPECT_EQ(l->getStringLength(), 12);
    const float regularWidth = l->getContentSize().width;
    l->setSystemFontName("Arial-Bold");
    EXPECT_NE(l->getFontPath().find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_GT(l->getContentSize().width, regularWidth);
    l->setSystemFontSize(48);
    EXPECT_EQ(l->getSystemFontSize(), 48);
    // Twice the size in the wider bold face should at least double the width; 1.8 leaves room for
    // rounding.
    EXPECT_GT(l->getContentSize().width, regularWidth * 1.8f);
    l->setString("");
    EXPECT_EQ(l->getStringLength(), 0);
}

TEST_F(LabelTest, GlyphBoundsFollowTheDrawnGlyphsNotTheLineBox) {
    Label* o = Label::createWithTTF("o", kLato, 40);
    Label* g = Label::createWithTTF("g", kLato, 40);
    Label* T = Label::createWithTTF("T", kLato, 40);
    // Copies taken before the text of o changes below, so ob still describes a single letter then.
    const Rect ob = o->getGlyphBounds(), gb = g->getGlyphBounds(), tb = T->getGlyphBounds();
    // Every box lies inside the line box and is smaller than it.
    for (const Rect& b : {ob, gb, tb}) {
        // Y runs upwards from the bottom of the line box, so a smaller minimum means the letter
        // reaches lower.
        EXPECT_GT(b.size.width, 5);
        EXPECT_GE(b.getMinY(), 0);
        EXPECT_LE(b.getMaxY(), o->getContentSize().height);
        EXPECT_LT(b.size.height, o->getContentSize().height);
    }
    // Lowercase letters sit on one baseline; a descender reaches below it and a capital above the x-height.
    EXPECT_NEAR(ob.getMinY(), tb.getMinY(), 1.5f);
    EXPECT_LT(gb.getMinY(), ob.getMinY() - 5);
    EXPECT_GT(tb.getMaxY(), ob.getMaxY() + 5);

    // An outline grows the box by its thickness on every side.
    Label* outlined = Label::createWithTTF("o", kLato, 40);
    outlined->enableOutline(Color4B(0, 0, 0, 255), 3);
    const Rect bb = outlined->getGlyphBounds();
    // 3 on each side makes 6 in all. The tolerance of 2 allows for rounding to whole pixels.
    EXPECT_NEAR(bb.size.width, ob.size.width + 6, 2.f);
    EXPECT_NEAR(bb.size.height, ob.size.height + 6, 2.f);
    // A new text measures anew; empty text has no glyphs.
    o->setString("oooo");
    // Four letters against one: more than three times the width, whatever the gaps between them,
    // which also shows that the old measurement was not kept.
    EXPECT_GT(o->getGlyphBounds().size.width, 3 * ob.size.width);
    o->setString("");
    EXPECT_EQ(o->getGlyphBounds().size.width, 0);
}
