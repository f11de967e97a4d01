// fizzlemoor-sim: a headless command-line tool over the game library for tests, level design and bug
// reports. Each subcommand is one entry of the command table below.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/LevelsRepository.h"
#include "platform/core/Random.h"
#include "tools/sim/Balance.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimUtil.h"

namespace {

using sim::fail;

const char* const kToolName = "fizzlemoor-sim";

// Builds JSON text by hand: numbers, strings, integer lists and objects written one key at a time.
class JsonWriter {
public:
    // Opens an object.
    void beginObject() {
        separate();
        out_ += '{';
        first_ = true;
    }
    // Closes the current object.
    void endObject() {
        out_ += '}';
        first_ = false;
    }
    // Opens an array.
    void beginArray() {
        separate();
        out_ += '[';
        first_ = true;
    }
    // Closes the current array.
    void endArray() {
        flushNewline();
        out_ += ']';
        first_ = false;
    }
    // Writes the key of the next member of an object.
    void key(const char* name) {
        separate();
        appendString(name);
        out_ += ':';
        first_ = true;
    }
    // Writes an integer.
    void value(long long v) {
        separate();
        out_ += std::to_string(v);
    }
    // Writes a string.
    void value(const std::string& s) {
        separate();
        appendString(s);
    }
    // Writes a list of integers as an array.
    void value(const std::vector<int>& list) {
        beginArray();
        for (int v : list) value(v);
        endArray();
    }
    // Puts the next element (or the closing bracket) on a new line, after any comma.
    void newline() { pendingNewline_ = true; }
    // The text written so far.
    const std::string& text() const { return out_; }

private:
    void separate() {
        if (!first_) out_ += ',';
        first_ = false;
        flushNewline();
    }
    void flushNewline() {
        if (pendingNewline_) out_ += '\n';
        pendingNewline_ = false;
    }
    void appendString(const std::string& s) {
        out_ += '"';
        for (char c : s) {
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out_ += buf;
                } else {
                    out_ += c;
                }
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool first_ = true;
    bool pendingNewline_ = false;
};

// Options shared by the subcommands.
struct CommonOptions {
    uint64_t seed = 1;
};

// Reads "--seed S"; returns false (after printing the error) on an unknown or malformed option.
bool parseOptions(const std::string& command, const std::vector<std::string>& args, CommonOptions& options,
                  int& status) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--seed") {
            long long v = 0;
            if (i + 1 >= args.size()) {
                status = fail(command, "--seed needs a value");
                return false;
            }
            if (!sim::parseWhole(args[i + 1], v) || v < 0) {
                status = fail(command, "--seed needs a whole number of 0 or more, got '" + args[i + 1] + "'");
                return false;
            }
            options.seed = uint64_t(v);
            ++i;
        } else {
            status = fail(command, "unknown option '" + a + "'");
            return false;
        }
    }
    return true;
}

// Writes one catalogue level, generated from a freshly seeded game stream, as a JSON object.
void writeLevel(JsonWriter& json, int level, uint64_t seed) {
    LevelsRepository* repo = LevelsRepository::getInstance();
    platform::Random::game().seed(seed);
    repo->setLevel(level);
    std::vector<int> matrix;
    repo->GenerateInitialMatrix(matrix);

    json.beginObject();
    json.key("index");
    json.value(level);
    json.key("columns");
    json.value(repo->getNumberOfColumns());
    json.key("rows");
    json.value(repo->getNumberOfRows());
    json.key("moves");
    json.value(repo->getNumberOfAllowedTouches());
    json.key("endCondition");
    json.value(repo->getLevelEndCondition());
    json.key("options");
    json.value(repo->getLevelEndConditionOpts());
    json.key("stars");
    json.value(repo->getScoreLevelsForStars());
    json.key("weights");
    json.value(repo->getColorWeights());
    json.key("multipliers");
    json.value(repo->getScoreMultipliers());
    json.key("pearlPlan");
    json.value(repo->getPearlAddedDuringGame());
    json.key("pearlSpots");
    json.value(repo->getPriorityPlacesForAddingPearls());
    json.key("bombPlan");
    json.value(repo->getBombAddedDuringGame());
    json.key("bombSpots");
    json.value(repo->getPriorityPlacesForAddingTimeBomb());
    json.key("locks");
    json.value(repo->getLockedBubblesInitial());
    json.key("regions");
    json.value(repo->getTargetColorRegions());
    json.key("tutorialMoves");
    json.value(repo->getTutorialMoves());
    json.key("background");
    json.value(repo->backgroundImageName());
    json.key("matrix");
    json.beginArray();
    int columns = repo->getNumberOfColumns();
    for (int r = 0; r < repo->getNumberOfRows(); ++r) {
        std::vector<int> row(matrix.begin() + r * columns, matrix.begin() + (r + 1) * columns);
        json.value(row);
    }
    json.endArray();
    json.endObject();
}

// Writes every catalogue level as a level file level_NN.txt into a folder; 0 on success.
int writeLevelFiles(const std::string& command, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    LevelsRepository* repo = LevelsRepository::getInstance();
    for (int level : LevelsRepository::getCatalogueLevels()) {
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.txt", level);
        const std::string path = (std::filesystem::path(folder) / name).string();
        std::ofstream out(path, std::ios::binary);
        out << LevelsRepository::writeLevelText(repo->catalogueDefinition(level));
        if (!out.good()) return fail(command, "cannot write '" + path + "'");
    }
    return 0;
}

// `levels [--seed S] [--write DIR]`: every catalogue level as one JSON array, or as level files.
int runLevels(const std::string& command, const std::vector<std::string>& args) {
    CommonOptions options;
    int status = 0;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--write") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) return fail(command, "--write needs a folder");
        return writeLevelFiles(command, args[i + 1]);
    }
    if (!parseOptions(command, rest, options, status)) return status;
    JsonWriter json;
    json.beginArray();
    for (int level : LevelsRepository::getCatalogueLevels()) {
        json.newline();
        writeLevel(json, level, options.seed);
    }
    json.newline();
    json.endArray();
    std::fputs(json.text().c_str(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// One subcommand: its name, what it does, and its entry point.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::string& command, const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"levels", "levels [--seed S] [--write DIR]   print every catalogue level as JSON (--write: as level files in DIR)",
     runLevels},
    {"play", "play --level N [--seed S] [--board FILE] [--moves \"R C D;...\"] [--scene [--step SECONDS]]   one JSON line per move",
     sim::runPlay},
    {"bot", "bot --level N --games G [--seed S] [--jobs J] [--policy greedy|random|strong [--rollouts K]] [--scene [--step SECONDS]] [--trace] [--buy-specials COINS]   a JSON summary (--trace: a line per move first; --buy-specials: each game starts with COINS; with 5 moves or fewer left the bot buys the dearest special they cover before a move, from level index 8; one free colour killer on index 7)",
     sim::runBot},
    {"balance",
     "balance --games G [--jobs J] [--out DIR] [--levels A-B] [--levels-dir DIR] [--seed S] [--candidates K] [--rollouts K] [--until-reached]   "
     "every level played by the goal-seeking bot: DIR/level_NN.json and DIR/balance.png",
     sim::runBalance},
};

std::string knownCommands() {
    std::string names;
    for (const Command& c : kCommands) {
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "%s: missing command (known: %s)\n", kToolName, knownCommands().c_str());
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        for (const Command& c : kCommands) std::printf("%s %s\n", kToolName, c.usage);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name == c.name) return c.run(name, args);
    }
    std::fprintf(stderr, "%s: unknown command '%s' (known: %s)\n", kToolName, name.c_str(), knownCommands().c_str());
    return 2;
}
