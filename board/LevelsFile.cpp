// Levels as text files: every value of a catalogue level under its own key, then its layout rows.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/CellCodes.h"
#include "board/LevelsRepository.h"
#include "platform/core/Random.h"

namespace {

// Largest level file read: a level is well under a kilobyte.
constexpr std::uintmax_t kMaxLevelFileBytes = 64 * 1024;

// A layout row with its tokens separated by one space.
std::string normalizedRow(const std::string& row) {
    // Reading words also drops leading and trailing blanks and tabs, so "  3   4 " becomes "3 4"
    // and a blank line becomes empty, which parseLevelText uses to skip it.
    std::istringstream in(row);
    std::string token, out;
    while (in >> token) out += (out.empty() ? "" : " ") + token;
    return out;
}

// The keys of the integer lists, in the order a file lists them.
struct ListKey {
    const char* name;
    // A pointer to member lets writer and parser reach the field of any definition through the
    // same table.
    std::vector<int> LevelDefinition::*list;
};
// An entry here makes a list both written and read. A new list must also be copied in
// currentDefinition and applyDefinition, or its value is lost between repository and file.
const ListKey kListKeys[] = {
    {"stars", &LevelDefinition::stars},           {"weights", &LevelDefinition::weights},
    {"multipliers", &LevelDefinition::multipliers}, {"pearlPlan", &LevelDefinition::pearlPlan},
    {"pearlSpots", &LevelDefinition::pearlSpots}, {"bombPlan", &LevelDefinition::bombPlan},
    {"bombSpots", &LevelDefinition::bombSpots},   {"locks", &LevelDefinition::locks},
    {"regions", &LevelDefinition::regions},       {"tutorialMoves", &LevelDefinition::tutorialMoves},
};

// The keys of single numbers.
struct NumberKey {
    const char* name;
    int LevelDefinition::*value;
};
const NumberKey kNumberKeys[] = {
    {"level", &LevelDefinition::level},   {"columns", &LevelDefinition::columns},
    {"rows", &LevelDefinition::rows},     {"moves", &LevelDefinition::moves},
    {"endCondition", &LevelDefinition::endCondition}, {"pearlsNeeded", &LevelDefinition::pearlsNeeded},
};

bool parseInt(const std::string& word, int& out) {
    // Nine characters keep the value within an int, at most 999999999, so std::stoi below cannot
    // go out of range.
    if (word.empty() || word.size() > 9) return false;
    std::size_t i = word[0] == '-' ? 1 : 0;
    // A lone minus sign is no number; a leading plus sign fails the digit test below.
    if (i == word.size()) return false;
    for (std::size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9') return false;
    out = std::stoi(word);
    return true;
}

} // namespace

LevelDefinition LevelsRepository::currentDefinition() const {
    LevelDefinition d;
    d.level = level;
    d.columns = numberOfColumns;
    d.rows = numberOfRows;
    d.moves = allowedTouches;
    d.endCondition = levelEndCondition;
    // The pearl goal is the second end condition option; -1 stands for none and keeps the key out
    // of a written file.
    d.pearlsNeeded = endConditionOptions.size() > 1 ? endConditionOptions[1] : -1;
    d.stars = scoreLevelsForStars;
    d.weights = colorWeights;
    d.multipliers = scoreMultipliers;
    d.pearlPlan = pearlsAddedDuringGame;
    d.pearlSpots = priorityPlacesForPearls;
    d.bombPlan = bombsAddedDuringGame;
    d.bombSpots = priorityPlacesForTimeBombs;
    d.locks = lockedBubblesInitial;
    d.regions = targetColorRegions;
    d.tutorialMoves = tutorialMoves;
    // Rows are normalized here as in the parser, so spacing makes no difference between a
    // catalogue level and the same level read from a file.
    for (const std::string& row : layoutText) d.layout.push_back(normalizedRow(row));
    return d;
}

LevelDefinition LevelsRepository::catalogueDefinition(int forLevel) {
    // Generating a board can draw random numbers, so the game's stream is copied here and put back
    // at the end. Otherwise asking for a definition would change later boards.
    const platform::Random saved = platform::Random::game();
    const int previous = level;
    std::map<int, LevelDefinition> files;
    // The loaded files are set aside so that the level is built from the catalogue and not from a
    // file that replaces it.
    files.swap(loaded);
    std::vector<int> matrix;
    setLevel(forLevel);
    // The definition is read from the repository's own fields, so the level must be generated
    // first. The matrix itself is thrown away.
    GenerateInitialMatrix(matrix);
    LevelDefinition d = currentDefinition();
    // The files return before the previous level is set again, so that call sees the same loaded
    // levels as before.
    files.swap(loaded);
    setLevel(previous);
    platform::Random::game() = saved;
    return d;
}

std::string LevelsRepository::writeLevelText(const LevelDefinition& d) {
    // The parser skips this line because its first word starts with a hash sign.
    std::string out = "# Fizzlemoor level " + std::to_string(d.level) + "\n";
    for (const NumberKey& k : kNumberKeys) {
        if (k.value == &LevelDefinition::pearlsNeeded && d.pearlsNeeded < 0) continue;
        out += std::string(k.name) + " " + std::to_string(d.*k.value) + "\n";
    }
    for (const ListKey& k : kListKeys) {
        // An empty list is still written as its bare key, which the parser reads back as an empty
        // list.
        out += k.name;
        for (int v : d.*k.list) out += " " + std::to_string(v);
        out += "\n";
    }
    // The board has to come last, since the parser takes every filled line after this key as a
    // layout row.
    out += "board\n";
    for (const std::string& row : d.layout) out += row + "\n";
    return out;
}

bool LevelsRepository::parseLevelText(const std::string& text, LevelDefinition& out, std::string& error) {
    // Values are gathered in a local definition and copied to out only after every check, so a
    // failed parse changes nothing but error.
    LevelDefinition d;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inBoard = false;
    std::vector<std::string> seen;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in an
        // editor.
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Files with Windows line ends leave a carriage return after getline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Inside the board there are no keys or comments any more: a line starting with a hash
        // sign would be a row as well.
        if (inBoard) {
            const std::string row = normalizedRow(line);
            if (row.empty()) continue;
            d.layout.push_back(row);
            continue;
        }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        // The list of seen keys serves twice, here against repeats and after the loop for the
        // required keys.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            error = where + "\"" + key + "\" is given twice";
            return false;
        }
        seen.push_back(key);
        if (key == "board") {
            inBoard = true;
            continue;
        }
        std::vector<int> values;
        std::string w;
        while (words >> w) {
            int v = 0;
            if (!parseInt(w, v)) {
                error = where + "\"" + w + "\" is not a whole number";
                return false;
            }
            values.push_back(v);
        }
        bool known = false;
        for (const NumberKey& k : kNumberKeys) {
            if (key != k.name) continue;
            if (values.size() != 1) {
                error = where + "\"" + key + "\" takes one number";
                return false;
            }
            d.*k.value = values[0];
            known = true;
        }
        for (const ListKey& k : kListKeys) {
            if (key != k.name) continue;
            // A list may have any length at this point; only stars, weights and multipliers are
            // measured later.
            d.*k.list = values;
            known = true;
        }
        if (!known) {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
    }
    // The remaining keys may be absent and then keep the defaults of LevelDefinition, and so may
    // the board, whose layout is then empty.
    for (const char* required : {"level", "columns", "rows", "moves", "endCondition", "stars", "weights", "multipliers"}) {
        if (std::find(seen.begin(), seen.end(), required) == seen.end()) {
            error = std::string("\"") + required + "\" is missing";
            return false;
        }
    }
    if (d.columns < 1 || d.columns > 8 || d.rows < 1 || d.rows > 10) {
        error = "the board must have 1 to 8 columns and 1 to 10 rows";
        return false;
    }
    if (d.moves < 1 || d.endCondition < 1 || d.endCondition > 7) {
        error = "moves must be 1 or more and endCondition 1 to 7";
        return false;
    }
    if (d.stars.size() != 3 || d.weights.size() != 4 || d.multipliers.size() != 4) {
        error = "stars takes three scores, weights and multipliers four numbers each";
        return false;
    }
    // Single zeros are allowed: 5 0 3 2 passes, while 0 0 0 0 and 5 -1 3 2 are refused.
    if (std::all_of(d.weights.begin(), d.weights.end(), [](int w) { return w <= 0; }) ||
        std::any_of(d.weights.begin(), d.weights.end(), [](int w) { return w < 0; })) {
        error = "weights must not be negative and not all zero";
        return false;
    }
    // Only too many rows are an error, and likewise too many cells in a row below; shorter boards
    // and rows pass.
    if (int(d.layout.size()) > d.rows) {
        error = "the board has more rows than \"rows\" says";
        return false;
    }
    for (const std::string& row : d.layout) {
        std::istringstream cells(row);
        std::string token;
        int n = 0;
        while (cells >> token) ++n;
        if (n > d.columns) {
            error = "the board row \"" + row + "\" has more cells than \"columns\" says";
            return false;
        }
    }
    out = d;
    return true;
}

