// A move: removal and scoring, special bubbles and their waves, bought special bubbles.

#include <algorithm>

#include "board/CellCodes.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"

using namespace platform;

// ------------------------------------------------------------------ removal

float GameKernel::RemoveOrUnlockBubble(int row, int column, float delay) {
    BubbleObject* b = bubbleAt(row, column);
    if (!b) return 0;
    if (b->isBubbleLocked()) {
        const float d = b->UnlockBubble(delay);
        if (!b->isBubbleLocked() && b->isShiningSuppressedForLock()) {
            b->setSuppressBubbleShineForLock(false);
            b->ShineBubble(true);
        }
        return d;
    }
    if (b->getBubbleType() == cell::kPlain) {
        const float d = b->RemoveBubble(delay);
        cellRef(row, column) = cell::kEmpty;
        return d;
    }
    if (b->isBubbleActivatedBubbleForExplodingSpecial()) return 0.05f;
    const float d = b->activateBubbleForExplodingSpecial(delay);
    activatedSpecials_.push_back(b);
    return d;
}

int GameKernel::CalculateScore(int count, int color) const {
    if (color == 0) return count * 100;
    const int multiplier = repository_ ? repository_->getScoreMultiplier(color) : 1;
    return count * multiplier * 100;
}

void GameKernel::RemoveBubbles() {
    activatedSpecials_.clear();
    state_.bombsArmed = 0;
    state_.pendingUpgradeType = -1;

    const int key = touchedKey();
    const int r0 = cell::keyRow(key), c0 = cell::keyColumn(key);
    if (!key || !inside(r0, c0)) return;
    const int k = cellAt(r0, c0) % 1000;
    state_.moveScore = 0;

    Walk w = walkSelection(r0, c0, state_.moveDirection, k, true);
    if (w.bubbles.size() < 3) {
        log::print("Not enough bubbles to remove");
        rejectReleaseWithoutMove();
        return;
    }
    cancelHintTimer();
    state_.actionInProcess = true;

    const bool touchedPlain = cellAt(r0, c0) < 1000;
    float T = RemoveOrUnlockBubble(r0, c0, 0.6f);
    int n = touchedPlain ? 1 : 0;
    const std::size_t N = w.bubbles.size();
    for (std::size_t i = 0; i < N; ++i) {
        const int r = cell::keyRow(w.bubbles[i]), c = cell::keyColumn(w.bubbles[i]);
        const int code = cellAt(r, c);
        if (code % 1000 != k) continue;
        if (i == N - 1 && n + 1 > 3 && code == k) {
            BubbleObject* b = bubbleAt(r, c);
            if (b && b->isBubbleLocked()) {
                T = std::max(T, b->UnlockBubble(0.12f));
            } else {
                state_.pendingUpgradeRow = r;
                state_.pendingUpgradeColumn = c;
                state_.pendingUpgradeType = upgradeTypeFor(n + 1, state_.moveDirection);
            }
            ++n;
            continue;
        }
        const float delay = 0.6f + float(Random::cosmetic().mod(100)) * 0.3f / 100.f;
        const bool wasLocked = bubbleLocked(r, c);
        T = std::max(T, RemoveOrUnlockBubble(r, c, delay));
        if (!wasLocked) ++n;
    }

    // The cell code holds a tile's passes left; its piece only shows them.
    for (int tileKey : w.tiles) {
        const int r = cell::keyRow(tileKey), c = cell::keyColumn(tileKey);
        const int code = cellAt(r, c);
        auto* tile = dynamic_cast<ColorTile*>(GetBubbleFromMatrix(r, c));
        if (tile) tile->ActivateTile(false);
        if (cell::colorTilePasses(code) < 2) {
            if (tile) tile->finishAndExplode();
            cellRef(r, c) = cell::kEmpty;
            pieceRef(r, c) = nullptr;
        } else {
            cellRef(r, c) = cell::colorTileCode(cell::colorTilePasses(code) - 1, cell::colorTileColor(code));
            if (tile) tile->reduceNumberOfMoves();
        }
    }

    state_.moveScore = CalculateScore(n, k);
    const int lastKey = w.bubbles.back();
    const Vec2 last = getPositionForCell(cell::keyRow(lastKey), cell::keyColumn(lastKey));
    const Vec2 p(0.7f * last.x + 0.3f * state_.touchStart.x, 0.7f * last.y + 0.3f * state_.touchStart.y);
    if (activeScene_) activeScene_->ShowFlyingScore(state_.moveScore, p, k, 0.05f);

    after(T, "onBubblesRemoved", &GameKernel::onBubblesRemoved);
    after(T + 0.25f, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix);
}

void GameKernel::onBubblesRemoved(float) {
    log::print("On bubblesremoved in action");
    addScore(state_.moveScore, 0.15f);
    if (!state_.bonusPhase) state_.movesLeft = state_.movesLeft - 1;
    if (dashboard_) dashboard_->UpdateNumberOfTouches(state_.movesLeft);
}

