// The game binary, run headless with a script, leaves its saved state in the data folder.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "AppTestSupport.h"

namespace {

// Each test builds a shell command, runs the real binary against a fresh temporary folder, and
// then opens the store in that folder from this process to look at its keys. The store is opened
// only after std::system returns, when the child has finished with the file. The two tests form a
// pair: a run that reaches the background event must leave a full record, and a run that ends
// without one must leave no player list.
TEST(EndToEnd, BackgroundInAHeadlessRunSavesTheMainUser) {
    TempDir data;
    TempDir scripts;
    const std::string script = scripts.path() + "/background.txt";
    // The splash loads the saved state 0.5 s after launch; the game goes to the background after that.
    std::ofstream(script) << "# go to the background once the splash has loaded\n1.2 background\n";
    // The SDL settings hold for the child process only and let it run without a display or a sound
    // device. The run lasts 2 s, so the event at 1.2 s falls inside it.
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + FIZZ_BINARY_DIR +
                                "/fizzlemoor' --headless --seconds 2 --data-dir '" + data.path() + "' --script '" +
                                script + "' > '" + scripts.path() + "/out.txt' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status; WEXITSTATUS means something only once WIFEXITED is true.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << command;

    auto store = platform::KeyValueStore::open(data.path() + "/UserDefault.sqlite");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getStringForKey("KEY_PLAYER_IDS"), "-1*");
    EXPECT_EQ(store->getStringForKey("KEY_FIRST_NAME_PLAYER-1"), "Me");
    EXPECT_EQ(store->getStringForKey("KEY_LAST_NAME_PLAYER-1"), "Me");
    // Three characters for each of 200 levels make 600, even for a user who has played none.
    EXPECT_EQ(store->getStringForKey("KEY_SCORES_PLAYER-1").size(), 600u);
    EXPECT_EQ(store->getStringForKey("KEY_ANALYTICS_PLAY-1").size(), 600u);
    // The default of -1 differs from the expected values, so a missing key cannot pass, not even
    // where 0 is expected.
    EXPECT_EQ(store->getIntegerForKey("KEY_MAX_LIVES_PLAYER-1", -1), 5);
    EXPECT_EQ(store->getIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", -1), 5);
    EXPECT_EQ(store->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", -1), 5);
    EXPECT_EQ(store->getIntegerForKey("KEY_USED_COINS_PLAYER-1", -1), 0);
    EXPECT_TRUE(store->hasKey("KEY_LAST_LIFE_PLAYER-1"));
    EXPECT_TRUE(store->hasKey("KEY_LAST_CHANCE_WHEEL_SPIN_TIME-1"));
    EXPECT_TRUE(store->hasKey("KEY_CHANCE_WHEEL_WON_MOVES-1"));
    EXPECT_TRUE(store->hasKey("KEY_HAS_RATED_PLAYER-1"));
    EXPECT_TRUE(store->hasKey("KEY_MAX_LEVEL_REACHED_PLAYER-1"));
    EXPECT_TRUE(store->hasKey("KEY_PICURL_PLAYER-1"));
    EXPECT_TRUE(store->hasKey("KEY_TICKER_COUNTS"));
    EXPECT_TRUE(store->hasKey("KEY_IS_SOUND_MUTE"));
    EXPECT_TRUE(store->hasKey("KEY_IS_MUSIC_MUTE"));
    EXPECT_TRUE(store->hasKey("KEY_GAME_IS_SOCIAL"));
}

TEST(EndToEnd, WithoutBackgroundNothingIsWritten) {
    TempDir data;
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + FIZZ_BINARY_DIR +
                                "/fizzlemoor' --headless --seconds 0.5 --data-dir '" + data.path() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = platform::KeyValueStore::open(data.path() + "/UserDefault.sqlite");
    ASSERT_NE(store, nullptr);
    // The store opens here as well, so the test has to look for the key.
    EXPECT_FALSE(store->hasKey("KEY_PLAYER_IDS"));
}

} // namespace
