// The settling of the board: gravity with bottom collection, item plans, refill, and the obstacles
// (time bombs, locks and colour-match regions).

#include <algorithm>

#include "board/CellCodes.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/GameScene.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"

using namespace platform;

namespace {

// True for the end conditions that count pearls.
bool countsPearls(int endCondition) { return endCondition == 2 || endCondition == 4 || endCondition == 6; }

} // namespace

// ------------------------------------------------------------------ gravity

void GameKernel::RearrangeTheMatrix(float) {
    float S = 0;
    // Drops started in this pass, so that a collected item leaves when its own fall ends.
    std::vector<std::pair<PiecesObject*, float>> drops;
    for (int c = 1; c <= state_.columns; ++c) {
        for (int b = state_.rows; b >= 2; --b) {
            if (cellAt(b, c) != cell::kEmpty) continue;
            int e = 0;
            for (int r = b - 1; r >= 1; --r)
                if (cell::isMovable(cellAt(r, c))) {
                    e = r;
                    break;
                }
            if (!e || !GetBubbleFromMatrix(e, c)) break;
            const int code = cellAt(e, c);
            cellRef(b, c) = code;
            cellRef(e, c) = cell::kEmpty;
            if (state_.pendingUpgradeType != -1 && e == state_.pendingUpgradeRow && c == state_.pendingUpgradeColumn) state_.pendingUpgradeRow = b;
            PiecesObject* piece = GetBubbleFromMatrix(e, c);
            pieceRef(b, c) = piece;
            pieceRef(e, c) = nullptr;
            const float d = piece->Drop(b, c, e);
            drops.emplace_back(piece, d);
            S = std::max(S, d);
            if (cell::isBubble(code)) {
                if (auto* bubble = dynamic_cast<BubbleObject*>(piece)) {
                    if (bubble->isBubbleShining())
                        S = std::max(S, bubble->ShineBubble(false));
                    else if (bubble->isShiningSuppressedForLock())
                        bubble->setSuppressBubbleShineForLock(false);
                }
            }
        }
    }

    bool collected = false;
    for (int key : state_.bottomCells) {
        const int r = cell::keyRow(key), c = cell::keyColumn(key);
        const int code = cellAt(r, c);
        if (code % 1000 != cell::kPearl && code % 1000 != cell::kTimeBomb) continue;
        PiecesObject* piece = GetBubbleFromMatrix(r, c);
        float d = 0.05f;
        for (auto& drop : drops)
            if (drop.first == piece) d = drop.second;
        if (code % 1000 == cell::kPearl) {
            float p = d;
            if (auto* pearl = dynamic_cast<PearlObject*>(piece)) p = pearl->RemovePearl(d);
            ++state_.pearlsCollected;
            after(p, "updatePearlCounter", &GameKernel::updatePearlCounter);
        } else if (auto* bomb = dynamic_cast<TimeBombObject*>(piece)) {
            bomb->RemoveTimeBomb(d);
        }
        cellRef(r, c) = cell::kEmpty;
        pieceRef(r, c) = nullptr;
        collected = true;
    }

    after(S, "CheckColorMatchRegions", &GameKernel::CheckColorMatchRegions);
    if (S > 0.05f) playEffect("Sounds/BubbleDrop.wav");
    if (collected) {
        log::print("Scheduling redo arrange");
        log::print("Rearranging again in %f seconds", double(S));
        after(S, "RedoRearrange", &GameKernel::RedoRearrange);
    } else {
        log::print("Scheduling upgrade bubble...");
        log::print("Rearrange completedin %f seconds", double(S));
        after(S, "UpgradeBubbles", &GameKernel::UpgradeBubbles);
    }
}

void GameKernel::RedoRearrange(float) { after(0.05f, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix); }

// ------------------------------------------------------------------ items added during play

bool GameKernel::AddAnItemToAnEmptyRandomSpot(int code) {
    std::vector<int> empty;
    for (int c = 1; c <= state_.columns; ++c)
        for (int r = 1; r <= state_.rows; ++r)
            if (cellAt(r, c) == cell::kEmpty) empty.push_back(cell::cellKey(r, c));
    if (empty.empty()) {
        log::print("Couln't find a place for adding new item");
        return false;
    }
    return placeItemInOneOf(empty, code);
}

bool GameKernel::AddAnItemToAnEmptyPrioritySpot(int code) {
    const std::vector<int>& spots = code % 1000 == cell::kPearl ? state_.pearlSpots : state_.bombSpots;
    std::vector<int> empty;
    for (int key : spots) {
        const int r = cell::keyRow(key), c = cell::keyColumn(key);
        if (inside(r, c) && cellAt(r, c) == cell::kEmpty) empty.push_back(key);
    }
    return placeItemInOneOf(empty, code);
}

