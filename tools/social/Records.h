#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/social/SocialStore.h"

namespace social {

// Characters of one level's entry in a scores or play-count string.
inline constexpr std::size_t kDigitsPerLevel = 3;
// Levels a scores or play-count string covers.
inline constexpr std::size_t kLevelsPerString = 200;

// Whether a scores or play-count string is "-1" or exactly 600 characters of the score alphabet.
bool isValidLevelString(const std::string& s);

// Whether a name is 1 to 40 bytes without control characters.
bool isValidName(const std::string& s);

// Reads the progress fields (and optional names) of an uploaded record into `out`;
// returns an empty string when they are all well formed, otherwise what is wrong.
std::string readProgress(const nlohmann::json& body, PlayerRecord& out);

// The whole record as the owner sees it.
nlohmann::json recordJson(const PlayerRecord& r);

// The fields any friend may read.
nlohmann::json publicJson(const PlayerRecord& r);

} // namespace social
