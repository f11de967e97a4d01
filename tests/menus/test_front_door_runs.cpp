// The game binary, run headless from its first screen with scripted touches.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "platform/services/KeyValueStore.h"

namespace {

// One run of the game: a data folder, a script, and what the run left behind.
struct GameRun {
    TempDir data;
    TempDir files;

    // Runs the binary for seconds of game time with the script; false when it did not exit cleanly.
    bool play(const std::string& script, double seconds) {
        const std::string scriptFile = files.path() + "/script.txt";
        std::ofstream(scriptFile) << script;
        const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + FIZZ_BINARY_DIR +
                                    "/fizzlemoor' --headless --seconds " + std::to_string(seconds) + " --data-dir '" +
                                    data.path() + "' --script '" + scriptFile + "' --dump-nodes '" + files.path() +
                                    "/nodes.json' > '" + files.path() + "/out.txt' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The dumped node tree as text.
    std::string nodes() const {
        std::ifstream in(files.path() + "/nodes.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::unique_ptr<platform::KeyValueStore> store() const {
        return platform::KeyValueStore::open(data.path() + "/UserDefault.sqlite");
    }
};

// The "type" of every layer directly under the scene, from the dump.
std::vector<std::string> layerTypes(const std::string& json) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = json.find("\"type\":", at)) != std::string::npos) {
        const std::size_t start = json.find('"', at + 7) + 1;
        out.push_back(json.substr(start, json.find('"', start) - start));
        at = start;
    }
    return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
        if (x == s) return true;
    return false;
}

TEST(FrontDoorRun, AFirstRunGoesFromTheSplashThroughTheMenuStraightIntoTheFirstLevel) {
    GameRun run;
    // The menu is up 2 s in; Play sits at the middle, 0.6 of the height up.
    ASSERT_TRUE(run.play("3.0 began 270 576\n3.05 ended 270 576\n", 6.5)) << run.nodes();
    const std::vector<std::string> types = layerTypes(run.nodes());
    EXPECT_TRUE(contains(types, "GameScene"));
    EXPECT_FALSE(contains(types, "LayerMainMenuButtons"));
}

TEST(FrontDoorRun, WithoutATouchTheGameWaitsOnTheMainMenu) {
    GameRun run;
    ASSERT_TRUE(run.play("", 3));
    const std::string json = run.nodes();
    const std::vector<std::string> types = layerTypes(json);
    EXPECT_TRUE(contains(types, "LayerMainMenuBackground"));
    EXPECT_TRUE(contains(types, "LayerMainMenuButtons"));
    // Every visible button shows its picture and its text.
    for (const char* shown : {"buttons/btn_play.png", "\"Play\"", "buttons/btn_connect.png", "\"Connect\"", "buttons/popup.png"})
        EXPECT_NE(json.find(shown), std::string::npos) << shown;
}

TEST(FrontDoorRun, TheBackKeyOnTheMenuSavesAndEndsTheRun) {
    GameRun run;
    ASSERT_TRUE(run.play("3.0 back\n", 30));
    auto store = run.store();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getStringForKey("KEY_PLAYER_IDS"), "-1*");
    EXPECT_EQ(store->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", -1), 5);
}

// A store with progress: the splash, the menu's Play, the map at the highest level reached, the
// wheel opened from its icon and spun by a fling, and the prize in the store.
TEST(FrontDoorRun, AReturningPlayerSpinsTheWheelOnTheMapAndKeepsThePrize) {
    GameRun run;
    {
        auto store = run.store();
        ASSERT_NE(store, nullptr);
        store->setStringForKey("KEY_PLAYER_IDS", "-1*");
        store->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 6);
        store->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", 5);
        store->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 40);
        store->setIntegerForKey("KEY_USED_COINS_PLAYER-1", 0);
        store->flush();
    }
    std::ostringstream script;
    script << "3.0 began 270 576\n3.05 ended 270 576\n";              // Play on the menu
    script << "7.0 began 65 711\n7.05 ended 65 711\n";                // the wheel icon (0.12 w, top - 0.46 w)
    // A quick clockwise fling over the wheel (centre 270 480, radius 205), one step per frame.
    const double t0 = 8.0;
    for (int i = 0; i <= 6; ++i) {
        const double a = (15.0 * i) * 3.14159265358979 / 180.0;
        const double x = 270 + 140 * std::sin(a), y = 480 + 140 * std::cos(a);
        script << (t0 + i / 60.0) << (i == 0 ? " began " : " moved ") << x << " " << y << "\n";
        if (i == 6) script << (t0 + 7 / 60.0) << " ended " << x << " " << y << "\n";
    }
    ASSERT_TRUE(run.play(script.str(), 20)) << run.nodes();
    const std::vector<std::string> types = layerTypes(run.nodes());
    EXPECT_TRUE(contains(types, "LayerMapWorld"));
    EXPECT_TRUE(contains(types, "LayerMapButtons"));
    EXPECT_TRUE(contains(types, "LayerChanceWheel"));
    // The overlay's buttons with their pictures, the lives text, and the wheel's caption after the spin.
    const std::string json = run.nodes();
    for (const char* shown : {"buttons/heart_board.png", "buttons/coin_box_board.png", "ChanceWheel/ChanceWheelIcon.png",
                              "buttons/popup.png", "Full!", "buttons/back.png", "ChanceWheel/ChanceWheelSector.png"})
        EXPECT_NE(json.find(shown), std::string::npos) << shown;
    auto store = run.store();
    ASSERT_NE(store, nullptr);
    const int coins = store->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 0);
    const int moves = store->getIntegerForKey("KEY_CHANCE_WHEEL_WON_MOVES-1", 0);
    // Exactly one prize: some coins or some moves, never both and never none.
    EXPECT_TRUE((coins > 40 && moves == 0) || (coins == 40 && moves > 0)) << coins << " coins, " << moves << " moves";
    EXPECT_GT(store->getDoubleForKey("KEY_LAST_CHANCE_WHEEL_SPIN_TIME-1", 0), 0.0);
    EXPECT_EQ(store->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 0), 6);
}

} // namespace
