// Numbers drawn from digit pictures and the pictures shown for players.
#include <filesystem>
#include <fstream>

#include "../gamescene/SceneFixture.h"
#include "bridges/SocialManager.h"
#include "platform/nodes/Sprite.h"

namespace {

using platform::Node;
using platform::Sprite;

// Checks the node trees GameManager builds to draw numbers from digit frames, and the picture
// SocialManager chooses for a player ID. The GameManager singleton is reset before and after each
// test, and the writable path points at a temporary folder, so a cached player picture can be
// planted there. The helpers compare frames and textures by pointer, which works because the
// caches hand out one object per name.
struct PicturesTest : SceneTest {
    TempDir writable;
    void SetUp() override {
        SceneTest::SetUp();
        GameManager::getInstance()->resetForTests();
        platform::FileUtils::getInstance()->setWritablePath(writable.path());
    }
    void TearDown() override {
        GameManager::getInstance()->resetForTests();
        SceneTest::TearDown();
    }
    // The digit shown by a one-digit number node.
    static Sprite* digitOf(Node* node) {
        EXPECT_EQ(node->getChildrenCount(), 1u);
        // A wrong child count has already been recorded as a failure; the null returned here makes
        // shows() false instead of reading a child that isn't there.
        return node->getChildrenCount() == 1 ? dynamic_cast<Sprite*>(node->getChildren()[0]) : nullptr;
    }
    static bool shows(Sprite* sprite, const std::string& frameName) {
        auto* frame = platform::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        // An unknown frame name gives null, and without the check for it a sprite that has no
        // frame would count as a match.
        return sprite && frame && sprite->getSpriteFrame() == frame;
    }
    static bool showsFile(Sprite* sprite, const std::string& path) {
        // The sprite's texture is tested first, so a sprite without one can't match a path that
        // fails to load.
        return sprite && sprite->getTexture() &&
               sprite->getTexture() == platform::TextureCache::getInstance()->addImage(path);
    }
};

TEST_F(PicturesTest, ASingleDigitIsOneSpriteAnchoredAtItsCorner) {
    // Zero still has to give one digit, and the overlap must not shrink it: the node is exactly as
    // large as its only sprite.
    Node* zero = GameManager::getNumberSprite(0, 2, 0.1f);
    ASSERT_NE(zero, nullptr);
    Sprite* digit = digitOf(zero);
    ASSERT_TRUE(shows(digit, "num0_2.png"));
    EXPECT_EQ(digit->getAnchorPoint(), platform::Vec2(0, 0));
    EXPECT_EQ(zero->getContentSize().width, digit->getContentSize().width);
    EXPECT_EQ(zero->getContentSize().height, digit->getContentSize().height);
    EXPECT_EQ(zero->getAnchorPoint(), platform::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(zero->isCascadeOpacityEnabled());
    EXPECT_TRUE(zero->isCascadeColorEnabled());
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(PicturesTest, LongerNumbersAreTheLeadingPartAndTheLastDigitDrawnAboveIt) {
    const float overlap = 0.07f;
    // 105 splits into 10 and 5, and 10 again into 1 and 0, so each level has two children and the
    // digits sit at different depths.
    Node* n = GameManager::getNumberSprite(105, 1, overlap);
    ASSERT_EQ(n->getChildrenCount(), 2u);
    // Children come in drawing order: the leading part first, the last digit above it.
    Node* left = n->getChildren()[0];
    Node* right = n->getChildren()[1];
    EXPECT_GT(right->getLocalZOrder(), left->getLocalZOrder());
    EXPECT_TRUE(shows(digitOf(right), "num5_1.png"));
    ASSERT_EQ(left->getChildrenCount(), 2u);
    EXPECT_TRUE(shows(digitOf(left->getChildren()[0]), "num1_1.png"));
    EXPECT_TRUE(shows(digitOf(left->getChildren()[1]), "num0_1.png"));

    const float lw = left->getContentSize().width;
    const float rw = right->getContentSize().width;
    // The last digit moves left by twice the overlap times its own width. With lw 100 and rw 50 it
    // sits at 100 - 0.14 * 50 = 93, and the whole is 143 wide.
    EXPECT_FLOAT_EQ(right->getPosition().x, lw - 2 * overlap * rw);
    EXPECT_FLOAT_EQ(n->getContentSize().width, lw + (1 - 2 * overlap) * rw);
    EXPECT_FLOAT_EQ(n->getContentSize().height, right->getContentSize().height);
    EXPECT_EQ(n->getAnchorPoint(), platform::Vec2(0.5f, 0.5f));
    // A number's opacity reaches its digits.
    n->setOpacity(100);
    EXPECT_EQ(digitOf(right)->getDisplayedOpacity(), 100);
    EXPECT_EQ(digitOf(left->getChildren()[0])->getDisplayedOpacity(), 100);
}

TEST_F(PicturesTest, PlayersShowTheirOwnPictureOrTheDefault) {
    GameManager* gm = GameManager::getInstance();
    Player me;
    me.setID("-1");
    gm->updatePlayersInfo(&me, {});
    SocialManager* social = SocialManager::getInstance();
    // A picture downloaded earlier for a social friend sits in the writable folder.
    const std::string cached = social->getLocalPicturePath("12345");
    // This has to hold before going on, because the copy below writes to that path.
    ASSERT_EQ(cached, writable.path() + "/12345.png");
    std::filesystem::copy_file(std::string(FIZZ_TEST_ASSETS_DIR) + "/social/frame.png", cached);

    struct Case {
        bool socialGame;
        std::string id;
        std::string picture;
    };
    // "-1" is the one ID here whose picture depends on the mode. "777" has neither a bundled nor a
    // cached picture, so it falls back to the default.
    const Case cases[] = {
        {false, "-1", "social/main_user.png"},
        {false, "0001", "social/fake_pictures/0001.png"},
        {false, "0003", "social/fake_pictures/0003.png"},
        {false, "0004", "social/fake_pictures/0004.png"},
        {false, "12345", cached},
        {false, "777", "social/facebookpicture.png"},
        {true, "-1", "social/facebookpicture.png"},
        {true, "12345", cached},
        // An ID that would point outside the picture folder never names a file.
        {false, "../12345", "social/facebookpicture.png"},
        {false, "a/b", "social/facebookpicture.png"},
    };
    for (const Case& c : cases) {
        gm->setIsGameSocial(c.socialGame);
        Sprite* s = social->createSpriteForID(c.id);
        EXPECT_TRUE(showsFile(s, c.picture)) << c.id << " social " << c.socialGame;
    }
    // A refused ID gives an empty path, not the default picture; the fallback shows up only in the
    // sprite.
    EXPECT_EQ(social->getLocalPicturePath("../x"), "");
    EXPECT_EQ(social->getLocalPicturePath("0004"), "social/fake_pictures/0004.png");
    EXPECT_TRUE(missingList().empty()) << missingList();
}

} // namespace
