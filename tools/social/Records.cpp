/*
 * Validates the records that players upload and turns stored records into JSON. The read helpers
 * report through error text, where an empty string means success, and they write their output only
 * after the value has passed. readProgress gathers the fields in a copy and hands it over at the
 * end, so a refused upload leaves the caller's record as it was.
 */
#include "tools/social/Records.h"

#include <cmath>
#include <string_view>

#include "app/ScoreAlphabet.h"

namespace social {

namespace {

// Bounds of the numeric fields of a record.
constexpr long long kMaxCoins = 100000000;
constexpr int kMaxLevel = 200;
constexpr int kMaxLivesLimit = 100;
constexpr double kMaxGameTime = 1e10;

// Reads an integer field within [lo, hi]; returns the error text or "".
std::string readInt(const nlohmann::json& body, const char* key, long long lo, long long hi, long long& out) {
    const auto it = body.find(key);
    if (it == body.end()) return std::string(key) + " is missing";
    if (!it->is_number_integer()) return std::string(key) + " must be an integer";
    // An unsigned number can exceed the range of long long and would wrap in the conversion, so
    // one above hi becomes hi + 1 and fails the next test. With hi = 200, 18446744073709551615
    // turns into 201. This relies on hi being non-negative and below the largest long long.
    const long long v = it->is_number_unsigned() && it->get<unsigned long long>() > (unsigned long long)hi
                            ? hi + 1
                            : it->get<long long>();
    if (v < lo || v > hi)
        return std::string(key) + " must be between " + std::to_string(lo) + " and " + std::to_string(hi);
    out = v;
    return "";
}

// Reads an optional name field; returns the error text or "".
std::string readName(const nlohmann::json& body, const char* key, std::string& out) {
    const auto it = body.find(key);
    // An absent name is no error and leaves out untouched, so the stored name survives. A JSON
    // null is present but not a string, so it is refused.
    if (it == body.end()) return "";
    if (!it->is_string() || !isValidName(it->get<std::string>()))
        return std::string(key) + " must be 1 to 40 bytes without control characters";
    out = it->get<std::string>();
    return "";
}

// Reads a scores or play-count string; returns the error text or "".
std::string readLevelString(const nlohmann::json& body, const char* key, std::string& out) {
    const auto it = body.find(key);
    if (it == body.end()) return std::string(key) + " is missing";
    if (!it->is_string() || !isValidLevelString(it->get<std::string>()))
        return std::string(key) + " must be \"-1\" or 600 characters of the score alphabet";
    out = it->get<std::string>();
    return "";
}

} // namespace

bool isValidLevelString(const std::string& s) {
    if (s == "-1") return true;
    // 3 characters for each of 200 levels make the 600 that the error text names.
    if (s.size() != kDigitsPerLevel * kLevelsPerString) return false;
    const std::string_view alphabet(kScoreAlphabet);
    for (char c : s)
        if (alphabet.find(c) == std::string_view::npos) return false;
    return true;
}

bool isValidName(const std::string& s) {
    if (s.empty() || s.size() > 40) return false;
    // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string readProgress(const nlohmann::json& body, PlayerRecord& out) {
    if (!body.is_object()) return "the record must be a JSON object";
    // Starting from the stored record keeps what the upload does not set, such as id, name and
    // picURL.
    PlayerRecord r = out;
    long long maxLevel = 0, earned = 0, used = 0, active = 0, maxLives = 0;
    std::string err;
    if (!(err = readLevelString(body, "scores", r.scores)).empty()) return err;
    if (!(err = readLevelString(body, "timesPlayed", r.timesPlayed)).empty()) return err;
    if (!(err = readInt(body, "maxLevelReached", 0, kMaxLevel, maxLevel)).empty()) return err;
    if (!(err = readInt(body, "earnedCoins", 0, kMaxCoins, earned)).empty()) return err;
    if (!(err = readInt(body, "usedCoins", 0, kMaxCoins, used)).empty()) return err;
    if (!(err = readInt(body, "activeLives", 0, kMaxLivesLimit, active)).empty()) return err;
    if (!(err = readInt(body, "maxLives", 0, kMaxLivesLimit, maxLives)).empty()) return err;
    const auto rated = body.find("hasRated");
    if (rated == body.end() || !rated->is_boolean()) return "hasRated must be true or false";
    const auto time = body.find("lastTimeLifeObtained");
    if (time == body.end() || !time->is_number()) return "lastTimeLifeObtained must be a number";
    const double t = time->get<double>();
    // A NaN would slip past both comparisons, hence the separate finite test.
    if (!std::isfinite(t) || t < 0 || t > kMaxGameTime) return "lastTimeLifeObtained must be between 0 and 1e10";
    if (!(err = readName(body, "firstName", r.firstName)).empty()) return err;
    if (!(err = readName(body, "lastName", r.lastName)).empty()) return err;
    // The narrowing casts lose nothing, as readInt has already held these values to 200 and 100.
    r.maxLevelReached = int(maxLevel);
    r.earnedCoins = earned;
    r.usedCoins = used;
    r.activeLives = int(active);
    r.maxLives = int(maxLives);
    r.hasRated = rated->get<bool>();
    r.lastTimeLifeObtained = t;
    out = std::move(r);
    return "";
}

nlohmann::json recordJson(const PlayerRecord& r) {
    nlohmann::json j = publicJson(r);
    j["name"] = r.name;
    j["hasRated"] = r.hasRated;
    j["earnedCoins"] = r.earnedCoins;
    j["usedCoins"] = r.usedCoins;
    j["activeLives"] = r.activeLives;
    j["maxLives"] = r.maxLives;
    j["lastTimeLifeObtained"] = r.lastTimeLifeObtained;
    j["timesPlayed"] = r.timesPlayed;
    return j;
}

// recordJson starts from this object, so a field added here reaches friends as well as the owner.
nlohmann::json publicJson(const PlayerRecord& r) {
    return {{"id", r.id},         {"firstName", r.firstName}, {"lastName", r.lastName},
            {"picURL", r.picURL}, {"scores", r.scores},       {"maxLevelReached", r.maxLevelReached}};
}

} // namespace social
