/*
 * Tests a key-value store kept in an SQLite file: exact round trips, conversions between types,
 * pending and flushed values, damaged files and a writer killed in the middle of its work. Each
 * test gets a temporary folder, and a store is closed by letting its owner go out of scope, so
 * most tests write in an inner block and then open the same path again. Setters change what the
 * same store reads at once, but only flush makes a change survive reopening. The checks therefore
 * often run twice, once on pending values and once on stored ones.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/FileUtils.h"
#include "platform/services/KeyValueStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct KeyValueStoreTest : ::testing::Test {
    std::string dir;
    std::string path;
    void SetUp() override {
        char tmpl[] = "/tmp/fizz_kv_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Only the name is set here. The file appears when a store is opened or when a test writes
        // one itself.
        path = dir + "/store.sqlite";
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<KeyValueStore> openStore() {
        // The caller owns the store, and destroying it closes the file.
        auto s = KeyValueStore::open(path);
        EXPECT_NE(s, nullptr);
        return s;
    }
    static void writeFile(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    static std::string readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::string longText() {
    std::string s;
    // Stops at the first line that reaches 10240 bytes. The lines mix a three-byte UTF-8 character
    // with both kinds of quotes.
    for (int i = 0; s.size() < 10 * 1024; ++i) s += "line " + std::to_string(i) + " \xE2\x9C\x93 'quoted' \"double\"\n";
    return s;
}

// Unicode keys and values, an embedded zero byte, and long text.
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"empty", ""},
    {"unicode", "h\xC3\xA9llo w\xC3\xB6rld \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x8E\x88"},
    {"k\xC3\xA9y \xF0\x9F\x8E\x88", "value under a unicode key"},
    {"with zero", std::string("a\0b", 3)},
    {"long", longText()},
    {"spaces", "  leading and trailing  "},
};
// Both ends of the int range are included, where a narrower type or a lost sign would show.
const std::vector<std::pair<std::string, int>> kInts = {
    {"zero", 0}, {"one", 1}, {"minus", -1}, {"max", INT_MAX}, {"min", INT_MIN}, {"big", 123456789},
};
// Includes the smallest positive double, the lowest finite one, fractions without an exact binary
// form and negative zero. A store that kept a shortened decimal text would fail on some of them.
const std::vector<std::pair<std::string, double>> kDoubles = {
    {"third", 1.0 / 3.0},   {"pi", std::numbers::pi},          {"tiny", 5e-324},      {"huge", -1.7976931348623157e308},
    {"negzero", -0.0},      {"tenth", 0.1},        {"whole", 42.0},
};

void writeAll(KeyValueStore& s) {
    s.setBoolForKey("yes", true);
    s.setBoolForKey("no", false);
    // The prefixes s., i. and d. keep names from the three tables apart, since all of them share
    // one set of keys.
    for (auto& [k, v] : kStrings) s.setStringForKey("s." + k, v);
    for (auto& [k, v] : kInts) s.setIntegerForKey("i." + k, v);
    for (auto& [k, v] : kDoubles) s.setDoubleForKey("d." + k, v);
}

void checkAll(KeyValueStore& s, const char* when) {
    SCOPED_TRACE(when);
    // The default is the opposite of the stored value, so a missing key cannot pass for a match.
    // The other defaults below also differ from what is stored.
    EXPECT_TRUE(s.getBoolForKey("yes", false));
    EXPECT_FALSE(s.getBoolForKey("no", true));
    for (auto& [k, v] : kStrings) EXPECT_EQ(s.getStringForKey("s." + k, "default"), v) << k;
    for (auto& [k, v] : kInts) EXPECT_EQ(s.getIntegerForKey("i." + k, 7), v) << k;
    for (auto& [k, v] : kDoubles) {
        double got = s.getDoubleForKey("d." + k, 7.5);
        EXPECT_EQ(got, v) << k;
        // -0.0 == 0.0 is true, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(got), std::signbit(v)) << k;
    }
}

} // namespace

TEST_F(KeyValueStoreTest, EveryTypeRoundTripsExactlyBeforeAndAfterReopening) {
    {
        // The inner block closes the first store before the same path is opened again.
        auto s = openStore();
        writeAll(*s);
        checkAll(*s, "pending");
        ASSERT_TRUE(s->flush());
        checkAll(*s, "flushed");
    }
    auto s = openStore();
    checkAll(*s, "reopened");
    EXPECT_EQ(s->getPath(), path);
}

TEST_F(KeyValueStoreTest, MissingKeysGiveTheDefault) {
    auto s = openStore();
    s->setIntegerForKey("present", 5);
    // After this flush the lookups below run against a store that already has data on disk.
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(s->hasKey("absent"));
    EXPECT_TRUE(s->hasKey("present"));
    EXPECT_TRUE(s->getBoolForKey("absent", true));
    EXPECT_FALSE(s->getBoolForKey("absent", false));
    EXPECT_EQ(s->getIntegerForKey("absent", -42), -42);
    EXPECT_EQ(s->getDoubleForKey("absent", 2.25), 2.25);
    EXPECT_EQ(s->getStringForKey("absent", "fallback"), "fallback");
    // Without a default argument the getters fall back to 0 and to an empty string.
    EXPECT_EQ(s->getIntegerForKey("absent"), 0);
    EXPECT_EQ(s->getStringForKey("absent"), "");
}

// A value stored with one type and read with another.
struct Conversion {
    const char* what;
    std::function<void(KeyValueStore&)> set;
    std::function<void(KeyValueStore&)> check;
};

TEST_F(KeyValueStoreTest, ValuesReadWithAnotherTypeConvertSensibly) {
    // Numbers are cut toward zero, so -7.9 reads as -7, and 1e12 does not fit an int and gives the
    // default. A string converts only if the whole of it fits the type asked for: "42" works,
    // while "42abc" and "2.5" read as int give the default. "maybe" is read with both defaults to
    // show that the result really is the default.
    const std::vector<Conversion> table = {
        {"int as double", [](auto& s) { s.setIntegerForKey("k", -12); },
         [](auto& s) { EXPECT_EQ(s.getDoubleForKey("k", 9), -12.0); }},
        {"int as bool", [](auto& s) { s.setIntegerForKey("k", 3); },
         [](auto& s) { EXPECT_TRUE(s.getBoolForKey("k", false)); }},
        {"zero int as bool", [](auto& s) { s.setIntegerForKey("k", 0); },
         [](auto& s) { EXPECT_FALSE(s.getBoolForKey("k", true)); }},
        {"int as string", [](auto& s) { s.setIntegerForKey("k", -305); },
         [](auto& s) { EXPECT_EQ(s.getStringForKey("k", "x"), "-305"); }},
        {"double as int truncates", [](auto& s) { s.setDoubleForKey("k", -7.9); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 1), -7); }},
        {"double beyond int gives default", [](auto& s) { s.setDoubleForKey("k", 1e12); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 11), 11); }},
        {"double as string round-trips", [](auto& s) { s.setDoubleForKey("k", 0.1); },
         [](auto& s) { EXPECT_EQ(std::stod(s.getStringForKey("k", "")), 0.1); }},
        {"bool as int", [](auto& s) { s.setBoolForKey("k", true); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 5), 1); }},
        {"bool as string", [](auto& s) { s.setBoolForKey("k", false); },
         [](auto& s) { EXPECT_EQ(s.getStringForKey("k", "x"), "false"); }},
        {"numeric string as int", [](auto& s) { s.setStringForKey("k", "42"); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 1), 42); }},
        {"partly numeric string as int", [](auto& s) { s.setStringForKey("k", "42abc"); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 1), 1); }},
        {"empty string as int", [](auto& s) { s.setStringForKey("k", ""); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 3), 3); }},
        {"decimal string as int", [](auto& s) { s.setStringForKey("k", "2.5"); },
         [](auto& s) { EXPECT_EQ(s.getIntegerForKey("k", 3), 3); }},
        {"decimal string as double", [](auto& s) { s.setStringForKey("k", "2.5"); },
         [](auto& s) { EXPECT_EQ(s.getDoubleForKey("k", 0), 2.5); }},
        {"word as double", [](auto& s) { s.setStringForKey("k", "lots"); },
         [](auto& s) { EXPECT_EQ(s.getDoubleForKey("k", -1), -1); }},
        {"true string as bool", [](auto& s) { s.setStringForKey("k", "true"); },
         [](auto& s) { EXPECT_TRUE(s.getBoolForKey("k", false)); }},
        {"word as bool", [](auto& s) { s.setStringForKey("k", "maybe"); },
         [](auto& s) { EXPECT_TRUE(s.getBoolForKey("k", true)); EXPECT_FALSE(s.getBoolForKey("k", false)); }},
    };
    for (const Conversion& c : table) {
        SCOPED_TRACE(c.what);
        {
            // The rows share one file and one key, so each set replaces the value and the type
            // left by the row before.
            auto s = openStore();
            c.set(*s);
            {
                SCOPED_TRACE("pending");
                // The same check runs on the unflushed value and again after reopening, so a
                // conversion must not depend on where the value is held.
                c.check(*s);
            }
            ASSERT_TRUE(s->flush());
        }
        auto s = openStore();
        SCOPED_TRACE("stored");
        c.check(*s);
    }
}

TEST_F(KeyValueStoreTest, PendingValuesAreVisibleAtOnceButLostWithoutFlush) {
    {
        auto s = openStore();
        s->setIntegerForKey("kept", 1);
        ASSERT_TRUE(s->flush());
        // This second value is never flushed. It is visible in this store, but the file still
        // holds 1 after the block ends, so closing a store does not save pending changes.
        s->setIntegerForKey("kept", 2);
        s->setStringForKey("unsaved", "gone");
        EXPECT_EQ(s->getIntegerForKey("kept", 0), 2);
        EXPECT_EQ(s->getStringForKey("unsaved", ""), "gone");
        EXPECT_TRUE(s->hasKey("unsaved"));
    }
    auto s = openStore();
    EXPECT_EQ(s->getIntegerForKey("kept", 0), 1);
    EXPECT_FALSE(s->hasKey("unsaved"));
}

TEST_F(KeyValueStoreTest, DeletingAKeyTakesEffectAtFlush) {
    {
        auto s = openStore();
        s->setStringForKey("a", "first");
        s->setStringForKey("b", "second");
        ASSERT_TRUE(s->flush());
        s->deleteValueForKey("a");
        // The deletion is still pending, yet it already hides the value that was flushed before.
        EXPECT_FALSE(s->hasKey("a"));
        EXPECT_EQ(s->getStringForKey("a", "def"), "def");
        ASSERT_TRUE(s->flush());
    }
    auto s = openStore();
    EXPECT_FALSE(s->hasKey("a"));
    EXPECT_EQ(s->getStringForKey("b", ""), "second");
}

TEST_F(KeyValueStoreTest, QuotesAndSqlTextAreStoredVerbatim) {
    // Each text is used both as a key and as a value, so quotes, placeholders and format signs
    // must pass through both unchanged.
    const std::vector<std::string> nasty = {
        "'; DROP TABLE kv; --", "\"double\" and 'single'", "a'b''c", "?1 ?2 :name @x $y", "%s %d %n",
        "Robert'); DELETE FROM kv WHERE ('1'='1", "back\\slash", "semi;colon;",
    };
    {
        auto s = openStore();
        s->setStringForKey("anchor", "still here");
        for (std::size_t i = 0; i < nasty.size(); ++i) {
            s->setStringForKey(nasty[i], "value " + std::to_string(i));
            // The key "value0" has no space and so does not clash with the stored text "value 0".
            s->setStringForKey("value" + std::to_string(i), nasty[i]);
        }
        ASSERT_TRUE(s->flush());
    }
    auto s = openStore();
    // The entry written first must still be there, which shows that no key or value was run as
    // SQL.
    EXPECT_EQ(s->getStringForKey("anchor", ""), "still here");
    for (std::size_t i = 0; i < nasty.size(); ++i) {
        EXPECT_EQ(s->getStringForKey(nasty[i], ""), "value " + std::to_string(i)) << nasty[i];
        EXPECT_EQ(s->getStringForKey("value" + std::to_string(i), ""), nasty[i]);
    }
}

// Ways a store file can be damaged on disk.
struct Damage {
    const char* what;
    std::function<void(const std::string& path)> apply;
};

TEST_F(KeyValueStoreTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    // The damage ranges from a file that is no database at all to one whose start looks right. 60
    // bytes is less than the 100-byte SQLite header. Overwriting from byte 4096 leaves the header
    // intact, so that fault lies deeper in the file.
    const std::vector<Damage> table = {
        {"plain text", [](const std::string& p) { writeFile(p, std::string(600, 'x') + "not a database"); }},
        {"truncated to half",
         [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"truncated inside the header", [](const std::string& p) { fs::resize_file(p, 60); }},
        {"pages overwritten",
         [](const std::string& p) {
             std::string bytes = readFile(p);
             for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
             writeFile(p, bytes);
         }},
    };
    for (const Damage& d : table) {
        SCOPED_TRACE(d.what);
        std::error_code ec;
        // The folder is emptied for each row, so the plain ".broken" name is free again.
        for (auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path(), ec);
        {
            auto s = openStore();
            // 300 values of 100 bytes make about 30000 bytes, enough to reach well past the first
            // 4096 bytes, where two of the damages strike.
            for (int i = 0; i < 300; ++i) s->setStringForKey("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
            ASSERT_TRUE(s->flush());
        }
        // A leftover write-ahead log could still hold pages that the damage below does not touch.
        ASSERT_FALSE(fs::exists(path + "-wal")) << "closing the store should fold its log into the file";
        d.apply(path);
        // Kept so that the file moved aside can be compared byte for byte.
        std::string damaged = readFile(path);

        // Only the opening is captured, since that is when the damage must be noticed and the new
        // name logged.
        log::startCapture();
        auto s = KeyValueStore::open(path);
        std::string logText = log::stopCapture();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->hasKey("key1"));
        EXPECT_NE(logText.find(path + ".broken"), std::string::npos) << logText;
        // The old file must be moved as it was, neither repaired nor cut, so that its content
        // stays available.
        EXPECT_EQ(readFile(path + ".broken"), damaged);
        s->setIntegerForKey("fresh", 9);
        ASSERT_TRUE(s->flush());
        // Closes the new store first, so the next check reads from the file and not from memory.
        s.reset();
        auto again = openStore();
        EXPECT_EQ(again->getIntegerForKey("fresh", 0), 9);
    }
}

TEST_F(KeyValueStoreTest, AnEarlierBrokenFileIsKeptUnderANumberedName) {
    // The plain name is taken from the start, so the next two broken files must become ".broken1"
    // and ".broken2" and the first must stay untouched.
    writeFile(path + ".broken", "first broken file");
    writeFile(path, std::string(1000, 'z'));
    auto s = openStore();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readFile(path + ".broken"), "first broken file");
    EXPECT_EQ(readFile(path + ".broken1"), std::string(1000, 'z'));
    // The store has to be closed before its file is overwritten.
    s.reset();
    writeFile(path, std::string(1000, 'y'));
    s = openStore();
    EXPECT_EQ(readFile(path + ".broken2"), std::string(1000, 'y'));
}

TEST_F(KeyValueStoreTest, AnEmptyFileIsAFreshStoreNotABrokenOne) {
    // SQLite takes a file of zero bytes as a new database, so nothing should be moved aside.
    writeFile(path, "");
    auto s = openStore();
    s->setBoolForKey("b", true);
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(fs::exists(path + ".broken"));
}

TEST_F(KeyValueStoreTest, ProcessWideStoreLivesInTheWritableFolder) {
    // Drops any instance opened earlier, because getInstance would otherwise go on returning a
    // store from another folder.
    KeyValueStore::resetInstance();
    FileUtils::getInstance()->setWritablePath(dir);
    KeyValueStore* s = KeyValueStore::getInstance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPath(), dir + "/UserDefault.sqlite");
    EXPECT_EQ(KeyValueStore::getInstance(), s);
    s->setStringForKey("KEY_TEST", "saved");
    ASSERT_TRUE(s->flush());
    s->setStringForKey("KEY_UNSAVED", "lost");
    // This destroys the store that s points to, so s must be fetched again before it is used. The
    // key that was not flushed is lost with it.
    KeyValueStore::resetInstance();
    EXPECT_TRUE(fs::exists(dir + "/UserDefault.sqlite"));
    s = KeyValueStore::getInstance();
    EXPECT_EQ(s->getStringForKey("KEY_TEST", ""), "saved");
    EXPECT_FALSE(s->hasKey("KEY_UNSAVED"));
    // Closes the store before TearDown deletes the folder that holds its file.
    KeyValueStore::resetInstance();
    FileUtils::getInstance()->setWritablePath("");
}

// A child process keeps writing two keys with the same number in each flush; it is killed at
// random moments. Every reopened store must hold a matching pair and the number never drops.
TEST_F(KeyValueStoreTest, KillingTheWriterNeverLeavesAMixOfOldAndNewValues) {
    // The fixed seed repeats the same delays of 0 to 15 ms in each run, though the exact point of
    // the kill still depends on scheduling.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    int last = 0;
    const int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves only through _exit, so it does not run the exit handlers it inherited
        // from the test program. The codes 2, 3 and 4 tell a failed open, flush and pipe write
        // apart.
        if (pid == 0) {
            close(ready[0]);
            auto s = KeyValueStore::open(path);
            if (!s) _exit(2);
            // Counting goes on from the stored number, so the value keeps rising over all rounds.
            int start = s->getIntegerForKey("counter", 0);
            for (int i = 1; i < 1000000; ++i) {
                // All three keys derive from one number before a single flush. With 41 they hold
                // 41, "n41" and 20.5, so a flush that was only half applied would leave them in
                // disagreement.
                s->setIntegerForKey("counter", start + i);
                s->setStringForKey("mirror", "n" + std::to_string(start + i));
                s->setDoubleForKey("half", (start + i) / 2.0);
                if (!s->flush()) _exit(3);
                // Reports only after the first flush has succeeded, so by then this round has
                // stored a higher number than the one before.
                if (i == 1 && write(ready[1], "r", 1) != 1) _exit(4);
            }
            _exit(0);
        }
        // The parent must drop its copy of the write end. Otherwise a child that died early would
        // not end the pipe, and the poll below would wait its full 20 seconds.
        close(ready[1]);
        // Wait until the child has flushed once, then kill it somewhere in its write loop.
        pollfd pfd{ready[0], POLLIN, 0};
        int polled = poll(&pfd, 1, 20000);
        char c = 0;
        // If the child ended without writing, poll reports the closed pipe but read returns 0, so
        // started stays false.
        bool started = polled == 1 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Collects the child and makes sure it is gone before the store is opened again. The
        // assertions wait until after this, so a failed round leaves no writer running.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(started) << "the writer did not start (round " << round << ", exit status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);

        auto s = KeyValueStore::open(path);
        ASSERT_NE(s, nullptr);
        // A killed writer leaves unfinished work but no damage, so the store must recover it and
        // not move the file aside.
        ASSERT_FALSE(fs::exists(path + ".broken")) << "round " << round;
        int counter = s->getIntegerForKey("counter", -1);
        EXPECT_EQ(s->getStringForKey("mirror", ""), "n" + std::to_string(counter)) << "round " << round;
        EXPECT_EQ(s->getDoubleForKey("half", -1), counter / 2.0) << "round " << round;
        // Strictly greater, because each child flushed at least once before it was killed. A
        // missing counter would read as -1 and fail here.
        EXPECT_GT(counter, last) << "round " << round;
        last = counter;
    }
}
