// The level files in levels/: the catalogue's values as text, read back by LevelsRepository.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/LevelsRepository.h"
#include "platform/core/Random.h"

namespace {

// The build has to define the macro as a string holding the source folder.
const std::string kLevelsDir = std::string(FIZZ_SOURCE_DIR) + "/levels";

// Pads to two digits, so level 6 is level_06.txt.
std::string fileName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.txt", level);
    return name;
}

// Binary mode keeps line ends as they are in the file, which the exact comparison with the written
// text relies on. A file that cannot be opened gives an empty string, and the caller checks for
// that.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct LevelFiles : ::testing::Test {
    // The repository is a singleton, so levels loaded by one test would otherwise still be in
    // force in the next.
    void TearDown() override { LevelsRepository::getInstance()->clearLoadedLevels(); }

    // The board and values the repository generates for a level from a seeded stream.
    static LevelDefinition generated(int level, std::vector<int>& matrix) {
        LevelsRepository* repo = LevelsRepository::getInstance();
        // Seeding comes before the level is set and its board generated, so equal definitions make
        // equal draws. The stream is left just after the last draw, which lets a caller compare
        // what comes next.
        platform::Random::game().seed(4242);
        repo->setLevel(level);
        repo->GenerateInitialMatrix(matrix);
        return repo->currentDefinition();
    }
};

// Every catalogue level has its file, the file holds the table's values, and writing what was read
// gives the same text back.
TEST_F(LevelFiles, EveryFileEqualsTheCatalogueAndRoundTrips) {
    LevelsRepository* repo = LevelsRepository::getInstance();
    for (int level : LevelsRepository::getCatalogueLevels()) {
        SCOPED_TRACE(fileName(level));
        const std::string text = readText(kLevelsDir + "/" + fileName(level));
        ASSERT_FALSE(text.empty());
        LevelDefinition d;
        std::string error;
        // A failed ASSERT ends the whole test, so the levels after an unreadable file go unchecked
        // in that run.
        ASSERT_TRUE(LevelsRepository::parseLevelText(text, d, error)) << error;
        EXPECT_EQ(d, repo->catalogueDefinition(level));
        EXPECT_EQ(LevelsRepository::writeLevelText(d), text);
    }
}

// A level loaded from the folder generates the very board and values the catalogue's code does, with
// the same draws from the board's stream.
TEST_F(LevelFiles, LoadedLevelsGenerateTheSameBoards) {
    // These lists run parallel to levels and must be filled before the folder is loaded, because
    // loading replaces what generated() returns.
    std::vector<std::vector<int>> tableBoards;
    std::vector<LevelDefinition> tableValues;
    std::vector<long> tableNextDraws;
    const std::vector<int> levels = LevelsRepository::getCatalogueLevels();
    for (int level : levels) {
        std::vector<int> m;
        tableValues.push_back(generated(level, m));
        tableBoards.push_back(m);
        // If the next number matches later, the loaded level consumed the stream just as the
        // table's did, even where the boards alone would not show it.
        tableNextDraws.push_back(platform::Random::game().next());
    }
    std::string error;
    ASSERT_TRUE(LevelsRepository::getInstance()->loadLevelsDirectory(kLevelsDir, error)) << error;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::vector<int> m;
        // This call also fills m and reseeds the stream, so it has to come before the two checks
        // below it.
        EXPECT_EQ(generated(levels[i], m), tableValues[i]) << "level " << levels[i];
        EXPECT_EQ(m, tableBoards[i]) << "level " << levels[i];
        EXPECT_EQ(platform::Random::game().next(), tableNextDraws[i]) << "level " << levels[i];
    }
}

