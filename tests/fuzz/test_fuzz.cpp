// Fuzzing of the readers of outside text: input scripts, boards written as text, property lists.
// The suite runs each for a second; FIZZ_FUZZ_SECONDS=N runs each for N seconds (the fuzz_long
// build target runs them for five minutes each).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MutationFuzzer.h"
#include "board/BoardText.h"
#include "board/CellCodes.h"
#include "platform/backends/Runner.h"
#include "platform/core/Log.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/services/Plist.h"

namespace fs = std::filesystem;

namespace {

// Used when FIZZ_FUZZ_SECONDS gives no other length.
constexpr double kShortSeconds = 1.0;
// About 1.1 trillion runs. Even at a million inputs a second that would take some twelve days, so
// in practice the time limit ends a run.
constexpr long long kMaxRuns = 1LL << 40;

// The text of an error up to its first quote or digit: the kind of error, not its details.
std::string errorKind(const std::string& error) {
    // An error with no quote or digit comes back whole. "unknown cell '99'" gives "unknown cell ",
    // so messages that differ only in the quoted text share one label.
    std::string kind;
    for (char c : error) {
        if (c == '\'' || (c >= '0' && c <= '9')) break;
        kind += c;
    }
    return kind;
}

// Fails the test with the inputs that broke a promise, escaped so they can be pasted back, and
// writes each to a file of its own so the fault can be reproduced from it (a script input is a
// script the game binary plays with --script).
void expectNoFailures(const fuzz::Report& report, const char* target) {
    std::printf("%s: %lld inputs, %zu kept as seeds\n", target, report.runs, report.kept);
    // A floor on the number of inputs, so that a run which barely started can't pass just because
    // it found no failures.
    EXPECT_GT(report.runs, 100) << target;
    int index = 0;
    for (const auto& [input, broken] : report.failures) {
        // Numbering starts at 1 for each target, as in "boards-1.txt". A later run reuses the same
        // names and overwrites the files it reaches.
        const fs::path file = fs::path(FIZZ_BINARY_DIR) / "fuzz-failures" / (std::string(target) + "-" + std::to_string(++index) + ".txt");
        std::error_code ec;
        // The error code overload keeps a folder problem from throwing, so the failure below is
        // still reported.
        fs::create_directories(file.parent_path(), ec);
        // Binary mode keeps the bytes exactly as they were fed in, line endings included.
        std::ofstream(file, std::ios::binary) << input;
        std::string shown;
        // Reading the bytes as unsigned matters for the hex below: 0xC3 prints as \xc3, while a
        // negative char would widen to ffffffc3 and overrun the two digits.
        for (unsigned char c : input) {
            // The backslash itself is written as \x5c, so one in the output can only start an
            // escape.
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                shown += char(c);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                shown += buf;
            }
        }
        ADD_FAILURE() << target << ": " << broken << "\ninput: \"" << shown << "\" (written to " << file.string() << ")";
    }
}

// Gives two strings: a coarse label of how the reader behaved, and the promise it broke, empty
// when it kept them all. Refusing a script is fine as long as the message names the line.
fuzz::Outcome checkScript(const std::string& text) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    if (!platform::parseScript(text, events, error)) {
        if (error.rfind("script line ", 0) != 0) return {"bad", "an error that does not name its line: " + error};
        return {"error " + errorKind(error.substr(error.find(':') + 1)), ""};
    }
    // Starting at 0 makes the order check below refuse a negative first time as well.
    double last = 0;
    for (const platform::ScriptEvent& e : events) {
        // The finite test is needed because comparisons with NaN are false and would let it
        // through. Equal times are allowed; only a step backwards is a fault.
        if (!std::isfinite(e.time) || e.time < last || e.time > platform::kMaxRunSeconds)
            return {"bad", "an accepted time out of order or range: " + std::to_string(e.time)};
        if (!std::isfinite(e.location.x) || !std::isfinite(e.location.y))
            return {"bad", "an accepted location that is not a number"};
        if (e.id < 0 || e.id > 1000) return {"bad", "an accepted touch id out of range"};
        last = e.time;
    }
    // The label holds the event count, capped at 8, and the kind of the last event. The cap keeps
    // long scripts from each making a label of their own.
    return {"ok " + std::to_string(std::min<std::size_t>(events.size(), 8)) + " " +
                (events.empty() ? "" : std::to_string(int(events.back().kind))),
            ""};
}

