/*
 * Runs the built fizzlemoor-sim program through the shell and checks its exit status, its printed
 * text and the files it writes. One helper captures standard output and the other standard error,
 * so each test sees a single stream. Level listings go through a small JSON reader into a value
 * tree, which is then compared field by field with catalogue values. The tests need the program in
 * FIZZ_BINARY_DIR and the reference level files under FIZZ_SOURCE_DIR.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// A parsed JSON value (numbers kept as doubles; enough for checking the tool's output).
struct Json {
    // Tells which of the fields below carries the value. The reader relies on these defaults: it
    // leaves them untouched for null and sets no boolean for false.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;
    // The map sorts its keys, so the order in which they were written is kept here for tests that
    // check the field order.
    std::vector<std::string> keyOrder;

    // A missing key gives a shared Null value instead of an exception, so chained lookups stay
    // valid: an absent array has 0 items and an absent number reads as 0.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        auto it = members.find(key);
        return it == members.end() ? missing : it->second;
    }
};

// A strict recursive-descent JSON reader; sets ok to false on any syntax error.
class JsonReader {
public:
    // Keeps a reference, so the text must outlive the reader. The position is not reset, so one
    // reader serves one parse.
    explicit JsonReader(const std::string& s) : s_(s) {}

    // Succeeds only if the value uses up the whole text. For "[1] x" the value ends at 3, skip
    // moves to 4, and the size is 5, so the result is false. After a failure out may be partly
    // filled.
    bool parse(Json& out) {
        skip();
        if (!value(out)) return false;
        skip();
        return pos_ == s_.size();
    }

private:
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Leaves pos_ alone on a mismatch, so the caller can try the next word. compare throws if pos_
    // lies past the end; value() rules that out before calling.
    bool literal(const char* word) {
        std::string w(word);
        if (s_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }
    // Expects pos_ on the opening quote and leaves it after the closing one. Text is appended to
    // out, so callers pass an empty string.
    bool string(std::string& out) {
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            // JSON wants control characters escaped. Without the cast, UTF-8 bytes could be
            // negative where char is signed and would be refused as well.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (pos_ >= s_.size()) return false;
                char e = s_[pos_++];
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'u':
                    if (pos_ + 4 > s_.size()) return false;
                    out += '?';
                    pos_ += 4;
                    break;
                default: return false;
                }
            } else {
                out += c;
            }
        }
        // The loop also ends when the text runs out, which means the closing quote is absent.
        if (pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }
    // Takes an optional minus, insists on a digit, then gathers number characters up to the first
    // other one. In "-12," the slice handed to stod is "-12" and pos_ stops on the comma.
    bool number(double& out) {
        std::size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return false;
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                    s_[pos_] == 'e' || s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-')) {
            ++pos_;
        }
        out = std::stod(s_.substr(start, pos_ - start));
        return true;
    }
    // Picks the form from the first character and calls itself for nested values. out must be
    // freshly made, because members and items are added to what it holds.
    bool value(Json& out) {
        skip();
        if (pos_ >= s_.size()) return false;
        char c = s_[pos_];
        if (c == '{') {
            out.kind = Json::Object;
            ++pos_;
            skip();
            // The empty object is handled before the loop, since the loop demands a key. That is
            // also why a trailing comma fails: after it, string() meets '}' instead of a quote.
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            for (;;) {
                skip();
                std::string key;
                if (!string(key)) return false;
                skip();
                if (pos_ >= s_.size() || s_[pos_] != ':') return false;
                ++pos_;
                Json v;
                if (!value(v)) return false;
                if (out.members.count(key)) return false;  // duplicate keys are a fault here
                out.keyOrder.push_back(key);
                out.members[key] = v;
                skip();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == '}') {
                    ++pos_;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            out.kind = Json::Array;
            ++pos_;
            skip();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            for (;;) {
                Json v;
                if (!value(v)) return false;
                out.items.push_back(v);
                skip();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == ']') {
                    ++pos_;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            out.kind = Json::String;
            return string(out.text);
        }
        if (literal("true")) {
            out.kind = Json::Bool;
            out.boolean = true;
            return true;
        }
        if (literal("false")) {
            out.kind = Json::Bool;
            return true;
        }
        if (literal("null")) return true;
        // Whatever is left must be a number. A misspelt word such as "tru" ends up here and fails
        // for want of a digit.
        out.kind = Json::Number;
        return number(out.number);
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

// Output and exit status of one run of the tool.
struct RunResult {
    std::string out;
    int status = -1;
};

// The arguments are pasted in unquoted, so the shell splits them into words. Standard error is
// dropped to keep the captured text pure JSON. The status stays -1 if the pipe cannot be opened or
// the shell does not exit normally.
RunResult runSim(const std::string& arguments) {
    std::string command = std::string(FIZZ_BINARY_DIR "/fizzlemoor-sim ") + arguments + " 2>/dev/null";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // pclose waits for the child and returns a wait status, not the exit code, so it has to be
    // unpacked; on Linux exit code 2 arrives as 512.
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Runs the tool and returns the first line it wrote to stderr.
std::string simError(const std::string& arguments, int& status) {
    // The order of the redirections matters: standard error is first joined to the pipe, then
    // standard output alone is sent away. Swapped, both would be lost.
    std::string command = std::string(FIZZ_BINARY_DIR "/fizzlemoor-sim ") + arguments + " 2>&1 >/dev/null";
    std::string err;
    FILE* pipe = popen(command.c_str(), "r");
    // status keeps the caller's value here. On success the full error text is returned, which lets
    // a caller check that it is just one line.
    if (!pipe) return err;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return err;
}

// Fractions are cut off, and an element that is not a number counts as 0.
std::vector<int> ints(const Json& array) {
    std::vector<int> out;
    for (const Json& v : array.items) out.push_back(int(v.number));
    return out;
}

TEST(SimLevels, PrintsEveryCatalogueLevelAsJson) {
    RunResult run = runSim("levels");
    ASSERT_EQ(0, run.status);
    Json root;
    ASSERT_TRUE(JsonReader(run.out).parse(root)) << run.out.substr(0, 400);
    ASSERT_EQ(Json::Array, root.kind);
    // Indexes 0 to 74 give 75 entries, and one more entry at position 75 carries index 100.
    ASSERT_EQ(76u, root.items.size());

    const std::vector<std::string> keys = {"index",      "columns",    "rows",     "moves",     "endCondition",
                                           "options",    "stars",      "weights",  "multipliers", "pearlPlan",
                                           "pearlSpots", "bombPlan",   "bombSpots", "locks",    "regions",
                                           "tutorialMoves", "background", "matrix"};
    for (std::size_t i = 0; i < root.items.size(); ++i) {
        const Json& level = root.items[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(Json::Object, level.kind);
        EXPECT_EQ(keys, level.keyOrder);
        int index = int(level["index"].number);
        EXPECT_EQ(i < 75 ? int(i) : 100, index);
        int columns = int(level["columns"].number), rows = int(level["rows"].number);
        EXPECT_TRUE(columns >= 5 && columns <= 8) << columns;
        EXPECT_TRUE(rows >= 6 && rows <= 8) << rows;
        const Json& matrix = level["matrix"];
        ASSERT_EQ(Json::Array, matrix.kind);
        // The matrix is stored by row: the outer array has one entry per row and each inner array
        // one per column.
        ASSERT_EQ(std::size_t(rows), matrix.items.size());
        for (const Json& row : matrix.items) {
            ASSERT_EQ(Json::Array, row.kind);
            EXPECT_EQ(std::size_t(columns), row.items.size());
        }
        EXPECT_EQ(3u, level["stars"].items.size());
        EXPECT_EQ(4u, level["weights"].items.size());
        EXPECT_EQ(4u, level["multipliers"].items.size());
        EXPECT_EQ(Json::String, level["background"].kind);
        // rfind limited to position 0 is a prefix test.
        EXPECT_EQ(0u, level["background"].text.rfind("WorldBackground/f", 0));
    }

    // Spot checks against the catalogue.
    const Json& first = root.items[0];
    EXPECT_EQ(6, int(first["moves"].number));
    EXPECT_EQ((std::vector<int>{900}), ints(first["options"]));
    EXPECT_EQ((std::vector<int>{6, 5, 4, 3}), ints(first["tutorialMoves"]));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 3}), ints(first["matrix"].items[0]));
    const Json& level38 = root.items[38];
    EXPECT_EQ((std::vector<int>{483, 185, 482, 186, 473, 175}), ints(level38["regions"]));
    EXPECT_EQ((std::vector<int>{5046, 5044}), ints(level38["bombPlan"]));
    EXPECT_EQ((std::vector<int>{104}), ints(level38["bombSpots"]));
    EXPECT_EQ("WorldBackground/f4.png", level38["background"].text);
    const Json& test = root.items[75];
    EXPECT_EQ((std::vector<int>{100}), ints(test["options"]));
    EXPECT_EQ((std::vector<int>{1000, 2000, 2500}), ints(test["stars"]));
    EXPECT_EQ((std::vector<int>{5, 1, 1, 1}), ints(test["weights"]));
}

TEST(SimLevels, SameSeedSameOutputOtherSeedOtherRandomCells) {
    RunResult a = runSim("levels --seed 42");
    RunResult b = runSim("levels --seed 42");
    RunResult c = runSim("levels --seed 43");
    RunResult d = runSim("levels");
    RunResult e = runSim("levels --seed 1");
    ASSERT_EQ(0, a.status);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    // Leaving the seed out has to give the same output as seed 1.
    EXPECT_EQ(d.out, e.out);
}

TEST(SimLevels, BadInvocationsFailWithOneLine) {
    const char* bad[] = {"", "frobnicate", "levels --seed", "levels --seed abc", "levels --seed -3",
                         "levels --bogus", "levels --seed 1x"};
    for (const char* args : bad) {
        int status = 0;
        std::string err = simError(args, status);
        EXPECT_NE(0, status) << args;
        // This must stop the test on empty text: size() - 1 would wrap round to npos, which equals
        // the result of a failed find, and the next check would pass.
        ASSERT_FALSE(err.empty()) << args;
        // The first newline must be the last character, which means exactly one line.
        EXPECT_EQ(err.size() - 1, err.find('\n')) << "one line for '" << args << "': " << err;
        EXPECT_NE(std::string::npos, err.find("fizzlemoor-sim")) << err;
    }
}

// Reads raw bytes, so line endings count in comparisons. A file that cannot be opened gives an
// empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// levels --write gives the level files of levels/; balance --levels-dir plays a changed set without a
// rebuild and refuses a bad one.
TEST(SimLevels, LevelFilesAreWrittenAndAChangedSetIsBalanced) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and leftovers under the same id are removed before
    // use.
    const fs::path dir = fs::temp_directory_path() / ("fizz-sim-levels-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_EQ(runSim("levels --write " + (dir / "all").string()).status, 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(std::string(FIZZ_SOURCE_DIR) + "/levels")) {
        ++files;
        EXPECT_EQ(fileText(dir / "all" / e.path().filename()), fileText(e.path())) << e.path().filename();
    }
    // The loop walks the reference folder, so an empty folder would pass without comparing
    // anything; the count rules that out.
    EXPECT_EQ(files, 76);

    // Level 6 with a single move cannot be won; the catalogue's level 6 is won by the bot.
    fs::create_directories(dir / "one");
    std::string level6 = fileText(dir / "all" / "level_06.txt");
    const std::size_t at = level6.find("moves 13\n");
    ASSERT_NE(at, std::string::npos);
    // "moves 13" and its newline are 9 characters, the length replaced here. The temporary stream
    // closes at the end of the statement, so the file is complete before the tool reads it.
    std::ofstream(dir / "one" / "level_06.txt") << level6.replace(at, 9, "moves 1\n");
    const std::string out = (dir / "out").string();
    ASSERT_EQ(runSim("balance --games 2 --levels 6 --out " + out).status, 0);
    EXPECT_NE(fileText(dir / "out" / "level_06.json").find("\"winRate\":1.000"), std::string::npos);
    ASSERT_EQ(runSim("balance --games 2 --levels 6 --levels-dir " + (dir / "one").string() + " --out " + out).status, 0);
    // Both runs write the same result file, so the second replaces the 1.000 of the first. With
    // two games, 0.000 means neither was won.
    EXPECT_NE(fileText(dir / "out" / "level_06.json").find("\"winRate\":0.000"), std::string::npos);

    // Only level 6 is played, yet a broken file for level 7 must make the tool refuse the whole
    // folder and name that file.
    std::ofstream(dir / "one" / "level_07.txt") << "level 7\nmoves x\n";
    int status = 0;
    const std::string err = simError("balance --games 1 --levels 6 --levels-dir " + (dir / "one").string(), status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("level_07.txt"), std::string::npos) << err;
    fs::remove_all(dir);
}

} // namespace