// A changed file changes the level it names, and only that one.
TEST_F(LevelFiles, AChangedFileReplacesItsLevel) {
    LevelsRepository* repo = LevelsRepository::getInstance();
    LevelDefinition d = repo->catalogueDefinition(6);
    d.moves = 3;
    d.layout = {"1 1 1 . . . ."};
    repo->useDefinition(d);
    std::vector<int> m;
    const LevelDefinition got = generated(6, m);
    EXPECT_EQ(got.moves, 3);
    // Reads the current level, which is still 6 here; the generated(7, m) call below changes it.
    EXPECT_EQ(repo->getNumberOfAllowedTouches(), 3);
    // A number in the layout is put on the board as it is, and a dot becomes 0.
    EXPECT_EQ(std::vector<int>(m.begin(), m.begin() + 4), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(generated(7, m), repo->catalogueDefinition(7));
}

// Each text is appended to kGood, and message is only a part of the error expected, so the wording
// around it may change.
struct BadText {
    const char* what;
    const char* text;
    const char* message;
};

// A complete header for a board of 3 columns and 2 rows. The level number is the character at
// index 6, which the folder test counts on when it replaces it.
const char* const kGood = "level 6\ncolumns 3\nrows 2\nmoves 5\nendCondition 1\nstars 1 2 3\nweights 1 1 1 1\n"
                          "multipliers 1 1 1 1\n";

// Each text adds one mistake to the good header. "moves" is already given there, so a second one
// is a repeat; three board rows exceed the 2 declared, and four cells exceed the 3 columns.
const BadText kBadTexts[] = {
    {"unknown key", "colour 3\n", "unknown key \"colour\""},
    {"key twice", "moves 4\n", "\"moves\" is given twice"},
    {"not a number", "locks 101 1o2\n", "\"1o2\" is not a whole number"},
    {"two numbers for one", "pearlsNeeded 1 2\n", "\"pearlsNeeded\" takes one number"},
    {"too many rows", "board\n1 2 3\n1 2 3\n1 2 3\n", "more rows"},
    {"too many cells", "board\n1 2 3 4\n", "more cells"},
};

TEST_F(LevelFiles, MalformedTextsAreRefusedNamingTheProblem) {
    LevelDefinition d;
    std::string error;
    // The header has to parse on its own merits first, or the refusals below could have another
    // cause. One board row out of two is accepted.
    ASSERT_TRUE(LevelsRepository::parseLevelText(std::string(kGood) + "board\n1 2 3\n", d, error)) << error;
    EXPECT_EQ(d.layout, (std::vector<std::string>{"1 2 3"}));
    for (const BadText& b : kBadTexts) {
        // Cleared so that a message left from the previous text cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(LevelsRepository::parseLevelText(std::string(kGood) + b.text, d, error)) << b.what;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.what << ": " << error;
    }
    EXPECT_FALSE(LevelsRepository::parseLevelText("level 6\ncolumns 3\n", d, error));
    // Other keys are missing as well, but the message has to name "rows".
    EXPECT_NE(error.find("\"rows\" is missing"), std::string::npos) << error;
}

// A folder with a level the catalogue does not have loads nothing.
TEST_F(LevelFiles, AFolderWithAnUnknownLevelLoadsNothing) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fizz-levels-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the folder is read.
    std::ofstream(dir / "level_06.txt") << std::string(kGood) << "board\n";
    std::ofstream(dir / "level_99.txt") << std::string(kGood).replace(6, 1, "99") << "board\n";
    std::string error;
    LevelsRepository* repo = LevelsRepository::getInstance();
    EXPECT_FALSE(repo->loadLevelsDirectory(dir.string(), error));
    EXPECT_NE(error.find("no level 99"), std::string::npos) << error;
    std::vector<int> m;
    // level_06.txt is valid, yet it is not applied either: the folder is taken whole or not at
    // all.
    EXPECT_EQ(generated(6, m), repo->catalogueDefinition(6));
    std::filesystem::remove(dir / "level_99.txt");
    // With the unknown level gone the same folder loads, although it holds just one level. The 5
    // moves come from kGood.
    EXPECT_TRUE(repo->loadLevelsDirectory(dir.string(), error)) << error;
    EXPECT_EQ(generated(6, m).moves, 5);
    std::filesystem::remove_all(dir);
}

} // namespace
