/*
 * Checks the JSON description of a node tree, both as returned by dumpNodeTree and as written to
 * disk. The fixture sets up a renderer without output, a fixed 540 x 960 view, the test assets and
 * a sprite sheet, then runs an empty scene. Tests give nodes distinct tags, dump the scene and
 * look the objects up by tag to compare type, picture, text, opacity and screen box. Boxes are
 * given by their bottom left corner and size, after all parent transforms.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/NodeDump.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

using namespace platform;
using json = nlohmann::ordered_json;

namespace {

struct NodeDumpTest : ::testing::Test {
    NullRenderer renderer;
    Scene* scene = nullptr;
    void SetUp() override {
        Director::getInstance()->purge();
        // The renderer is in place before any sprite or texture is created, and the assets path
        // before the sheet, whose name is relative to it.
        Director::getInstance()->setRenderer(&renderer);
        Director::getInstance()->setVisibleSize(Size(540, 960));
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // Nodes go first, then the frames and textures they use. The Director lets go of the
        // renderer last, because it is a member of this fixture and dies with it.
        Director::getInstance()->purge();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        Director::getInstance()->setRenderer(nullptr);
    }
    // The first object of the tree, depth first, with the tag.
    static const json* findTag(const json& node, int tag) {
        // Expects "tag" and "children" on each object, since reading a missing key of a const json
        // object is undefined. The result points into the given tree, so that tree must stay alive
        // while it is used.
        if (node["tag"] == tag) return &node;
        for (const json& c : node["children"])
            if (const json* f = findTag(c, tag)) return f;
        return nullptr;
    }
};

TEST_F(NodeDumpTest, VisibleNodesWithTypePictureTextAndScreenBox) {
    Sprite* file = Sprite::create("window/tint_filter.png"); // 16 x 16
    file->setScale(2, 3);
    file->setPosition(100, 200);
    scene->addChild(file, 5, 11);
    Sprite* frame = Sprite::createWithSpriteFrameName("b1.png");
    ASSERT_NE(frame, nullptr);
    frame->setAnchorPoint({0, 0});
    frame->setPosition(10, 20);
    file->addChild(frame, -2, 12); // inside a scaled parent: its box is scaled too
    Label* label = Label::createWithTTF("Keep Going!", "fonts/Playball.ttf", 30);
    label->setOpacity(128);
    scene->addChild(label, 1, 13);

    const json tree = dumpNodeTree(scene);
    EXPECT_EQ(tree["type"], "Scene");
    const json* s = findTag(tree, 11);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)["type"], "Sprite");
    EXPECT_EQ((*s)["picture"], "window/tint_filter.png");
    EXPECT_EQ((*s)["z"], 5);
    // The sprite measures 16 x 16, scaled by 2 and 3 to 32 x 48. Centred on (100, 200), its corner
    // lies at (84, 176).
    EXPECT_DOUBLE_EQ((*s)["x"].get<double>(), 100 - 16);
    EXPECT_DOUBLE_EQ((*s)["y"].get<double>(), 200 - 24);
    EXPECT_DOUBLE_EQ((*s)["w"].get<double>(), 32);
    EXPECT_DOUBLE_EQ((*s)["h"].get<double>(), 48);
    EXPECT_EQ((*s)["opacity"], 255);
    // The key is missing altogether, not empty, for a node without text.
    EXPECT_FALSE(s->contains("text"));
    const json* f = findTag(tree, 12);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ((*f)["picture"], "b1.png");
    EXPECT_EQ((*f)["z"], -2);
    const Size fs = frame->getContentSize();
    // The parent's left edge is at 84 and its scale doubles the child's x of 10, giving 104. The
    // child's anchor at (0, 0) adds no shift.
    EXPECT_NEAR((*f)["x"].get<double>(), 84 + 10 * 2, 0.01);
    EXPECT_NEAR((*f)["w"].get<double>(), fs.width * 2, 0.01);
    EXPECT_NEAR((*f)["h"].get<double>(), fs.height * 3, 0.01);
    const json* l = findTag(tree, 13);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ((*l)["type"], "Label");
    EXPECT_EQ((*l)["text"], "Keep Going!");
    EXPECT_EQ((*l)["opacity"], 128);
    EXPECT_FALSE(l->contains("picture"));
    // Children come in drawing order: the label (z 1) before the sprite (z 5).
    ASSERT_EQ(tree["children"].size(), 2u);
    // Drawing order goes by z, so the label comes first although it was added last.
    EXPECT_EQ(tree["children"][0]["tag"], 13);
    EXPECT_EQ(tree["children"][1]["tag"], 11);
}

TEST_F(NodeDumpTest, InvisibleSubtreesAreLeftOutAndClippedOrOffscreenNodesStay) {
    Node* hidden = Node::create();
    hidden->setVisible(false);
    // The sprite itself is visible; it must vanish from the dump because its parent is hidden.
    hidden->addChild(Sprite::create("window/tint_filter.png"), 0, 21);
    scene->addChild(hidden, 0, 20);
    auto* stencil = DrawNode::create();
    stencil->drawSolidRect({0, 0}, {50, 50}, Color4F(1, 1, 1, 1));
    auto* clip = ClippingNode::create(stencil);
    scene->addChild(clip, 0, 30);
    Sprite* clipped = Sprite::create("window/tint_filter.png");
    // Far outside the 50 x 50 stencil, so nothing of it would be drawn, yet it has to stay in the
    // dump.
    clipped->setPosition(300, 300);
    clip->addChild(clipped, 0, 31);
    Sprite* offscreen = Sprite::create("window/tint_filter.png");
    // Outside the view on both axes.
    offscreen->setPosition(-500, 2000);
    scene->addChild(offscreen, 0, 40);
    // The parent's opacity reaches the child only where it cascades.
    Node* faded = Node::create();
    faded->setOpacity(100);
    faded->setCascadeOpacityEnabled(true);
    faded->addChild(Sprite::create("window/tint_filter.png"), 0, 51);
    scene->addChild(faded, 0, 50);

    const json tree = dumpNodeTree(scene);
    EXPECT_EQ(findTag(tree, 20), nullptr);
    EXPECT_EQ(findTag(tree, 21), nullptr);
    const json* c = findTag(tree, 31);
    ASSERT_NE(c, nullptr);
    // The centre less half of the 16 units: 300 - 8 = 292. In the same way the offscreen sprite
    // has y at 2000 - 8 = 1992.
    EXPECT_DOUBLE_EQ((*c)["x"].get<double>(), 292);
    const json* o = findTag(tree, 40);
    ASSERT_NE(o, nullptr);
    EXPECT_DOUBLE_EQ((*o)["y"].get<double>(), 1992);
    // The sprite's own full opacity times the parent's 100 gives 255 * 100 / 255 = 100.
    EXPECT_EQ((*findTag(tree, 51))["opacity"], 100);
    EXPECT_EQ(findTag(tree, 30)->at("type"), "ClippingNode");
}

TEST_F(NodeDumpTest, RunningSceneIsWrittenAsJson) {
    scene->addChild(Sprite::create("window/tint_filter.png"), 0, 7);
    const std::string path = std::filesystem::temp_directory_path() / "fizz-node-dump-test.json";
    ASSERT_TRUE(writeRunningSceneTree(path));
    std::ifstream in(path);
    const json back = json::parse(in);
    // A round trip through the file must lose nothing, so numbers have to be written precisely
    // enough to read back equal.
    EXPECT_EQ(back, dumpNodeTree(scene));
    std::remove(path.c_str());
    // The directory does not exist, so the file cannot be opened, and the failure must come back
    // as false.
    EXPECT_FALSE(writeRunningSceneTree("/nonexistent-dir/x/tree.json"));
}

} // namespace
