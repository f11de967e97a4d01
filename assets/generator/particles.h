#pragma once

#include <filesystem>
#include <string>

// Writes the particle description named by an asset path into the assets folder; false when the
// pipeline has no settings for that name.
bool writeParticle(const std::filesystem::path& assetsDir, const std::string& name);
