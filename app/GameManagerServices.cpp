// Small services of the game manager shared by the map, the level windows and the game scene.
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/GameManager.h"
#include "board/LevelsRepository.h"

namespace {

// The placeholder friends: ID, names, highest level and the phase of their score pattern.
struct FakeFriend {
    const char* id;
    const char* firstName;
    const char* lastName;
    int maxLevelReached;
    int phaseFactor;
    int phaseOffset;
};

const FakeFriend kFakeFriends[] = {
    {"0001", "Mira", "Holt", 12, 2, 0},
    {"0003", "Tobias", "Wren", 51, 3, 2},
    {"0004", "Ines", "Calloway", 30, 4, 3},
};

// Goal rows of each end condition: 's' score, 'p' pearls, 'm' colour match, 't' colour tiles.
const char* goalRows(int endCondition) {
    switch (endCondition) {
    case 1: return "s";
    case 2: return "sp";
    case 3: return "sm";
    case 4: return "spm";
    case 5: return "st";
    case 6: return "spt";
    case 7: return "smt";
    default: return "";
    }
}

} // namespace

int GameManager::getScoreForStars(int level, int n) const {
    return LevelsRepository::getInstance()->getScoreForStars(level, n + 1);
}

std::string GameManager::getMissionForLevel(int level, int row) const {
    LevelsRepository* levels = LevelsRepository::getInstance();
    if (levels->getLevel() != level) {
        levels->setLevel(level);
        std::vector<int> matrix;
        levels->GenerateInitialMatrix(matrix);
    }
    const std::string rows = goalRows(levels->getLevelEndCondition());
    if (row < 1 || row > int(rows.size())) return "";
    const std::vector<int> options = levels->getLevelEndConditionOpts();
    char buf[64];
    switch (rows[std::size_t(row - 1)]) {
    case 's':
        std::snprintf(buf, sizeof buf, "Target score: %d", options.empty() ? 0 : options[0]);
        return buf;
    case 'p':
        std::snprintf(buf, sizeof buf, "Get %d pearls", options.size() > 1 ? options[1] : 0);
        return buf;
    case 'm': return "Color match cells";
    case 't': return "Remove color tiles";
    default: return "";
    }
}

std::string GameManager::getAchievedGoals() const {
    int f = achievedGoals;
    const bool tiles = f >= 1000;
    if (tiles) f -= 1000;
    const bool match = f >= 100;
    if (match) f -= 100;
    const bool pearls = f >= 10;
    if (pearls) f -= 10;
    const bool score = f > 0;
    std::string out;
    for (const char* r = goalRows(LevelsRepository::getInstance()->getLevelEndCondition()); *r; ++r) {
        const bool reached = *r == 's' ? score : *r == 'p' ? pearls : *r == 'm' ? match : tiles;
        out += reached ? '1' : '0';
    }
    return out;
}

std::vector<Player*> GameManager::getFakeFriends() {
    if (fakeFriends.empty()) {
        for (const FakeFriend& f : kFakeFriends) {
            auto p = std::make_unique<Player>();
            p->setID(f.id);
            p->setPlayerName(f.firstName, f.lastName);
            p->setPicURL("-1");
            p->setMaxLevelReached(f.maxLevelReached);
            for (int i = 0; i < f.maxLevelReached; ++i) {
                const int lo = getScoreForStars(i, 0) / 100;
                const int hi = getScoreForStars(i, 1) / 100;
                const double k = double(f.phaseFactor * i + f.phaseOffset);
                p->setScoreForLevel(i, 100 * (lo + int((hi - lo) * 0.25 * (std::sin(k) + 1.1))));
            }
            fakeFriends.push_back(std::move(p));
        }
    }
    std::vector<Player*> out;
    for (const auto& p : fakeFriends) out.push_back(p.get());
    return out;
}

std::vector<Player*> GameManager::getSocialFriends() {
    std::vector<Player*> out = getFakeFriends();
    for (const auto& f : friends) out.push_back(f.get());
    return out;
}
