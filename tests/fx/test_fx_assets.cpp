// The game's own particle descriptions and fonts, as the asset pipeline generates them, load with
// every file they need and work.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FxFixture.h"
#include "platform/core/Image.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"

using namespace platform;

namespace {

// Names of the manifest entries of one kind ("particle", "font").
std::vector<std::string> manifestEntries(const std::string& kind) {
    // If the manifest can't be opened the loop reads nothing and the list stays empty, which the
    // minimum sizes asserted in the tests catch.
    std::ifstream in(std::string(FIZZ_SOURCE_DIR) + "/assets/manifest.txt");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // The space belongs to the prefix, so "font" does not match a line starting with "fonts".
        // For "font fonts/A.ttf" the name is "fonts/A.ttf".
        if (line.rfind(kind + " ", 0) == 0) names.push_back(line.substr(kind.size() + 1));
    }
    return names;
}

// Points the shared FileUtils at the generated assets for one test and puts the old path back
// afterwards, since the singleton outlives the test.
struct FxAssetTest : FxTest {
    std::string oldAssets;
    void SetUp() override {
        FxTest::SetUp();
        oldAssets = FileUtils::getInstance()->getAssetsPath();
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    }
    void TearDown() override {
        FileUtils::getInstance()->setAssetsPath(oldAssets);
        FxTest::TearDown();
    }
};

} // namespace

TEST_F(FxAssetTest, EveryParticleDescriptionLoadsWithItsTextureAndEmits) {
    const std::vector<std::string> names = manifestEntries("particle");
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        ParticleSystem* ps = ParticleSystem::create(name);
        ASSERT_NE(ps, nullptr) << name;
        ASSERT_NE(ps->getTexture(), nullptr) << name;
        // The texture is the picture beside the description, not the built-in dot.
        const std::string folder = name.substr(0, name.find_last_of('/') + 1);
        // rfind with position 0 is a prefix test. For "particles/pop.plist" the texture path has
        // to start with "particles/"; a name without a slash gives an empty folder, which any path
        // matches.
        EXPECT_EQ(ps->getTexture()->getPath().rfind(folder, 0), 0u) << name << " " << ps->getTexture()->getPath();
        EXPECT_GT(ps->getTotalParticles(), 0) << name;
        EXPECT_GT(ps->getLife(), 0) << name;
        scene->addChild(ps);
        // Thirty frames at the default step, time for the emitter to release its first particles.
        advance(0.5f);
        EXPECT_GT(ps->getParticleCount(), 0) << name;
        // Takes the emitter out so the next one runs in the scene alone.
        ps->removeFromParent();
    }
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(FxAssetTest, EveryGameFontRendersText) {
    const std::vector<std::string> names = manifestEntries("font");
    ASSERT_GE(names.size(), 3u);
    for (const std::string& name : names) {
        Label* l = Label::createWithTTF("Zoë 123", name, 30);
        ASSERT_NE(l, nullptr) << name;
        // A fallback font would also render text, so the path is compared to show that the named
        // file itself was used.
        EXPECT_EQ(l->getFontPath(), FileUtils::getInstance()->fullPathForFilename(name)) << name;
        EXPECT_GT(l->getContentSize().width, 30) << name;
        Image img;
        EXPECT_TRUE(l->renderToImage(img)) << name;
    }
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}
