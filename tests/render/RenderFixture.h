#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

namespace rendertest {

// A software renderer of W × H pixels showing a W × H point scene, with a temporary assets folder.
class RenderTest : public ::testing::Test {
public:
    static constexpr int W = 100, H = 100;
    // The pixel covering the world cell [x, x+1) × [y, y+1) (origin bottom-left, y up).
    static uint32_t at(const platform::Image& img, int x, int y) { return img.getPixel(x, img.getHeight() - 1 - y); }

protected:

    void SetUp() override {
        auto* d = platform::Director::getInstance();
        d->purge();
        oldVisible_ = d->getVisibleSize();
        d->setVisibleSize(platform::Size(W, H));
        d->setClearColor(platform::Color4B(0, 0, 0, 255));
        renderer = platform::SdlRenderer::createSoftware(W, H);
        ASSERT_TRUE(renderer);
        d->setRenderer(renderer.get());

        char tmpl[] = "/tmp/fizz_render_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        auto* fu = platform::FileUtils::getInstance();
        oldAssets_ = fu->getAssetsPath();
        oldStrict_ = fu->isStrict();
        fu->setAssetsPath(dir);
        fu->setStrict(true);
        fu->clearMissing();

        scene = platform::Scene::create();
        d->runWithScene(scene);
    }

    void TearDown() override {
        auto* d = platform::Director::getInstance();
        auto* fu = platform::FileUtils::getInstance();
        EXPECT_TRUE(fu->getMissing().empty()) << "unexpected missing asset: " << fu->getMissing().front();
        d->purge();
        platform::SpriteFrameCache::getInstance()->removeSpriteFrames();
        platform::TextureCache::getInstance()->removeAllTextures();
        d->setRenderer(nullptr);
        renderer.reset();
        d->setVisibleSize(oldVisible_);
        fu->clearMissing();
        fu->setStrict(oldStrict_);
        fu->setAssetsPath(oldAssets_);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes a picture into the temporary assets folder (creating sub-folders).
    void writePicture(const std::string& name, const platform::Image& img) {
        std::filesystem::path p = std::filesystem::path(dir) / name;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(img.savePng(p.string())) << name;
    }
    // Writes a text file into the temporary assets folder.
    void writeText(const std::string& name, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir) / name;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(platform::FileUtils::getInstance()->writeString(p.string(), text)) << name;
    }
    // Draws the running scene and reads the frame back.
    platform::Image frame() {
        platform::Director::getInstance()->drawScene();
        platform::Image img;
        EXPECT_TRUE(renderer->readPixels(img));
        return img;
    }
    std::unique_ptr<platform::SdlRenderer> renderer;
    platform::Scene* scene = nullptr;
    std::string dir;

private:
    platform::Size oldVisible_;
    std::string oldAssets_;
    bool oldStrict_ = false;
};

// Channel of a 0xRRGGBBAA pixel: 0 red, 1 green, 2 blue, 3 alpha.
inline int channel(uint32_t px, int c) { return int((px >> (24 - 8 * c)) & 0xFF); }

} // namespace rendertest
