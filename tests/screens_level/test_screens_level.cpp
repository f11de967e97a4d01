// Screenshots of a level (dashboard, background, specials, laser, refill, notes, items) taken with the
// game binary headless, from fixed levels, seeds, boards and scripts, compared with the reference
// pictures in reference/. A picture that differs by more than a small tolerance fails its test.
// To take new references after a change that is meant to alter them, run the test with
// FIZZ_UPDATE_SCREENS=1, then look at every picture in reference/ before committing it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Image.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = fs::path(FIZZ_SOURCE_DIR) / "tests" / "screens_level";

// One screenshot: its name and the game's options.
struct Shot {
    std::string name;
    std::string options;
};

// Failure messages name the shot.
void PrintTo(const Shot& shot, std::ostream* os) { *os << shot.name << ":" << shot.options; }

// The shots listed in shots.txt ("name: options", '#' starts a comment line).
std::vector<Shot> readShots() {
    std::vector<Shot> shots;
    std::ifstream in(kFolder / "shots.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        shots.push_back({line.substr(0, colon), line.substr(colon + 1)});
    }
    return shots;
}

// Runs the game for one shot in the shots' folder; true when it exits cleanly and wrote the picture.
bool takeShot(const Shot& shot, const fs::path& picture, const fs::path& dataDir) {
    const std::string cmd = "cd '" + kFolder.string() + "' && '" + std::string(FIZZ_BINARY_DIR) +
                            "/fizzlemoor' --headless --assets '" + FIZZ_TEST_ASSETS_DIR + "' --data-dir '" +
                            dataDir.string() + "' " + shot.options + " --screenshot '" + picture.string() +
                            "' > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(picture);
}

// How far two pictures of the same size lie apart.
struct Difference {
    double meanChannel = 0;    // mean absolute difference per colour channel, 0..255
    double shareChanged = 0;   // share of pixels with a channel more than 40 apart
};

Difference compare(const platform::Image& a, const platform::Image& b) {
    Difference d;
    long long sum = 0, changed = 0;
    const long long pixels = (long long)a.getWidth() * a.getHeight();
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            const uint32_t p = a.getPixel(x, y), q = b.getPixel(x, y);
            int worst = 0;
            for (int shift = 8; shift <= 24; shift += 8) {
                const int delta = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                sum += delta;
                worst = std::max(worst, delta);
            }
            if (worst > 40) ++changed;
        }
    d.meanChannel = pixels ? double(sum) / double(3 * pixels) : 0;
    d.shareChanged = pixels ? double(changed) / double(pixels) : 0;
    return d;
}

struct ScreensLevelTest : ::testing::TestWithParam<Shot> {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fizz_screens_level_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

TEST_P(ScreensLevelTest, MatchesItsReference) {
    const Shot& shot = GetParam();
    const fs::path picture = dir / (shot.name + ".png");
    ASSERT_TRUE(takeShot(shot, picture, dir / "data")) << shot.options;
    platform::Image now;
    ASSERT_TRUE(now.loadFile(picture.string()));

    const fs::path reference = kFolder / "reference" / (shot.name + ".png");
    if (const char* update = std::getenv("FIZZ_UPDATE_SCREENS"); update && *update) {
        fs::copy_file(picture, reference, fs::copy_options::overwrite_existing);
        std::printf("wrote %s: look at it before committing\n", reference.c_str());
    }
    platform::Image want;
    ASSERT_TRUE(want.loadFile(reference.string())) << "no reference picture " << reference;
    ASSERT_EQ(now.getWidth(), want.getWidth());
    ASSERT_EQ(now.getHeight(), want.getHeight());
    const Difference d = compare(now, want);
    EXPECT_LT(d.meanChannel, 1.5) << shot.name << " (kept in " << picture << ")";
    EXPECT_LT(d.shareChanged, 0.004) << shot.name;
    if (HasFailure()) {
        // Keep the new picture beside the build for a look.
        const fs::path kept = fs::path(FIZZ_BINARY_DIR) / "screens_level_failed";
        fs::create_directories(kept);
        fs::copy_file(picture, kept / picture.filename(), fs::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, ScreensLevelTest, ::testing::ValuesIn(readShots()),
                         [](const ::testing::TestParamInfo<Shot>& info) { return info.param.name; });

// The background reaches the screen's top corners, beside the dashboard's rounded corners, on every
// screen shape from a tall phone to the wide window.
TEST(ScreensLevel, BackgroundCoversTheTopCornersOnEveryShape) {
    for (const char* size : {"540x960", "600x800", "720x960", "960x540", "400x1000"}) {
        const fs::path dir = fs::temp_directory_path() / ("fizz_screens_bg_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path picture = dir / "shot.png";
        ASSERT_TRUE(takeShot({"background", std::string("--level 6 --seed 1 --seconds 2 --size ") + size}, picture,
                             dir / "data"))
            << size;
        platform::Image img;
        ASSERT_TRUE(img.loadFile(picture.string()));
        for (int x : {1, 3, img.getWidth() - 4, img.getWidth() - 2})
            for (int y : {1, 3}) {
                const uint32_t p = img.getPixel(x, y);
                const int brightest = std::max({int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF)});
                EXPECT_GT(brightest, 40) << size << " pixel " << x << "," << y;
            }
        fs::remove_all(dir);
    }
}
