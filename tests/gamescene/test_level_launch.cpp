/*
 * Runs the built game headless as a child process, has it save a screenshot and judges the
 * picture. One test builds the same level with the same seed in this process and looks in the
 * picture for the colour of each plain piece its kernel holds; the other compares the screenshots
 * of repeated runs. Both keep pictures and player data below the fixture's own temporary
 * directory. The kernel's seed outlives a test, so the fixture unsets it at the end.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SceneFixture.h"
#include "board/GameKernel.h"
#include "platform/core/Image.h"
#include "scene/GameScene.h"

namespace fs = std::filesystem;

namespace {

// Runs the game headless; true when it exits cleanly.
bool runGame(const std::string& args, const fs::path& dataDir) {
    const std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor --headless --assets " + FIZZ_TEST_ASSETS_DIR +
                            " --data-dir " + dataDir.string() + " " + args + " > /dev/null 2>&1";
    // The shell passes on the game's exit status, so a missing binary or a crash gives a non-zero
    // value and false.
    return std::system(cmd.c_str()) == 0;
}

// Average colour of a square of pixels around a point (x right, y down).
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb averageAround(const platform::Image& img, int cx, int cy, int half) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            // Red sits in the top byte; the lowest byte is left out of the average.
            const uint32_t p = img.getPixel(x, y);
            r += (p >> 24) & 0xFF;
            g += (p >> 16) & 0xFF;
            b += (p >> 8) & 0xFF;
            ++n;
        }
    return {int(r / n), int(g / n), int(b / n)};
}

// True when the colour around a piece's centre has the look of the piece of that code.
bool looksLike(const Rgb& c, int code) {
    // Channels are mostly compared with each other: (90, 140, 200) passes as code 1, since 200
    // exceeds both 90 + 30 and 140. An unlisted code passes too, so the caller filters codes
    // first.
    switch (code) {
    case 1: return c.b > c.r + 30 && c.b > c.g;        // blue fish
    case 2: return c.g > c.r + 30 && c.g > c.b + 10;   // green star
    case 3: return c.r > c.g + 20 && c.b > c.g + 20;   // purple jellyfish
    case 4: return c.r > c.g + 50 && c.r > c.b + 40;   // red crab
    case 13: return c.r > 170 && c.g > 170 && c.b > 170; // pearl
    default: return true;
    }
}

} // namespace

struct LevelLaunchTest : SceneTest {
    fs::path dir;
    void SetUp() override {
        SceneTest::SetUp();
        // The process id keeps test processes running side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("fizz_scene_launch_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        GameKernel::setSeed(std::nullopt);
        fs::remove_all(dir);
        SceneTest::TearDown();
    }
};

TEST_F(LevelLaunchTest, LevelOptionStartsStraightInThatLevelWithTheWholeBoard) {
    const fs::path shot = dir / "level6.png";
    ASSERT_TRUE(runGame("--level 6 --seed 1 --seconds 4 --lessons off --screenshot " + shot.string(), dir / "data"));
    platform::Image img;
    ASSERT_TRUE(img.loadFile(shot.string()));
    ASSERT_EQ(img.getWidth(), 540);
    ASSERT_EQ(img.getHeight(), 960);

    // The same level and seed in this process give the board the screenshot must show.
    GameManager::getInstance()->setActiveLevel(6);
    // Set before create(), so that the board is built from it.
    GameKernel::setSeed(1);
    GameScene* game = GameScene::create();
    ASSERT_NE(game, nullptr);
    scene->addChild(game, 10);
    advance(4.f);
    GameKernel* kernel = GameKernel::getInstance();
    ASSERT_TRUE(kernel->isReadyForInput());
    int matched = 0, pieces = 0;
    for (int r = 1; r <= kernel->getRows(); ++r)
        for (int c = 1; c <= kernel->getColumns(); ++c) {
            const int code = kernel->codeAt(r, c);
            if (code != 13 && (code < 1 || code > 4)) continue;
            ++pieces;
            const platform::Vec2 p = kernel->getPositionForCell(r, c);
            // Board y runs up and picture rows run down: y 480 in a 960-high picture is row 479. A
            // half of 6 averages 13 x 13 pixels.
            const Rgb avg = averageAround(img, int(p.x), img.getHeight() - 1 - int(p.y), 6);
            if (looksLike(avg, code))
                ++matched;
            else
                ADD_FAILURE() << "cell " << r << "," << c << " code " << code << " colour " << avg.r << "," << avg.g
                              << "," << avg.b;
        }
    // Without this, an empty board would pass with 0 of 0 matched.
    EXPECT_GT(pieces, 40);
    EXPECT_EQ(matched, pieces);
}

TEST_F(LevelLaunchTest, SameSeedSameScreenshot) {
    const fs::path a = dir / "a.png", b = dir / "b.png", c = dir / "c.png";
    // Separate data directories keep progress saved by one run from altering the next.
    ASSERT_TRUE(runGame("--level 0 --seed 5 --seconds 3 --screenshot " + a.string(), dir / "d1"));
    ASSERT_TRUE(runGame("--level 0 --seed 5 --seconds 3 --screenshot " + b.string(), dir / "d2"));
    ASSERT_TRUE(runGame("--level 0 --seed 6 --seconds 3 --screenshot " + c.string(), dir / "d3"));
    platform::Image ia, ib, ic;
    ASSERT_TRUE(ia.loadFile(a.string()));
    ASSERT_TRUE(ib.loadFile(b.string()));
    ASSERT_TRUE(ic.loadFile(c.string()));
    int differAB = 0, differAC = 0;
    for (int y = 0; y < ia.getHeight(); y += 3)
        for (int x = 0; x < ia.getWidth(); x += 3) {
            differAB += ia.getPixel(x, y) != ib.getPixel(x, y);
            differAC += ia.getPixel(x, y) != ic.getPixel(x, y);
        }
    EXPECT_EQ(differAB, 0);
    // A game that ignored its seed would pass the check above, but not this one.
    EXPECT_GT(differAC, 100);
}
