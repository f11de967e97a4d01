#pragma once
// Reads the asset manifest, so that any test can check that the names the game opened are listed.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fizztest {

// One manifest line: its kind, the sheet of a frame, and the asset or frame name.
struct ManifestEntry {
    std::string kind, sheet, name;
};

// Every entry of the manifest kept beside the asset generators.
inline std::vector<ManifestEntry> readManifest(
    const std::filesystem::path& path = std::filesystem::path(FIZZ_SOURCE_DIR) / "assets" / "manifest.txt") {
    std::ifstream in(path);
    std::vector<ManifestEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto sp = line.find(' ');
        if (sp == std::string::npos) continue;
        ManifestEntry e{line.substr(0, sp), "", line.substr(sp + 1)};
        if (e.kind == "frame") {
            auto sp2 = e.name.find(' ');
            e.sheet = e.name.substr(0, sp2);
            e.name = e.name.substr(sp2 + 1);
        }
        out.push_back(e);
    }
    return out;
}

// Every name the manifest lists: files, frames, sheets and their pictures, particles, fonts, sounds.
inline std::set<std::string> manifestNames() {
    std::set<std::string> names;
    for (const auto& e : readManifest()) {
        names.insert(e.name);
        if (e.kind == "sheet") names.insert(std::filesystem::path(e.name).replace_extension(".png").string());
    }
    return names;
}

// The opened asset names (for example FileUtils::getOpened()) that the manifest does not list;
// absolute paths (downloaded pictures in the writable folder) are not assets and are skipped.
inline std::vector<std::string> unlistedAssets(const std::vector<std::string>& opened) {
    static const std::set<std::string> listed = manifestNames();
    std::vector<std::string> out;
    for (const auto& n : opened)
        if (!n.empty() && n[0] != '/' && !listed.count(n)) out.push_back(n);
    return out;
}

} // namespace fizztest