bool LevelsRepository::loadLevelsDirectory(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    // With an error code the folder test reports a failure as false instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "'" + folder + "' is not a folder";
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so level_12.txt is
        // taken and my_level_12.txt is not.
        if (e.is_regular_file() && name.rfind("level_", 0) == 0 && e.path().extension() == ".txt")
            files.push_back(e.path());
    }
    // Directory order is unspecified, so sorting makes the result repeatable. If two files give
    // the same level number, the later name wins, and level_10.txt sorts before level_2.txt.
    std::sort(files.begin(), files.end());
    const std::vector<int> known = getCatalogueLevels();
    // Files are collected here first, so one bad file rejects the whole folder and leaves the
    // loaded levels as they were.
    std::map<int, LevelDefinition> read;
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        // On failure file_size returns the largest possible value, so a file whose size cannot be
        // read is refused here too.
        if (fs::file_size(path, ec) > kMaxLevelFileBytes) {
            error = name + ": larger than a level file can be";
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LevelDefinition d;
        std::string why;
        // A file that did not open has its fail bit set without the end-of-file bit, and this test
        // catches it.
        if (!in.good() && !in.eof()) {
            error = name + ": cannot be read";
            return false;
        }
        if (!parseLevelText(text, d, why)) {
            error = name + ": " + why;
            return false;
        }
        // The number comes from the key inside the file, not from the file name, and a file can
        // only replace a level the catalogue already has.
        if (std::find(known.begin(), known.end(), d.level) == known.end()) {
            error = name + ": the catalogue has no level " + std::to_string(d.level);
            return false;
        }
        read[d.level] = d;
    }
    if (read.empty()) {
        error = "'" + folder + "' holds no level_*.txt file";
        return false;
    }
    // Levels of this folder replace loaded ones with the same number; others loaded earlier stay.
    for (auto& [n, d] : read) loaded[n] = d;
    return true;
}

void LevelsRepository::applyDefinition(std::vector<int>& matrix, const LevelDefinition& d) {
    // This is the reverse of currentDefinition. Each field has to be set here, even to an empty
    // list, or the level would keep the value of the one before it.
    scoreLevelsForStars = d.stars;
    // The board is set up with its size before layoutRows puts the rows into the same matrix.
    setBoard(matrix, d.columns, d.rows, d.moves, d.endCondition, d.pearlsNeeded);
    layoutRows(matrix, d.layout);
    colorWeights = d.weights;
    scoreMultipliers = d.multipliers;
    pearlsAddedDuringGame = d.pearlPlan;
    priorityPlacesForPearls = d.pearlSpots;
    bombsAddedDuringGame = d.bombPlan;
    priorityPlacesForTimeBombs = d.bombSpots;
    lockedBubblesInitial = d.locks;
    targetColorRegions = d.regions;
    tutorialMoves = d.tutorialMoves;
}
