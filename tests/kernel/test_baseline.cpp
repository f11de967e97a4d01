// The recorded games of tests/kernel/baseline replayed through fizzlemoor-sim: same seed and same touches
// give the same boards, scores, moves, goals and frame counts through the game scene (--scene), and the
// same lines but the frames on the rules engine alone. A time bomb's code may differ in its
// timer and a colour tile's in its passes only (the recorded boards kept the starting counts, which
// lived in the pieces); processor time is never compared.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/CellCodes.h"

namespace {

using nlohmann::json;

const std::string kBaselineDir = std::string(FIZZ_SOURCE_DIR) + "/tests/kernel/baseline";

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the simulator with the arguments and returns its output lines (status in status).
std::vector<std::string> runSim(const std::vector<std::string>& args, int& status) {
    std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor-sim";
    for (const std::string& a : args) cmd += " " + shellQuoted(a);
    std::vector<std::string> lines;
    status = -1;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int st = pclose(p);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line as compared: time bombs reduced to their kind, tiles to their colour, processor time dropped
// (and the frames, which only the scene's clock counts, unless keepFrames).
json comparable(const std::string& line, bool keepFrames = true) {
    json j = json::parse(line);
    j.erase("cpuMsPerGame");
    if (!keepFrames) j.erase("frames");
    if (j.contains("matrix"))
        for (json& row : j["matrix"])
            for (json& value : row) {
                const int code = value.get<int>();
                if (cell::isColorTile(code))
                    value = cell::colorTileCode(1, cell::colorTileColor(code));
                else if (cell::isTimeBomb(code))
                    value = cell::kTimeBomb;
            }
    return j;
}

std::vector<std::filesystem::path> baselineFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(kBaselineDir))
        if (e.path().extension() == ".jsonl") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Baseline, EveryRecordedGamePlaysTheSame) {
    const std::vector<std::filesystem::path> files = baselineFiles();
    ASSERT_GE(files.size(), 10u) << "the recorded games are missing from " << kBaselineDir;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path);
        std::string argsLine, line;
        ASSERT_TRUE(std::getline(in, argsLine));
        std::vector<std::string> expected;
        while (std::getline(in, line))
            if (!line.empty()) expected.push_back(line);
        std::vector<std::string> args = json::parse(argsLine).get<std::vector<std::string>>();
        for (bool scene : {true, false}) {
            SCOPED_TRACE(scene ? "through the scene" : "on the rules engine alone");
            std::vector<std::string> run = args;
            if (scene) run.push_back("--scene");
            int status = -1;
            const std::vector<std::string> got = runSim(run, status);
            ASSERT_EQ(status, 0);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(json::parse(got[i]).contains("frames"), scene && json::parse(expected[i]).contains("frames"));
                ASSERT_EQ(comparable(got[i], scene), comparable(expected[i], scene))
                    << "line " << i + 2 << "\n got: " << got[i] << "\n expected: " << expected[i];
            }
        }
    }
}

// A bomb's kind and a tile's colour are all the comparison keeps of their codes.
TEST(Baseline, OnlyTimeBombTimersAndTilePassesAreIgnored) {
    const json a = comparable(R"({"matrix":[[7014,1]],"score":5})");
    EXPECT_EQ(a, comparable(R"({"matrix":[[3014,1]],"score":5})"));
    EXPECT_NE(a, comparable(R"({"matrix":[[7014,2]],"score":5})"));
    EXPECT_NE(a, comparable(R"({"matrix":[[7014,1]],"score":6})"));
    EXPECT_NE(comparable(R"({"matrix":[[1004]]})"), comparable(R"({"matrix":[[2004]]})"));
    EXPECT_EQ(comparable(R"({"matrix":[[30302]]})"), comparable(R"({"matrix":[[10302]]})"));
    EXPECT_NE(comparable(R"({"matrix":[[30302]]})"), comparable(R"({"matrix":[[30303]]})"));
}

} // namespace