void GameKernel::updatePearlCounter(float) {
    if (dashboard_) dashboard_->updatePearlCounter(state_.pearlsCollected);
}

void GameKernel::CheckForGameNotes() {
    if (state_.gameOver || state_.bonusPhase) return;
    const int s = state_.specialsExploded;
    if (s == 3)
        sceneNote(1);
    else if (s == 4)
        sceneNote(2);
    else if (s >= 5)
        sceneNote(3);
}

// ------------------------------------------------------------------ special bubbles

void GameKernel::UpgradeBubbles(float) {
    log::print("Upgraing bubbles ...");
    if (state_.pendingUpgradeType == -1) {
        UpdateTimeBomb(0);
        return;
    }
    const int r = state_.pendingUpgradeRow, c = state_.pendingUpgradeColumn;
    const int type = state_.pendingUpgradeType;
    if (type < cell::kHorizontalLine || type > cell::kColorKiller) {
        log::print("Unknown bubble type to upgrade");
    } else if (inside(r, c) && cell::isBubble(cellAt(r, c)) && bubbleAt(r, c)) {
        cellRef(r, c) += cell::typeOffset(type);
        bubbleAt(r, c)->UpgradeBubble(type);
    }
    log::print("Bubble upgrade finished");
    state_.pendingUpgradeType = -1;
    after(0.05f, "UpdateTimeBomb", &GameKernel::UpdateTimeBomb);
}

void GameKernel::RemoveActivatedSpecialBubble(float) {
    std::vector<BubbleObject*> wave = activatedSpecials_;
    const int m = int(wave.size());
    state_.specialsExploded += m;
    log::print("Checking for removing special bubbles ...");
    if (m == 0) {
        after(0, "CheckForBombExplosion", &GameKernel::CheckForBombExplosion);
        return;
    }
    // Keep the wave's bubbles alive while they leave the board; their pops may end at once.
    for (BubbleObject* b : wave) b->retain();
    float D = 0;
    for (BubbleObject* b : wave) {
        int r = 0, c = 0;
        // The cell whose piece is this bubble (its drawn position may be mid-animation).
        for (int rr = 1; rr <= state_.rows && !r; ++rr)
            for (int cc = 1; cc <= state_.columns; ++cc)
                if (GetBubbleFromMatrix(rr, cc) == b) {
                    r = rr;
                    c = cc;
                    break;
                }
        if (!r) {
            const int key = getRowAndColumnForLocation(b->getPosition());
            r = cell::keyRow(key);
            c = cell::keyColumn(key);
            if (!key || GetBubbleFromMatrix(r, c) != b) continue;
        }
        D = std::max(D, RemoveBubblesAroundTheSpecialBubble(r, c));
        D = std::max(D, b->RemoveBubble(0.02f));
        cellRef(r, c) = cell::kEmpty;
        pieceRef(r, c) = nullptr;
    }
    for (BubbleObject* b : wave) {
        auto it = std::find(activatedSpecials_.begin(), activatedSpecials_.end(), b);
        if (it != activatedSpecials_.end()) activatedSpecials_.erase(it);
    }
    for (BubbleObject* b : wave) b->release();
    if (activatedSpecials_.empty()) CheckForGameNotes();
    after(D, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix);
}

float GameKernel::RemoveBubblesAroundTheSpecialBubble(int row, int column) {
    const int k = cellAt(row, column) % 1000;
    if (k > 4) return 0.05f;
    BubbleObject* self = bubbleAt(row, column);
    const int type = self ? self->getBubbleType() : cell::bubbleTypeOfCode(cellAt(row, column));
    float R = 0.05f;
    int s = 0;
    auto touch = [&](int r, int c, float t) {
        if (!inside(r, c) || !cell::isBubble(cellAt(r, c))) return;
        BubbleObject* b = bubbleAt(r, c);
        if (!b) return;
        if (!b->isBubbleLocked()) {
            const int color = cellAt(r, c) % 1000;
            const int mult = repository_ ? repository_->getScoreMultiplier(color) : 1;
            if (activeScene_) activeScene_->ShowFlyingScore(mult * 100, b->getPosition(), color, t);
            s += mult;
        }
        R = std::max(R, RemoveOrUnlockBubble(r, c, t));
    };
    auto rowSweep = [&]() {
        for (int c = 1; c <= state_.columns; ++c) touch(row, c, 0.15f * float(std::abs(c - column)));
    };
    auto columnSweep = [&]() {
        for (int r = 1; r <= state_.rows; ++r) touch(r, column, 0.15f * float(std::abs(r - row)));
    };
    auto blastDelay = []() { return 0.7f + float(Random::cosmetic().mod(100)) * 0.4f / 100.f; };
    switch (type) {
    case cell::kHorizontalLine: rowSweep(); break;
    case cell::kVerticalLine: columnSweep(); break;
    case cell::kCross:
        rowSweep();
        columnSweep();
        break;
    case cell::kAreaBlast:
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                if (!(r == row && c == column)) touch(r, c, blastDelay());
        break;
    case cell::kColorKiller: {
        std::vector<int> keys;
        for (int r = 1; r <= state_.rows; ++r)
            for (int c = 1; c <= state_.columns; ++c)
                if (!(r == row && c == column) && cellAt(r, c) % 1000 == k && cell::isBubble(cellAt(r, c)))
                    keys.push_back(cell::cellKey(r, c));
        if (self) self->setRowColForSameColorBubbles(keys);
        for (int key : keys) touch(cell::keyRow(key), cell::keyColumn(key), blastDelay());
        break;
    }
    default: break;
    }
    addScore(CalculateScore(s, 0), R);
    return R;
}