bool GameKernel::placeItemInOneOf(const std::vector<int>& emptyKeys, int code) {
    if (emptyKeys.empty()) return false;
    const int key = emptyKeys[std::size_t(Random::game().mod(long(emptyKeys.size())))];
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    cellRef(r, c) = code;
    pieceRef(r, c) = nullptr;
    return true;
}

bool GameKernel::addPearlNow() {
    // A random-spot pearl counts as added even when no cell is empty; a priority-spot one only when placed.
    if (!state_.pearlSpots.empty() && !AddAnItemToAnEmptyPrioritySpot(cell::kPearl)) return false;
    if (state_.pearlSpots.empty()) AddAnItemToAnEmptyRandomSpot(cell::kPearl);
    ++state_.pearlsIntroduced;
    state_.pearlAdded = true;
    return true;
}

void GameKernel::CheckForAddingItems(float) {
    if (state_.bonusPhase) {
        FillTheMatrix(0);
        return;
    }
    const int m = state_.movesLeft;
    // Pearls.
    const int pearlsNeeded = state_.endOptions.size() > 1 ? state_.endOptions[1] : 0;
    if (countsPearls(state_.endCondition) && pearlsNeeded > state_.pearlsIntroduced + int(state_.delayedPearls.size()) &&
        !state_.pearlPlan.empty() && !state_.pearlAdded) {
        if (state_.pearlPlan[0] >= 1) {
            for (int& entry : state_.pearlPlan) {
                if (entry != m) continue;
                if (!addPearlNow()) entry = m - 1;
            }
        } else {
            const int n = -state_.pearlPlan[0];
            if (GetNumberOfCurrentItems(cell::kPearl) < n)
                state_.delayedPearls.push_back(Random::game().mod(2) == 0 ? m - 1 : m - 2);
        }
    }
    // Time bombs.
    if (!state_.bombPlan.empty() && !state_.bombAdded) {
        if (state_.bombPlan[0] >= 1) {
            for (std::size_t i = 0; i < state_.bombPlan.size(); ++i) {
                int& entry = state_.bombPlan[i];
                if (entry % 1000 != m) continue;
                const int code = (entry / 1000) * 1000 + cell::kTimeBomb;
                if (state_.bombSpots.empty()) {
                    if (getPercentageOfLockedBubbles() <= 39) {
                        AddAnItemToAnEmptyRandomSpot(code);
                        state_.bombAdded = true;
                    } else {
                        // Too many locks: the bomb comes at the first later moves-left value no entry uses.
                        int j = 1;
                        for (;; ++j) {
                            bool used = false;
                            for (int other : state_.bombPlan)
                                if (other % 1000 == m - j) used = true;
                            if (!used) break;
                        }
                        entry -= j;
                    }
                } else if (AddAnItemToAnEmptyPrioritySpot(code)) {
                    state_.bombAdded = true;
                } else {
                    entry = (entry / 1000) * 1000 + (m - 1);
                }
            }
        } else {
            const int n = (-state_.bombPlan[0]) % 1000;
            if (GetNumberOfCurrentItems(cell::kTimeBomb) < n)
                state_.delayedBombs.push_back(Random::game().mod(2) == 0 ? m - 1 : m - 2);
        }
    }
    AddDelayedItems();
}

