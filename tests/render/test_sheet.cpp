/*
 * Builds a small sprite sheet, a packed picture with its plist description, loads it through the
 * sprite frame cache and compares the drawn frames with the source pictures. The order matters:
 * writeSheet() must run before the cache loads the description, and that must happen before a
 * sprite is created by frame name. The pictures held by the fixture are both the material for the
 * sheet and the expected result. Load failures are followed through the list of missing names that
 * FileUtils keeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/nodes/Sprite.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

constexpr uint32_t kBlack = 0x000000FFu;

// A picture whose pixels all differ, so any wrong orientation shows.
Image distinct(int w, int h, int seed) {
    // Red encodes the column, green the row and blue the picture. Each value must fit its byte or
    // it spills into the next channel: x may go up to 7 (40 + 210 = 250), y up to 8 and seed up to
    // 4. Alpha is full so that blending leaves the values exact.
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint32_t(40 + x * 30) << 24 | uint32_t(40 + y * 25) << 16 | uint32_t(seed * 60) << 8 | 0xFF);
    return img;
}

// Four 4 × 6 blocks: top-left red, top-right green, bottom-left blue, bottom-right white.
Image blocks() {
    // The block is not square, so a mix-up of width and height shows as well as a wrong turn.
    Image img(8, 12, 0xFF0000FFu);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool right = x >= 4, bottom = y >= 6;
            img.setPixel(x, y, bottom ? (right ? 0xFFFFFFFFu : 0x0000FFFFu) : (right ? 0x00FF00FFu : 0xFF0000FFu));
        }
    return img;
}

// In the 24 × 24 sheet the stored blocks take x 0..6, y 0..4 (plain), x 8..20, y 0..8 (turned) and
// x 0..4, y 8..11 (trimmed), without overlap. The sizes are repeated in the copy loops and the
// plist text of writeSheet(), so a change here must be made there too.
struct SheetTest : RenderTest {
    Image plain = distinct(6, 4, 1);   // stored as is at (0, 0)
    Image turned = blocks();           // 8 wide, 12 high; stored turned clockwise (12 × 8) at (8, 0)
    Image trimmed = distinct(4, 3, 3); // the opaque 4 × 3 part of a 10 × 11 picture, at (0, 8)

    // Writes the sheet picture and its description under the given names.
    void writeSheet(const std::string& plistName, const std::string& pictureName, bool nameThePicture) {
        Image sheet(24, 24, 0x00000000);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) sheet.setPixel(x, y, plain.getPixel(x, y));
        // Turning clockwise moves the picture's (x, y) to (h - 1 - y, x) of the stored block.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x) sheet.setPixel(8 + (12 - 1 - y), 0 + x, turned.getPixel(x, y));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) sheet.setPixel(x, 8 + y, trimmed.getPixel(x, y));
        writePicture(pictureName, sheet);
        std::string meta = "<key>format</key><integer>2</integer>";
        // Without this key the description does not say which picture it belongs to, and the
        // loader must take the name from its caller or derive it.
        if (nameThePicture) {
            // Only the bare file name is written: "SpriteSheets/Objects.png" becomes
            // "Objects.png", to be looked up beside the description. A name without a slash is
            // kept whole.
            const auto slash = pictureName.find_last_of('/');
            meta += "<key>textureFileName</key><string>" +
                    (slash == std::string::npos ? pictureName : pictureName.substr(slash + 1)) + "</string>";
        }
        meta += "<key>size</key><string>{24,24}</string>";
        // The rectangle of turned.png gives the upright size {8,12} although the stored block is
        // 12 wide and 8 high; the rotated flag tells the reader to swap them. For trimmed.png the
        // offset is measured between centres, with y up.
        writeText(plistName,
                  R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>frames</key><dict>
<key>plain.png</key><dict><key>frame</key><string>{{0,0},{6,4}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{6,4}</string></dict>
<key>turned.png</key><dict><key>frame</key><string>{{8,0},{8,12}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><true/><key>sourceSize</key><string>{8,12}</string></dict>
<key>trimmed.png</key><dict><key>frame</key><string>{{0,8},{4,3}}</string><key>offset</key><string>{2,-1}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{10,11}</string></dict>
</dict><key>metadata</key><dict>)" + meta +
                      "</dict></dict></plist>\n");
    }

    // Checks the four blocks of the turned picture drawn with its bottom-left corner at (x0, y0).
    void expectBlocks(const Image& img, int x0, int y0) {
        // The blocks are 4 × 6 and y grows upwards, so the picture's top half lies at y0 + 6 to y0
        // + 11. The probes stay away from the borders between blocks.
        EXPECT_EQ(at(img, x0 + 2, y0 + 9), 0xFF0000FFu);
        EXPECT_EQ(at(img, x0 + 5, y0 + 9), 0x00FF00FFu);
        EXPECT_EQ(at(img, x0 + 2, y0 + 3), 0x0000FFFFu);
        EXPECT_EQ(at(img, x0 + 5, y0 + 3), 0xFFFFFFFFu);
        int lit = 0, inside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (at(img, x, y) != kBlack) {
                    ++lit;
                    inside += x >= x0 && x < x0 + 8 && y >= y0 && y < y0 + 12;
                }
        // 8 × 12 = 96. The total alone would also pass for a picture that was displaced or lying
        // on its side; the second count requires all lit pixels to be in the upright rectangle.
        EXPECT_EQ(lit, 96);
        EXPECT_EQ(inside, 96);
    }

    // Draws a frame with its bottom-left corner at (x0, y0) and compares the picture there.
    void expectDrawn(const std::string& frameName, const Image& picture, int x0, int y0, int dx, int dy) {
        scene->removeAllChildren();
        Sprite* s = Sprite::createWithSpriteFrameName(frameName);
        // A failed assertion returns from this helper only, and the calling test goes on.
        ASSERT_NE(s, nullptr) << frameName;
        s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        s->setPosition(float(x0), float(y0));
        scene->addChild(s);
        Image img = frame();
        // (dx, dy) is where the picture's bottom-left lies inside the sprite.
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                EXPECT_EQ(at(img, x0 + dx + x, y0 + dy + picture.getHeight() - 1 - y), picture.getPixel(x, y))
                    << frameName << " pixel " << x << "," << y;
        // The pixels just left, right and above must stay dark. For the trimmed frame they belong
        // to the transparent margin inside the sprite.
        EXPECT_EQ(at(img, x0 + dx - 1, y0 + dy), kBlack) << frameName;
        EXPECT_EQ(at(img, x0 + dx + picture.getWidth(), y0 + dy), kBlack) << frameName;
        EXPECT_EQ(at(img, x0 + dx, y0 + dy + picture.getHeight()), kBlack) << frameName;
    }
};

} // namespace

TEST_F(SheetTest, FramesDecodeToTheirPictures) {
    writeSheet("SpriteSheets/Objects.plist", "SpriteSheets/Objects.png", true);
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("SpriteSheets/Objects.plist"));
    cache->addSpriteFramesWithFile("SpriteSheets/Objects.plist");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("SpriteSheets/Objects.plist"));
    // The names come back sorted, not in the order of the description, where turned.png stands
    // before trimmed.png.
    EXPECT_EQ(cache->getFrameNames(), (std::vector<std::string>{"plain.png", "trimmed.png", "turned.png"}));

    SpriteFrame* t = cache->getSpriteFrameByName("turned.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isRotated());
    EXPECT_EQ(t->getOriginalSize(), Size(8, 12));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("turned.png")->getContentSize(), Size(8, 12));
    // The content size is that of the untrimmed source, 10 × 11, not of the 4 × 3 pixels stored.
    // Layout therefore does not change when a picture is trimmed.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("trimmed.png")->getContentSize(), Size(10, 11));

    expectDrawn("plain.png", plain, 20, 20, 0, 0);
    scene->removeAllChildren();
    Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(30, 40);
    scene->addChild(s);
    expectBlocks(frame(), 30, 40);
    // 4 × 3 inside 10 × 11, centre offset (2, -1): left edge 3 + 2, bottom edge 4 - 1.
    expectDrawn("trimmed.png", trimmed, 50, 50, 5, 3);
}

TEST_F(SheetTest, RotatedFrameTurnsWithTheSprite) {
    writeSheet("sheet.plist", "sheet.png", true);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(s, nullptr);
    // With the centre anchor the picture turns about (50, 50). A clockwise quarter turn takes an
    // offset (x, y) to (y, -x), so the middle of the red block goes from (-2, 3) to (3, 2), which
    // is the probe at (53, 52).
    s->setPosition(50, 50);
    s->setRotation(90);
    scene->addChild(s);
    Image img = frame();
    // Turned clockwise: the picture's top-left block ends up at the top right, and so on.
    EXPECT_EQ(at(img, 53, 52), 0xFF0000FFu);
    EXPECT_EQ(at(img, 53, 47), 0x00FF00FFu);
    EXPECT_EQ(at(img, 46, 52), 0x0000FFFFu);
    EXPECT_EQ(at(img, 46, 47), 0xFFFFFFFFu);
    // Flipped horizontally and unturned: red and green swap sides.
    s->setRotation(0);
    // The flip applies to the upright picture. Mirroring the stored block along its own x axis
    // would swap top and bottom instead.
    s->setFlippedX(true);
    img = frame();
    EXPECT_EQ(at(img, 48, 53), 0x00FF00FFu);
    EXPECT_EQ(at(img, 51, 53), 0xFF0000FFu);
    EXPECT_EQ(at(img, 48, 46), 0xFFFFFFFFu);
    EXPECT_EQ(at(img, 51, 46), 0x0000FFFFu);
}

TEST_F(SheetTest, PictureDefaultsToTheDescriptionsNameWithPng) {
    // With no picture named, "maps/Stage.plist" must lead to "maps/Stage.png" in the same
    // directory.
    writeSheet("maps/Stage.plist", "maps/Stage.png", false);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("maps/Stage.plist");
    expectDrawn("plain.png", plain, 10, 10, 0, 0);
}

TEST_F(SheetTest, ExplicitPictureAndFrameSwitching) {
    // The picture differs from the description in both directory and name, so only the second
    // argument of the load call can lead to it.
    writeSheet("a/sheet.plist", "b/other.png", false);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("a/sheet.plist", "b/other.png");
    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(6, 4));
    // Switching the frame also takes over the new frame's size, as the next check shows.
    s->setSpriteFrame("turned.png");
    EXPECT_EQ(s->getContentSize(), Size(8, 12));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("turned.png")));
    EXPECT_FALSE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("plain.png")));
    // All frames of a sheet share one texture, so they batch into one call.
    scene->addChild(s);
    for (const char* name : {"plain.png", "trimmed.png", "plain.png"}) {
        Sprite* t = Sprite::createWithSpriteFrameName(name);
        t->setPosition(40, 40);
        scene->addChild(t);
    }
    frame();
    // Four sprites and three different frames, one of them stored turned, still need no change of
    // texture.
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_TRUE(SpriteFrameCache::getInstance()->getFrameNames().empty());
    // Removing the frames also forgets that the file was loaded.
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("a/sheet.plist"));
}

TEST_F(SheetTest, MissingSheetOrSheetPictureIsReported) {
    auto* fu = FileUtils::getInstance();
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("SpriteSheets/Nope.plist");
    EXPECT_EQ(fu->getMissing(), std::vector<std::string>{"SpriteSheets/Nope.plist"});
    // The checks compare the whole list, so it is emptied between steps to leave only the newest
    // name.
    fu->clearMissing();
    // The picture goes to another directory, but the description holds just "pic.png", so the
    // lookup beside lonely.plist finds nothing.
    writeSheet("lonely.plist", "elsewhere/pic.png", true); // names pic.png next to the description
    cache->addSpriteFramesWithFile("lonely.plist");
    EXPECT_EQ(fu->getMissing(), std::vector<std::string>{"pic.png"});
    // A sheet without its picture counts as not loaded, and none of its frames is registered,
    // although the description itself could be read.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("lonely.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("plain.png"), nullptr);
    fu->clearMissing();
    Sprite* s = Sprite::create();
    // An unknown frame name on an existing sprite is reported in the same list as a missing file.
    s->setSpriteFrame("plain.png");
    EXPECT_EQ(fu->getMissing(), std::vector<std::string>{"plain.png"});
    fu->clearMissing();
}
