// Large labels draw whole in the software renderer, however they are turned.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

namespace {

// A software renderer of a square frame big enough for a full-width label at any angle.
struct LargeLabelTest : ::testing::Test {
    static constexpr int kSide = 1400;
    std::unique_ptr<SdlRenderer> renderer;
    Scene* scene = nullptr;
    Size oldVisible;

    void SetUp() override {
        Director* d = Director::getInstance();
        d->purge();
        oldVisible = d->getVisibleSize();
        d->setVisibleSize(Size(kSide, kSide));
        d->setClearColor(Color4B(0, 0, 0, 255));
        renderer = SdlRenderer::createSoftware(kSide, kSide);
        ASSERT_TRUE(renderer);
        d->setRenderer(renderer.get());
        scene = Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override {
        Director* d = Director::getInstance();
        d->purge();
        TextureCache::getInstance()->removeAllTextures();
        d->setRenderer(nullptr);
        renderer.reset();
        d->setVisibleSize(oldVisible);
    }
    // Draws the scene and reads the frame back.
    Image frame() {
        Director::getInstance()->drawScene();
        Image img;
        EXPECT_TRUE(renderer->readPixels(img));
        return img;
    }
};

// Sum of the red channel over a block of the frame (columns [x0, x1) of every row).
double redInk(const Image& img, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = x0; x < x1; ++x) sum += double(img.getPixel(x, y) >> 24);
    return sum;
}

// Sum of the alpha channel over columns [x0, x1) of a label's own picture.
double alphaInk(const Image& img, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = x0; x < x1; ++x) sum += double(img.getPixel(x, y) & 0xFF);
    return sum;
}

} // namespace

// Regression: a label 1270 points wide and 508 or 762 high drew with the right part of its text
// missing along a diagonal line (the software triangle filler overflowed on large textured
// triangles), while 254 high drew whole.
TEST_F(LargeLabelTest, LargeLabelDrawsItsRightPartAlongTheDiagonal) {
    std::string text;
    for (int i = 0; i < 240; ++i) text += "Fizzlemoor ";
    struct Case {
        float width, height, rotation;
    };
    const Case cases[] = {{1270, 254, 0}, {1270, 508, 0}, {1270, 762, 0}, {1270, 762, 90}, {1270, 508, 30}};
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Label* label = Label::createWithSystemFont(text, "Arial", 40, Size(c.width, c.height));
        ASSERT_NE(label, nullptr);
        label->setTextColor(Color4B(255, 255, 255, 255));
        label->setPosition(kSide / 2.f, kSide / 2.f);
        label->setRotation(c.rotation);
        scene->addChild(label);
        Image picture;
        ASSERT_TRUE(label->renderToImage(picture));
        const int pw = picture.getWidth();
        const double pictureInk = alphaInk(picture, 0, pw);
        ASSERT_GT(pictureInk, 0);

        const Image img = frame();
        const std::string what = std::to_string(int(c.width)) + " x " + std::to_string(int(c.height)) + " turned " +
                                 std::to_string(int(c.rotation));
        // The text on screen carries as much ink as the label's picture (drawn one point per pixel).
        EXPECT_NEAR(redInk(img, 0, kSide) / pictureInk, 1.0, 0.03) << what;
        if (c.rotation == 0) {
            // And its right quarter, where the cut ran, as much as the picture's right quarter.
            const int left = int(std::lround(kSide / 2.f - c.width / 2.f));
            const double rightPicture = alphaInk(picture, pw * 3 / 4, pw);
            const double rightFrame = redInk(img, left + pw * 3 / 4, left + pw);
            EXPECT_NEAR(rightFrame / rightPicture, 1.0, 0.03) << what;
        }
    }
}