// Checks what code using an accepted board relies on: its size, its cell codes, its locks and the
// shape of its off-board area. The result follows the same pattern as in checkScript.
fuzz::Outcome checkBoard(const std::string& text) {
    BoardOverride b;
    std::string error;
    if (!boardtext::parse(text, b, error)) {
        if (error.empty()) return {"bad", "a refusal without a message"};
        return {"error " + errorKind(error), ""};
    }
    if (b.rows < 1 || b.rows > boardtext::kMaxRows || b.columns < 1 || b.columns > boardtext::kMaxColumns)
        return {"bad", "an accepted board of " + std::to_string(b.columns) + " x " + std::to_string(b.rows)};
    // Cells are stored row after row with one lock level each. Rows and columns were range-checked
    // above, so the product is meaningful, and the loop below can index both arrays with one
    // counter.
    if (b.matrix.size() != std::size_t(b.rows * b.columns) || b.lockLevels.size() != b.matrix.size())
        return {"bad", "an accepted board whose cells do not fill its rows"};
    bool playable = false;
    for (std::size_t i = 0; i < b.matrix.size(); ++i) {
        const int code = b.matrix[i];
        if (!cell::isValidCode(code)) return {"bad", "an accepted cell code " + std::to_string(code)};
        // Level 0 means no lock. Levels 1 and 2 are accepted on a bubble only.
        if (b.lockLevels[i] < 0 || b.lockLevels[i] > 2 || (b.lockLevels[i] && !cell::isBubble(code)))
            return {"bad", "an accepted lock on " + std::to_string(code)};
        // One empty cell or bubble anywhere is enough to make the board playable.
        playable = playable || code == cell::kEmpty || cell::isBubble(code);
        // The cell in the same column one row on: with 5 columns, cell 7 looks at cell 12. An
        // off-board cell needs another one there, down to the last row, where the index passes the
        // end and the test is skipped.
        const std::size_t below = i + std::size_t(b.columns);
        if (code == cell::kOffBoard && below < b.matrix.size() && b.matrix[below] != cell::kOffBoard)
            return {"bad", "an accepted off-board cell above the board"};
    }
    if (!playable) return {"bad", "an accepted board with nothing to play"};
    return {"ok " + std::to_string(b.columns) + "x" + std::to_string(b.rows), ""};
}

// Reads every value of a parsed list in every way the game does; the deepest level reached.
int readAll(const platform::PlistValue& v, int depth) {
    (void)v.asBool();
    (void)v.asInt(-1);
    (void)v.asDouble(-1);
    (void)v.asString();
    // The root counts as depth 0, so a plain value gives 0 and an array holding a dictionary with
    // one entry gives 2. Array and dictionary views are both walked whatever the type, so
    // mismatched reads are tried too.
    int deepest = depth;
    for (const platform::PlistValue& child : v.asArray()) deepest = std::max(deepest, readAll(child, depth + 1));
    for (const auto& [key, child] : v.asDict()) deepest = std::max(deepest, readAll(child, depth + 1));
    return deepest;
}

fuzz::Outcome checkPlist(const std::string& xml) {
    platform::PlistValue v;
    std::string error;
    if (!platform::plist::parse(xml, v, &error)) return {"error " + errorKind(error), ""};
    const int depth = readAll(v, 0);
    // Holds the parser to a nesting limit, on which the recursion in readAll depends as well: 66
    // levels below the root pass, 67 fail.
    if (depth > 66) return {"bad", "an accepted list nested " + std::to_string(depth) + " deep"};
    if (v.type() == platform::PlistValue::Type::Dict) {
        // Any dictionary may be handed to an emitter as its description.
        auto ps = platform::RefPtr<platform::ParticleSystem>::adopt(new platform::ParticleSystem());
        // An emitter may refuse the dictionary; that is no failure. Only one that accepts it has
        // its settings checked.
        if (ps->initWithDictionary(v, "")) {
            if (ps->getTotalParticles() < 0 || ps->getTotalParticles() > platform::ParticleSystem::kMaxParticles)
                return {"bad", "an emitter with " + std::to_string(ps->getTotalParticles()) + " particles"};
            if (!std::isfinite(ps->getSpeed()) || !std::isfinite(ps->getLife()) || !std::isfinite(ps->getStartSize()))
                return {"bad", "an emitter setting that is not a number"};
            // One frame of simulation, so that odd but accepted settings are also put to use, not
            // just read back.
            ps->update(1.f / 60);
        }
    }
    // The label is the root's type, its depth capped at 6 and its number of direct entries capped
    // at 9, which keeps the set of labels small.
    return {"ok " + std::to_string(int(v.type())) + " " + std::to_string(std::min(depth, 6)) + " " +
                std::to_string(std::min<std::size_t>(v.asDict().size() + v.asArray().size(), 9)),
            ""};
}

