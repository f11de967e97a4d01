#include "RenderFixture.h"

#include "platform/nodes/Sprite.h"

using namespace platform;
using rendertest::RenderTest;

// Regression: tiles laid edge to edge at fractional positions left one-pixel seams of background
// between them in headless screenshots.
TEST_F(RenderTest, TilesLaidEdgeToEdgeAtFractionalPositionsLeaveNoSeam) {
    Texture* white = TextureCache::getInstance()->addImage(Image(8, 8, 0xFFFFFFFFu), "white8");
    ASSERT_NE(white, nullptr);
    // Tile widths that are not whole pixels, as the board's are (screen width / 8.5).
    for (float tile : {10.3f, 11.7f, 63.53f / 6.f}) {
        scene->removeAllChildren();
        for (int i = 0; i < 8; ++i) {
            Sprite* s = Sprite::createWithTexture(white);
            s->setAnchorPoint(Vec2(0, 0));
            s->setScale(tile / 8.f);
            s->setPosition(2.37f + float(i) * tile, 40.2f);
            scene->addChild(s);
        }
        Image img = frame();
        const int last = int(2.37f + 8 * tile) - 1;
        for (int x = 4; x < last; ++x)
            EXPECT_EQ(at(img, x, 45), 0xFFFFFFFFu) << "seam at x " << x << " with tiles " << tile << " wide";
    }
}
