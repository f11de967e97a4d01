#pragma once

#include <string>

// The record of one person known to the game: the main user, a social friend or a placeholder friend.
// Identity, progress per level, and (for the main user) lives, coins, rating and chance-wheel data.
class Player {
public:
    // Number of levels each progress array can hold.
    static constexpr int kLevelCapacity = 200;
    // Seconds it takes to regenerate one life.
    static constexpr int kLifePeriod = 1800;
    // Seconds between two chance-wheel spins (the wheel says "come back tomorrow").
    static constexpr int kSpinInterval = 86400;
    // Largest number the three-character encoding can hold (64^3 - 1).
    static constexpr int kMaxEncodable = 262143;

    // Base of the number encoding.
    static const int decoderBase;
    // The 64 characters of the number encoding, each digit value at its position.
    static const std::string scoreDecoder;

    // A blank record with the starting values (5 coins earned, 5 lives at most, none active).
    Player();

    // The game clock: seconds since 1 January 2000 00:00:00 local time.
    static double getTimeNow();

    // Credits the lives regenerated since the last credit; returns the whole periods that passed.
    int updateLives();
    // Spends a life and counts a play of the active level.
    void onPlayPressed();
    // Gives back the life spent on a won level.
    void onWin();
    // A lost level changes nothing.
    void onLose();

    // Time from which the next life regeneration is counted.
    double getLastTimeLifeObtained() const { return lastTimeLifeObtained; }
    void setLastTimeLifeObtained(double t) { lastTimeLifeObtained = t; }
    // Time at which the last chance-wheel prize was dismissed.
    double getLastChanceWheelSpin() const { return lastChanceWheelSpin; }
    void setLastChanceWheelSpin(double t) { lastChanceWheelSpin = t; }
    // Extra moves won on the wheel and not used yet (set replaces the count).
    int getWonExtraMoves() const { return wonExtraMoves; }
    void setWonExtraMoves(int n) { wonExtraMoves = n; }
    // Identifier: "-1" for a local main user, the network id otherwise.
    const std::string& getID() const { return ID; }
    void setID(const std::string& id) { ID = id; }
    // Index of the highest unlocked level.
    int getMaxLevelReached() const { return maxLevelReached; }
    void setMaxLevelReached(int level) { maxLevelReached = level; }
    // Best score of a level (0 for an index outside the record).
    int getScoreForLevel(int level) const;
    void setScoreForLevel(int level, int score);
    // Plays counted for a level (0 for an index outside the record).
    int getTimesPlayedForLevel(int level) const;
    void setTimesPlayedForLevel(int level, int count);
    // Picture address; "-1" means no picture.
    const std::string& getPicURL() const { return picURL; }
    void setPicURL(const std::string& url) { picURL = url; }
    // Sets the first and last names.
    void setPlayerName(const std::string& first, const std::string& last);
    // 0: the first name; any other value: the last name.
    const std::string& getPlayerName(int which) const { return which == 0 ? firstName : lastName; }

    // Copies identity and progress from another record, but not the wheel data.
    void copyDataFrom(const Player* other);

    // Three characters, least significant digit first; values outside the range are clamped.
    std::string numberToEncodedString(int n) const;
    // Decodes the first three characters; -1 when there are fewer or one is not in the alphabet.
    static int encodedStringToNumber(const std::string& s);

    // The 600-character form of the scores (each divided by 10).
    std::string getStringScores() const;
    // Reads scores from their string form; groups that do not decode leave their level unchanged.
    void setScoresByString(const std::string& s);
    // The 600-character form of the play counts.
    std::string getStringTimesPlayed() const;
    // Reads play counts from their string form, like setScoresByString.
    void setTimesPlayedByString(const std::string& s);

    // "mm:ss" until the next life, or "" when the lives are full.
    std::string getStringTimeRemainedNextLive();
    // "hh:mm:ss" until the wheel may turn again, or "0" when it may turn now.
    std::string getStringTimeRemainedNextSpin() const;

private:
    int wonExtraMoves = 0;
    std::string ID = " ";
    int maxLevelReached = 0;
    int scores[kLevelCapacity] = {};
    int timesPlayed[kLevelCapacity] = {};
    std::string firstName = " ";
    std::string lastName = " ";
    std::string picURL = " ";
    double lastTimeLifeObtained = 0;
    double lastChanceWheelSpin = 0;

public:
    // Coins earned in total.
    int earnedCoins = 5;
    // Coins spent in total (never above earnedCoins).
    int usedCoins = 0;
    // The user has rated the app.
    bool hasRated = false;
    // Most lives the user can hold.
    int maxLives = 5;
    // Lives available now.
    int activeLives = 0;
};
