// The game binary: parses the command line and hands the game to the platform's runner.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppDelegate.h"
#include "board/LevelsRepository.h"
#include "platform/backends/Runner.h"

namespace {

// A picture every run opens: an assets folder without it is not the game's.
constexpr const char* kAssetProbe = "SpriteSheets/GameSceneObjects.plist";

// The catalogue's level numbers as ranges ("0 to 74 and 100").
std::string levelRanges(const std::vector<int>& levels) {
    std::string out;
    for (std::size_t i = 0; i < levels.size();) {
        std::size_t j = i;
        while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
        if (!out.empty()) out += j + 1 == levels.size() ? " and " : ", ";
        out += std::to_string(levels[i]);
        if (j > i) out += " to " + std::to_string(levels[j]);
        i = j + 1;
    }
    return out;
}

// The checks only the game can make: its levels, its assets, its own options; "" when all is well.
std::string checkGameOptions(const platform::RunOptions& options) {
    if (options.level >= 0) {
        const std::vector<int> levels = LevelsRepository::getCatalogueLevels();
        bool known = false;
        for (int l : levels) known = known || l == options.level;
        if (!known)
            return "bad --level '" + std::to_string(options.level) + "': the levels are " + levelRanges(levels);
    }
    if (!options.assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.assetsDir, ec))
            return "bad --assets '" + options.assetsDir + "': no such folder";
        if (!std::filesystem::exists(std::filesystem::path(options.assetsDir) / kAssetProbe, ec))
            return "bad --assets '" + options.assetsDir + "': it does not hold the game's assets (no " + kAssetProbe + ")";
    }
    // The game's own options beyond the platform's, each taking a value.
    for (const auto& [key, value] : options.extra) {
        if (key != "board" && key != "lessons") return "unknown option '--" + key + "'";
        if (value.empty()) return "missing value after --" + key;
        if (key == "lessons" && value != "on" && value != "off") return "bad --lessons '" + value + "': on or off";
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    platform::RunOptions options;
    std::string error;
    const std::string program = argc > 0 ? argv[0] : "fizzlemoor";
    if (!platform::parseCommandLine(argc, argv, options, error) || (!options.help && !(error = checkGameOptions(options)).empty())) {
        std::fprintf(stderr, "%s: %s (--help lists the options)\n", program.c_str(), error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", platform::commandLineHelp(program).c_str());
        return 0;
    }
    AppDelegate app(options);
    return platform::runApplication(app, options);
}