// The particle descriptions and sprite sheets the game ships, as seeds.
std::vector<std::string> assetPlists() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code a missing folder yields an empty list instead of an exception. Directory
    // order is unspecified, so which 12 files are taken may differ between machines.
    for (auto it = fs::recursive_directory_iterator(FIZZ_TEST_ASSETS_DIR, ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->path().extension() == ".plist" && out.size() < 12) {
            std::ifstream in(it->path());
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return out;
}

TEST(Fuzz, ScriptReader) {
    // The seeds cover touches with and without an id, comments, events without a location, and
    // number forms such as 1e3 and -5.
    const std::vector<std::string> seeds = {
        "0.5 began 270 480\n0.6 moved 330 480\n0.7 ended 330 480\n",
        "# a comment\n1 began 10 20 3\n1.5 moved 11 21 3\n2 ended 12 22 3\n2.5 back\n3 background\n4 foreground\n",
        "0 began 0 0\n86400 ended 1e3 -5\n",
    };
    // 1000 and 1001 lie on either side of the highest touch id that checkScript allows.
    const std::vector<std::string> tokens = {" began ", " moved ", " ended ", " back", " background", " foreground",
                                             "#", "\n", " 1000", " 1001", ".", "e", "-", "\r"};
    platform::log::setEnabled(false);
    expectNoFailures(fuzz::run(seeds, tokens, checkScript, fuzz::secondsPerTarget(kShortSeconds), kMaxRuns, 1), "scripts");
}

TEST(Fuzz, BoardReader) {
    const std::vector<std::string> seeds = {
        "1 2 3 4 1\n2 3 4 1 2\n3 4 1 2 3\n4 1 2 3 4\n1 2 3 4 1\n2 3 4 1 2\n",
        "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2L 2 4 3\n3 1 3 1 4\n",
        "10 1, 2 ,10\n13 0 3014 4\n10301 1002 2L2 3\n20 4 1 20\n",
    };
    // L3 asks for one level more than the highest lock checkBoard accepts.
    const std::vector<std::string> tokens = {"L", "L2", "L3", " ", ",", "\n", "\t", "10", "13", "20", "0",
                                             "3014", "10301", "1001", "5004", "99999"};
    expectNoFailures(fuzz::run(seeds, tokens, checkBoard, fuzz::secondsPerTarget(kShortSeconds), kMaxRuns, 2), "boards");
}

TEST(Fuzz, PlistReader) {
    std::vector<std::string> seeds = assetPlists();
    // Has to come before the handwritten seed is added; after that the list could not be empty and
    // a wrong assets folder would go unnoticed.
    ASSERT_FALSE(seeds.empty()) << "no property lists in " << FIZZ_TEST_ASSETS_DIR;
    // Mixes emitter settings with a nested array under an unrelated key, so mutations start from
    // both scalar and container values.
    seeds.push_back("<plist><dict><key>maxParticles</key><integer>50</integer><key>particleLifespan</key>"
                    "<real>1.5</real><key>speed</key><real>80</real><key>a</key><array><true/><false/>"
                    "<string>x</string></array></dict></plist>");
    const std::vector<std::string> tokens = {"<dict>", "</dict>", "<array>", "</array>", "<key>", "</key>",
                                             "<real>", "</real>", "<integer>", "</integer>", "<string>",
                                             "</string>", "<true/>", "<false/>", "maxParticles", "&amp;", "<!--"};
    platform::log::setEnabled(false);
    expectNoFailures(fuzz::run(seeds, tokens, checkPlist, fuzz::secondsPerTarget(kShortSeconds), kMaxRuns, 3, 16384),
                     "property lists");
}

} // namespace