void GameKernel::AddDelayedItems() {
    const int m = state_.movesLeft;
    for (std::size_t i = 0; i < state_.delayedPearls.size();) {
        if (state_.delayedPearls[i] != m) {
            ++i;
            continue;
        }
        // Like a planned pearl (see addPearlNow).
        addPearlNow();
        if (state_.pearlAdded)
            state_.delayedPearls.erase(state_.delayedPearls.begin() + long(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i < state_.delayedBombs.size();) {
        if (state_.delayedBombs[i] != m) {
            ++i;
            continue;
        }
        if (getPercentageOfLockedBubbles() > 40) {
            state_.delayedBombs[i] = m - 2;
            ++i;
            continue;
        }
        const int timer = state_.bombPlan.empty() ? 0 : (-state_.bombPlan[0]) / 1000;
        const int code = timer * 1000 + cell::kTimeBomb;
        if (state_.bombSpots.empty()) {
            AddAnItemToAnEmptyRandomSpot(code);
            state_.bombAdded = true;
        } else if (AddAnItemToAnEmptyPrioritySpot(code)) {
            state_.bombAdded = true;
        }
        if (state_.bombAdded)
            state_.delayedBombs.erase(state_.delayedBombs.begin() + long(i));
        else
            ++i;
    }
    FillTheMatrix(0);
}

// ------------------------------------------------------------------ refill

void GameKernel::FillTheMatrix(float) {
    log::print("Fill matrix running");
    float F = 0;
    for (int c = 1; c <= state_.columns; ++c)
        for (int r = state_.rows; r >= 1; --r) {
            const int code = cellAt(r, c);
            if (code == cell::kOffBoard) continue;
            const bool hasPiece = GetBubbleFromMatrix(r, c) != nullptr;
            if (code == cell::kEmpty) {
                // An emptied cell may still name the piece that left it; forget it before the cell
                // holds a bubble code again.
                pieceRef(r, c) = nullptr;
                const int color = repository_ ? repository_->generateNewRandomBubbleColor() : 1;
                cellRef(r, c) = color;
                if (color != 0) F = std::max(F, DropNewBubble(color, r, c));
            } else if (code >= 1 && code <= 4 && !hasPiece) {
                F = std::max(F, DropNewBubble(code, r, c));
            } else if (cell::isSpecialBubble(code) && !hasPiece) {
                // A given board may start with special bubbles.
                F = std::max(F, DropNewBubble(code % 1000, r, c));
                if (BubbleObject* b = bubbleAt(r, c)) b->UpgradeBubble(cell::bubbleTypeOfCode(code));
            } else if (code == cell::kPearl && !hasPiece) {
                F = std::max(F, DropNewPearl(r, c));
            } else if (code % 1000 == cell::kTimeBomb && code < 10000 && !hasPiece) {
                F = std::max(F, DropNewTimeBomb(r, c, code / 1000));
            } else if (code > 9999 && !hasPiece) {
                log::print("The color tile");
                GenerateNewColorTile(r, c, code % 10, code / 10000);
            }
        }
    log::print("Fill the matrix finished");
    if (F > 0) playEffect("Sounds/BubbleDrop.wav");
    after(F, "CheckColorMatchRegions", &GameKernel::CheckColorMatchRegions);
    after(F, "RemoveActivatedSpecialBubble", &GameKernel::RemoveActivatedSpecialBubble);
}

float GameKernel::DropNewBubble(int color, int row, int column) {
    const int multiplier = repository_ ? repository_->getScoreMultiplier(color) : 1;
    BubbleObject* b = BubbleObject::create(color, multiplier);
    if (!b) {
        pieceRef(row, column) = nullptr;
        return 0;
    }
    const std::size_t index = std::size_t((row - 1) * state_.columns + (column - 1));
    if (index < state_.startLocks.size() && state_.startLocks[index] > 0) {
        // A given board's locked cell: its first bubble arrives locked, whatever the share.
        b->LockBubble(0, state_.startLocks[index]);
        state_.startLocks[index] = 0;
    } else if (!state_.lockEntries.empty() && getPercentageOfLockedBubbles() <= 70) {
        const int key = cell::cellKey(row, column);
        for (std::size_t i = 0; i < state_.lockEntries.size(); ++i)
            if (cell::lockEntryCell(state_.lockEntries[i]) == key) {
                b->LockBubble(0, cell::lockEntryLevel(state_.lockEntries[i]));
                state_.lockEntries.erase(state_.lockEntries.begin() + long(i));
                break;
            }
    }
    if (piecesParent_) piecesParent_->addChild(b, 10);
    b->setBubbleType(cell::kPlain);
    pieceRef(row, column) = b;
    return b->Drop(row, column, 0);
}

float GameKernel::DropNewPearl(int row, int column) {
    PearlObject* p = PearlObject::create();
    if (!p) return 0;
    if (piecesParent_) piecesParent_->addChild(p, 11);
    pieceRef(row, column) = p;
    return p->Drop(row, column, -1);
}

float GameKernel::DropNewTimeBomb(int row, int column, int timer) {
    TimeBombObject* t = TimeBombObject::create(timer);
    if (!t) return 0;
    if (piecesParent_) piecesParent_->addChild(t, 10, kTimeBombTag);
    pieceRef(row, column) = t;
    return t->Drop(row, column, -1);
}

void GameKernel::GenerateNewColorTile(int row, int column, int color, int count) {
    ColorTile* tile = ColorTile::create(color, count);
    if (!tile) return;
    tile->setPosition(getPositionForCell(row, column));
    tile->setUnActivatedPosition(getPositionForCell(row, column));
    pieceRef(row, column) = tile;
    if (piecesParent_) piecesParent_->addChild(tile, 12);
}

// ------------------------------------------------------------------ time bombs

void GameKernel::UpdateTimeBomb(float) {
    if (!state_.bombsTicked && !state_.bonusPhase) {
        state_.bombsTicked = true;
        // The cell code holds the live count; the bomb's piece only shows it.
        for (int r = 1; r <= state_.rows; ++r)
            for (int c = 1; c <= state_.columns; ++c) {
                const int code = cellAt(r, c);
                if (!cell::isTimeBomb(code) || code > 9999 || cell::timeBombTimer(code) <= 0) continue;
                const int timer = cell::timeBombTimer(code) - 1;
                cellRef(r, c) = cell::timeBombCode(timer);
                auto* bomb = dynamic_cast<TimeBombObject*>(GetBubbleFromMatrix(r, c));
                if (bomb) bomb->ReduceTimerByOne();
                if (timer == 0) {
                    ++state_.bombsArmed;
                    if (bomb) bomb->ActivateTimeBomb();
                }
            }
    }
    log::print("Time bomb updated");
    after(0.05f, "CheckForAddingItems", &GameKernel::CheckForAddingItems);
}

void GameKernel::CheckForBombExplosion(float) {
    if (state_.bombsArmed <= 0) {
        CheckForGameEnd(0);
        return;
    }
    int exploded = 0;
    for (int r = 1; r <= state_.rows && exploded < state_.bombsArmed; ++r)
        for (int c = 1; c <= state_.columns && exploded < state_.bombsArmed; ++c) {
            const int code = cellAt(r, c);
            if (!cell::isTimeBomb(code) || code > 9999 || cell::timeBombTimer(code) != 0) continue;
            auto* bomb = dynamic_cast<TimeBombObject*>(GetBubbleFromMatrix(r, c));
            const float d = bomb ? bomb->Explode(0) : 0.f;
            LockBubblesAroundExplodedTimeBomb(r, c, d);
            cellRef(r, c) = cell::kEmpty;
            pieceRef(r, c) = nullptr;
            ++exploded;
        }
    state_.bombsArmed = 0;
    after(0.5f, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix);
}

float GameKernel::LockBubblesAroundExplodedTimeBomb(int row, int column, float delay) {
    float last = 0.05f;
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = column - 1; c <= column + 1; ++c) {
            if ((r == row && c == column) || !inside(r, c) || !cell::isBubble(cellAt(r, c))) continue;
            BubbleObject* b = bubbleAt(r, c);
            if (!b || b->isBubbleLocked()) continue;
            if (b->isBubbleShining()) b->setSuppressBubbleShineForLock(true);
            last = b->LockBubble(delay, 1);
        }
    return last;
}

// ------------------------------------------------------------------ colour-match regions

void GameKernel::CheckColorMatchRegions(float) {
    if (!repository_) return;
    const int regions = repository_->getNumberOfTargetColorRegions();
    if (regions == 0 || state_.regionsMatched) return;
    int m = 0;
    for (int i = 0; i < regions; ++i) {
        const int k = repository_->getColorForTargetRegion(i);
        const int r = repository_->getRowForTargetRegion(i);
        const int q = repository_->getColForTargetRegion(i);
        if (!inside(r, q) || cellAt(r, q) % 1000 != k || !cell::isBubble(cellAt(r, q))) continue;
        BubbleObject* b = bubbleAt(r, q);
        if (!b) continue;
        if (b->isBubbleLocked())
            b->setSuppressBubbleShineForLock(true);
        else
            ++m;
        if (!b->isBubbleShining()) b->ShineBubble(true);
    }
    if (m == regions) {
        state_.regionsMatched = true;
        ExplodeColorMatchRegions();
    }
}

void GameKernel::ExplodeColorMatchRegions() {
    Node* h = host();
    Node* holder = h ? h->getChildByTag(kBackgroundHolderTag) : nullptr;
    Node* background = holder && !holder->getChildren().empty() ? holder->getChildren().front() : nullptr;
    const int regions = repository_->getNumberOfTargetColorRegions();
    for (int i = 0; i < regions; ++i) {
        const int k = repository_->getColorForTargetRegion(i);
        const int r = repository_->getRowForTargetRegion(i);
        const int q = repository_->getColForTargetRegion(i);
        Vec2 at = getPositionForCell(r, q);
        if (background)
            if (Node* marker = background->getChildByTag(cell::cellKey(r, q) + kRegionMarkerTagOffset)) {
                at = marker->getParent()->convertToWorldSpace(marker->getPosition());
                if (h) at = h->convertToNodeSpace(at);
                marker->runAction(Sequence::create(EaseElasticInOut::create(ScaleBy::create(0.5f, 2.5f)),
                                                   EaseElasticIn::create(ScaleTo::create(0.8f, 0.002f)),
                                                   RemoveSelf::create()));
            }
        if (activeScene_) activeScene_->MatchColorRegionExplode_ParticleEffect(k, at);
        if (BubbleObject* b = bubbleAt(r, q)) b->ShineBubble(false);
    }
}
