#include "app/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bridges/GameHooks.h"
#include "app/ScoreAlphabet.h"

const int Player::decoderBase = 64;
const std::string Player::scoreDecoder = kScoreAlphabet;

namespace {

// Position of a character in the alphabet, or -1.
int digitValue(char c) {
    const auto pos = Player::scoreDecoder.find(c);
    return pos == std::string::npos ? -1 : int(pos);
}

// Two decimal digits at least ("05", "29", "123").
std::string twoDigits(long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

// Whole seconds of a (possibly huge or invalid) span, truncated toward zero and kept in range.
long long wholeSeconds(double span) {
    if (std::isnan(span)) return 0;
    constexpr double kLimit = 9.0e15;
    return (long long)std::trunc(std::clamp(span, -kLimit, kLimit));
}

} // namespace

Player::Player() = default;

double Player::getTimeNow() { return GameHooks::now(); }

int Player::updateLives() {
    const double now = getTimeNow();
    if (!std::isfinite(lastTimeLifeObtained) || lastTimeLifeObtained > now) lastTimeLifeObtained = now;
    const long long elapsed = wholeSeconds(now - lastTimeLifeObtained);
    const long long periods = elapsed < 1 ? 0 : elapsed / kLifePeriod;
    const long long lives = std::min<long long>(maxLives, (long long)activeLives + periods);
    activeLives = int(lives);
    lastTimeLifeObtained += double(periods) * kLifePeriod;
    return int(std::min<long long>(periods, 0x7fffffff));
}

void Player::onPlayPressed() {
    if (activeLives == maxLives) lastTimeLifeObtained = getTimeNow();
    activeLives = std::max(0, activeLives - 1);
    const int level = GameHooks::level();
    if (level >= 0 && level < kLevelCapacity) ++timesPlayed[level];
}

void Player::onWin() { activeLives = std::min(maxLives, activeLives + 1); }

void Player::onLose() {}

int Player::getScoreForLevel(int level) const {
    return level >= 0 && level < kLevelCapacity ? scores[level] : 0;
}

void Player::setScoreForLevel(int level, int score) {
    if (level >= 0 && level < kLevelCapacity) scores[level] = score;
}

int Player::getTimesPlayedForLevel(int level) const {
    return level >= 0 && level < kLevelCapacity ? timesPlayed[level] : 0;
}

void Player::setTimesPlayedForLevel(int level, int count) {
    if (level >= 0 && level < kLevelCapacity) timesPlayed[level] = count;
}

void Player::setPlayerName(const std::string& first, const std::string& last) {
    firstName = first;
    lastName = last;
}

void Player::copyDataFrom(const Player* other) {
    if (!other || other == this) return;
    maxLevelReached = other->maxLevelReached;
    lastTimeLifeObtained = other->lastTimeLifeObtained;
    earnedCoins = other->earnedCoins;
    usedCoins = other->usedCoins;
    maxLives = other->maxLives;
    activeLives = other->activeLives;
    hasRated = other->hasRated;
    firstName = other->firstName;
    lastName = other->lastName;
    picURL = other->picURL;
    ID = other->ID;
    std::copy(std::begin(other->scores), std::end(other->scores), std::begin(scores));
    std::copy(std::begin(other->timesPlayed), std::end(other->timesPlayed), std::begin(timesPlayed));
}

std::string Player::numberToEncodedString(int n) const {
    n = std::clamp(n, 0, kMaxEncodable);
    std::string out(3, ' ');
    out[0] = scoreDecoder[std::size_t(n % decoderBase)];
    out[1] = scoreDecoder[std::size_t((n / decoderBase) % decoderBase)];
    out[2] = scoreDecoder[std::size_t(n / (decoderBase * decoderBase))];
    return out;
}

int Player::encodedStringToNumber(const std::string& s) {
    if (s.size() < 3) return -1;
    const int p0 = digitValue(s[0]), p1 = digitValue(s[1]), p2 = digitValue(s[2]);
    if (p0 < 0 || p1 < 0 || p2 < 0) return -1;
    return p0 + decoderBase * (p1 + decoderBase * p2);
}

std::string Player::getStringScores() const {
    std::string out;
    out.reserve(3 * kLevelCapacity);
    for (int score : scores) out += numberToEncodedString(score / 10);
    return out;
}

void Player::setScoresByString(const std::string& s) {
    for (int i = 0; 3 * (i + 1) <= int(s.size()) && i < kLevelCapacity; ++i) {
        const int v = encodedStringToNumber(s.substr(std::size_t(3 * i), 3));
        if (v >= 0) scores[i] = 10 * v;
    }
}

std::string Player::getStringTimesPlayed() const {
    std::string out;
    out.reserve(3 * kLevelCapacity);
    for (int count : timesPlayed) out += numberToEncodedString(count);
    return out;
}

void Player::setTimesPlayedByString(const std::string& s) {
    for (int i = 0; 3 * (i + 1) <= int(s.size()) && i < kLevelCapacity; ++i) {
        const int v = encodedStringToNumber(s.substr(std::size_t(3 * i), 3));
        if (v >= 0) timesPlayed[i] = v;
    }
}

std::string Player::getStringTimeRemainedNextLive() {
    updateLives();
    if (activeLives >= maxLives) return "";
    const long long remaining = wholeSeconds(kLifePeriod - (getTimeNow() - lastTimeLifeObtained));
    if (remaining < 0) return "";
    return twoDigits(remaining / 60) + ":" + twoDigits(remaining % 60);
}

std::string Player::getStringTimeRemainedNextSpin() const {
    const long long remaining = wholeSeconds(kSpinInterval - (getTimeNow() - lastChanceWheelSpin));
    if (remaining <= 0) return "0";
    return twoDigits(remaining / 3600) + ":" + twoDigits((remaining % 3600) / 60) + ":" + twoDigits(remaining % 60);
}