void GameKernel::ActivateAllSpecialBubbles(float) {
    float longest = 0;
    for (int r = 1; r <= state_.rows; ++r)
        for (int c = 1; c <= state_.columns; ++c) {
            if (!cell::isSpecialBubble(cellAt(r, c))) continue;
            BubbleObject* b = bubbleAt(r, c);
            if (!b || b->isBubbleActivatedBubbleForExplodingSpecial()) continue;
            longest = std::max(longest, b->activateBubbleForExplodingSpecial(0.05f));
            activatedSpecials_.push_back(b);
        }
    after(longest + 0.05f, "RemoveActivatedSpecialBubble", &GameKernel::RemoveActivatedSpecialBubble);
}

void GameKernel::spendBonusMove() {
    state_.movesLeft = std::max(0, state_.movesLeft - 1);
    if (dashboard_) dashboard_->UpdateNumberOfTouches(state_.movesLeft);
}

void GameKernel::AddRandomSpecialBubble(float) {
    // Cells are drawn until one holds an unlocked plain bubble; a board without one would never
    // end the search, so after a bounded number of draws the move is spent without a conversion.
    int row = 0, column = 0;
    bool found = false;
    for (int draw = 0; draw < kMaxBonusPickDraws && state_.rows > 0 && state_.columns > 0; ++draw) {
        const int r = int(Random::game().mod(state_.rows)) + 1;
        const int c = int(Random::game().mod(state_.columns)) + 1;
        const int code = cellAt(r, c);
        if (code >= 1 && code <= 4 && bubbleAt(r, c) && !bubbleLocked(r, c)) {
            row = r;
            column = c;
            found = true;
            break;
        }
    }
    if (!found) {
        log::print("No plain bubble found for the bonus, the move is spent");
        spendBonusMove();
        return;
    }
    const int color = cellAt(row, column);
    if (activeScene_) activeScene_->TransformTouchToSpecialBubble(row, column, color);
    static const int kinds[4] = {cell::kHorizontalLine, cell::kVerticalLine, cell::kCross, cell::kAreaBlast};
    const int type = kinds[Random::game().mod(4)];
    cellRef(row, column) += cell::typeOffset(type);
    bubbleAt(row, column)->UpgradeBubble(type);
    spendBonusMove();
}

// ------------------------------------------------------------------ bought special bubbles

void GameKernel::onUserAsksAddingSpecialBubble(int type) {
    cancelHintTimer();
    state_.userSpecialType = type;
    state_.userSpecialRequest = true;
}

void GameKernel::cancelUserSpecialBubbleRequest() {
    state_.userSpecialRequest = false;
    log::print("On bubble convertion canceled");
    if (shopHooks_.onSpecialCanceled) shopHooks_.onSpecialCanceled();
}

void GameKernel::completedUserSpecialBubbleRequest() {
    state_.userSpecialRequest = false;
    log::print("On bubble convertion completed");
    if (shopHooks_.onSpecialCompleted) shopHooks_.onSpecialCompleted();
}

void GameKernel::convertBubbleToSpecialBubbleByUserRequest() {
    const int key = touchedKey();
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    if (!key || !inside(r, c)) return;
    BubbleObject* b = bubbleAt(r, c);
    if (!b) return;
    float u = 0;
    if (state_.userSpecialType >= cell::kHorizontalLine && state_.userSpecialType <= cell::kColorKiller) {
        cellRef(r, c) = cellAt(r, c) % 1000 + cell::typeOffset(state_.userSpecialType);
        u = b->UpgradeBubble(state_.userSpecialType);
    } else {
        log::print("No bubble was onverted");
    }
    activatedSpecials_.push_back(b);
    state_.bombsTicked = true;
    state_.actionInProcess = true;
    after(u, "activateUserAddedSpecialBubble", &GameKernel::activateUserAddedSpecialBubble);
}

void GameKernel::activateUserAddedSpecialBubble(float) {
    const int key = touchedKey();
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    float d = 0;
    if (key && inside(r, c))
        if (BubbleObject* b = bubbleAt(r, c)) d = b->activateBubbleForExplodingSpecial(0);
    after(d, "RemoveActivatedSpecialBubble", &GameKernel::RemoveActivatedSpecialBubble);
}
