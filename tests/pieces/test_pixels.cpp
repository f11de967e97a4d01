// Every piece kind drawn by the software renderer: something shows at its cell and nothing after it left.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "PiecesFixture.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Image.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"

using namespace platform;

namespace {

struct PixelsTest : PiecesTest {
    std::unique_ptr<SdlRenderer> software;

    void SetUp() override {
        PiecesTest::SetUp();
        software = SdlRenderer::createSoftware(int(kScreenW), int(kScreenH));
        ASSERT_TRUE(software);
        Director::getInstance()->setClearColor(Color4B(0, 0, 0, 255));
        Director::getInstance()->setRenderer(software.get());
        // Textures belong to a renderer: load the sheet again for this one.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    }
    void TearDown() override {
        PiecesTest::TearDown();
        software.reset();
    }
    Image frame() {
        Director::getInstance()->mainLoop(kFrame, true);
        Image img;
        EXPECT_TRUE(software->readPixels(img));
        return img;
    }
    // Pixels that are not the black background in a small square around a point (y up).
    static int litAround(const Image& img, const Vec2& p, int half = 4) {
        int lit = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx) {
                const int x = int(p.x) + dx, y = img.getHeight() - 1 - (int(p.y) + dy);
                if (x < 0 || y < 0 || x >= img.getWidth() || y >= img.getHeight()) continue;
                if ((img.getPixel(x, y) & 0xFFFFFF00u) != 0) ++lit;
            }
        return lit;
    }
};

TEST_F(PixelsTest, EveryPieceKindShowsInItsCell) {
    std::vector<std::pair<Node*, Vec2>> placed;
    auto put = [&](Node* n, int row, int column, int z) {
        ASSERT_NE(n, nullptr);
        n->setPosition(cell(row, column));
        pieces->addChild(n, z);
        placed.emplace_back(n, cell(row, column));
    };
    for (int color = 1; color <= 4; ++color) {
        BubbleObject* b = BubbleObject::create(color, color == 2 ? 3 : 1);
        b->setBubbleType(1);
        put(b, 2, color, 10);
    }
    for (int type = 2; type <= 6; ++type) {
        BubbleObject* b = BubbleObject::create(type % 4 + 1, 1);
        b->setBubbleType(1);
        put(b, 3, type - 1, 10);
        b->UpgradeBubble(type);
    }
    for (int level = 1; level <= 2; ++level) {
        BubbleObject* b = BubbleObject::create(level, 1);
        b->setBubbleType(1);
        put(b, 4, level, 10);
        b->LockBubble(0, level);
    }
    put(PearlObject::create(), 4, 3, 11);
    put(TimeBombObject::create(5), 4, 4, 10);
    TimeBombObject* armed = TimeBombObject::create(0);
    put(armed, 4, 5, 10);
    armed->ActivateTimeBomb();
    put(ColorTile::create(1, 3), 5, 1, 12);
    put(ColorTile::create(4, 2), 5, 2, 12);
    advance(1.f);
    const Image img = frame();
    if (const char* out = std::getenv("FIZZ_PIECES_PICTURE")) img.savePng(out);
    for (const auto& [node, at] : placed) EXPECT_GT(litAround(img, at), 40) << "nothing drawn at " << at.x << "," << at.y;
    // Cells without a piece stay dark.
    EXPECT_EQ(litAround(img, cell(7, 7)), 0);
    EXPECT_EQ(litAround(img, cell(8, 1)), 0);
}

// Mean difference per colour channel between two frames in the square around a point (y up).
int meanDifference(const Image& before, const Image& after, const Vec2& p, int half = 6) {
    long total = 0, count = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const int x = int(p.x) + dx, y = before.getHeight() - 1 - (int(p.y) + dy);
            const uint32_t pa = before.getPixel(x, y), pb = after.getPixel(x, y);
            for (int shift = 8; shift <= 24; shift += 8) {
                total += std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF));
                ++count;
            }
        }
    return int(total / count);
}

TEST_F(PixelsTest, AShiningBubbleStillShowsItsCreature) {
    std::vector<BubbleObject*> bubbles;
    for (int color = 1; color <= 4; ++color) {
        BubbleObject* b = BubbleObject::create(color, 1);
        b->setPosition(cell(3, color + 1));
        pieces->addChild(b, 10);
        bubbles.push_back(b);
    }
    advance(0.1f);
    const Image before = frame();
    for (BubbleObject* b : bubbles) b->ShineBubble(true);
    advance(1.f);
    const Image after = frame();
    // The halo lies around the rim: the middle of the bubble looks as it did before the shine.
    for (int color = 1; color <= 4; ++color) {
        const Vec2 at = cell(3, color + 1);
        EXPECT_LT(meanDifference(before, after, at), 20) << "colour " << color;
        // The halo itself shows around the bubble.
        EXPECT_GT(meanDifference(before, after, at + Vec2(0.5f * tile(), 0), 3), 20) << "colour " << color;
    }
}

TEST_F(PixelsTest, APoppedBubbleLeavesItsCellEmpty) {
    BubbleObject* b = BubbleObject::create(3, 1);
    b->setBubbleType(1);
    b->setPosition(cell(6, 6));
    pieces->addChild(b, 10);
    EXPECT_GT(litAround(frame(), cell(6, 6)), 40);
    const float d = b->RemoveBubble(0);
    advance(d + 2 * kFrame);
    // The creature may still be flying, but not through its old cell this late.
    advance(0.2f);
    EXPECT_EQ(litAround(frame(), cell(6, 6)), 0);
}

} // namespace
