// A move: removal and scoring, special bubbles and their waves, bought special bubbles.

#include <algorithm>
#include <cstdlib>

#include "board/CellCodes.h"
#include "board/GameKernel.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"

using namespace platform;

// ------------------------------------------------------------------ removal

float GameKernel::RemoveOrUnlockBubble(const RulesEvent& event, float delay) {
    // The return value is the time the bubble's animation needs. Callers keep the largest one to
    // schedule the next step, so a missing bubble or another kind of event gives 0 and delays
    // nothing.
    BubbleObject* b = bubbleAt(event.cell);
    if (!b) return 0;
    switch (event.kind) {
    case RulesEventKind::Unlocked: {
        const float d = b->UnlockBubble(delay);
        // An unlock with value 0 ends the suppression and starts the shine that was held back;
        // with another value the flag stays set.
        if (event.value == 0 && b->isShiningSuppressedForLock()) {
            b->setSuppressBubbleShineForLock(false);
            b->ShineBubble(true);
        }
        return d;
    }
    case RulesEventKind::Popped: return b->RemoveBubble(delay);
    case RulesEventKind::Armed: return b->activateBubbleForExplodingSpecial(delay);
    // The bubble was armed before, so no animation starts and only a token time is returned.
    case RulesEventKind::AlreadyArmed: return 0.05f;
    default: return 0;
    }
}

namespace {

// True for the events that pop, unlock or arm a bubble.
bool isRemoval(RulesEventKind kind) {
    // showCell ends a cell's run of events at one of these kinds, and the colour killer collects
    // its target cells by them. Hit is left out because it only shows a score.
    return kind == RulesEventKind::Popped || kind == RulesEventKind::Unlocked || kind == RulesEventKind::Armed ||
           kind == RulesEventKind::AlreadyArmed;
}

} // namespace

int GameKernel::CalculateScore(int count, int color) const { return engine_.scoreFor(count, color); }

void GameKernel::showScore(const RulesEvents& events, float delay) {
    for (const RulesEvent& e : events)
        if (e.kind == RulesEventKind::Scored && dashboard_) dashboard_->UpdateScore(e.value, delay);
}

void GameKernel::RemoveBubbles() {
    const int key = touchedKey();
    const int r0 = cell::keyRow(key), c0 = cell::keyColumn(key);
    // A key of 0 means no cell is touched; nothing has changed yet at this point.
    if (!key || !inside(r0, c0)) return;
    // The thousands are dropped, so the codes 2003 and 3 both give 3.
    const int k = cellAt(r0, c0) % 1000;
    const ::Direction direction = ::Direction(state_.moveDirection);
    // The end of the selection is read before removeSelection changes the board that the walk runs
    // over. It is needed later to place the flying score.
    const int lastKey = engine_.walkSelection(r0, c0, direction, k).bubbles.back();
    const RulesEvents events = engine_.removeSelection(r0, c0, direction);
    // No events means the engine refused the selection. The hint timer and the busy flag are still
    // untouched, so the release can simply be rejected.
    if (events.empty()) {
        log::print("Not enough bubbles to remove");
        rejectReleaseWithoutMove();
        return;
    }
    cancelHintTimer();
    // The flag stays set through the timed steps that follow, until getReadyToReceiveTouchEvent
    // clears it.
    state_.actionInProcess = true;

    // T collects the longest animation time of the whole move. The first event gets the fixed
    // delay of 0.6 s, the earliest of the range used for ordinary events below.
    float T = RemoveOrUnlockBubble(events[0], 0.6f);
    for (std::size_t i = 1; i < events.size(); ++i) {
        const RulesEvent& e = events[i];
        switch (e.kind) {
        case RulesEventKind::TilePassed:
        case RulesEventKind::TileCleared: {
            auto* tile = dynamic_cast<ColorTile*>(pieceRef(e.cell));
            if (tile) tile->ActivateTile(false);
            if (e.kind == RulesEventKind::TileCleared) {
                if (tile) tile->finishAndExplode();
                // The slot is emptied at once, though the tile still plays its end, so the board
                // is correct when RearrangeTheMatrix runs. A tile that was only passed keeps its
                // slot and counts down.
                pieceRef(e.cell) = nullptr;
            } else if (tile) {
                tile->reduceNumberOfMoves();
            }
            break;
        }
        // Nothing is shown yet; UpgradeBubbles fetches the pending upgrades from the engine later.
        case RulesEventKind::UpgradeMarked: break;
        case RulesEventKind::Unlocked:
            if (e.other == 1) {
                // The spared last bubble of a long selection loses a lock level.
                if (BubbleObject* b = bubbleAt(e.cell)) T = std::max(T, b->UnlockBubble(0.12f));
                break;
            }
            [[fallthrough]];
        default: {
            // The delay lies from 0.6 s to just under 0.9 s; a draw of 50 gives 0.75 s. It comes
            // from the cosmetic stream, so the animation takes no draws from the game's own.
            const float delay = 0.6f + float(Random::cosmetic().mod(100)) * 0.3f / 100.f;
            T = std::max(T, RemoveOrUnlockBubble(e, delay));
            break;
        }
        }
    }

    const Vec2 last = getPositionForCell(cell::keyRow(lastKey), cell::keyColumn(lastKey));
    // The score starts 70% of the way from the touch start to the last bubble: with x = 100 and x
    // = 200 it appears at 170.
    const Vec2 p(0.7f * last.x + 0.3f * state_.touchStart.x, 0.7f * last.y + 0.3f * state_.touchStart.y);
    if (activeScene_) activeScene_->ShowFlyingScore(engine_.moveScore(), p, k, 0.05f);

    // The move is spent when the last animation ends, and the board is rearranged 0.25 s later, so
    // the engine has counted the move before the bubbles shift.
    after(T, "onBubblesRemoved", &GameKernel::onBubblesRemoved);
    after(T + 0.25f, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix);
}

void GameKernel::onBubblesRemoved(float) {
    log::print("On bubblesremoved in action");
    // spendMove has to come before the dashboard update, which reads the number of moves left from
    // the engine.
    showScore(engine_.spendMove(), 0.15f);
    if (dashboard_) dashboard_->UpdateNumberOfTouches(engine_.movesLeft());
}

void GameKernel::updatePearlCounter(float) {
    if (dashboard_) dashboard_->updatePearlCounter(engine_.pearlsCollected());
}

void GameKernel::CheckForGameNotes() {
    // Notes belong to ordinary play only. Fewer than three exploded specials give none, and five
    // or more share the last one.
    if (engine_.isGameOver() || engine_.isBonusPhase()) return;
    const int s = engine_.specialsExploded();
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
    // Both paths lead to UpdateTimeBomb exactly once, directly when nothing is pending and
    // otherwise 0.05 s after the upgrades began.
    if (!engine_.hasPendingUpgrade()) {
        UpdateTimeBomb(0);
        return;
    }
    for (const RulesEvent& e : engine_.upgradePending())
        if (BubbleObject* b = bubbleAt(e.cell)) b->UpgradeBubble(e.value);
    log::print("Bubble upgrade finished");
    after(0.05f, "UpdateTimeBomb", &GameKernel::UpdateTimeBomb);
}

void GameKernel::RemoveActivatedSpecialBubble(float) {
    // This is read before explodeSpecials, which works on the armed specials and can change the
    // answer; the same question further down tells whether the blasts armed new ones.
    const bool any = engine_.hasArmedSpecials();
    const RulesEvents events = engine_.explodeSpecials();
    log::print("Checking for removing special bubbles ...");
    // With nothing armed the chain of waves is over and the turn goes on to the bomb check.
    if (!any) {
        after(0, "CheckForBombExplosion", &GameKernel::CheckForBombExplosion);
        return;
    }
    // Keep the wave's bubbles alive while they leave the board; their pops may end at once.
    std::vector<BubbleObject*> leaving;
    float D = 0;
    // The events come in groups, one per special, each closed by its SpecialGone. With Exploded,
    // Hit, Popped, Scored, SpecialGone at 0 to 4, the blast gets the range 0 to 4 without the end,
    // and the next group starts at 5.
    std::size_t from = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != RulesEventKind::SpecialGone) continue;
        BubbleObject* self = bubbleAt(events[i].cell);
        if (self) {
            self->retain();
            leaving.push_back(self);
        }
        D = std::max(D, RemoveBubblesAroundTheSpecialBubble(events, from, i));
        if (self) D = std::max(D, self->RemoveBubble(0.02f));
        // The slot is emptied only after the blast, because a colour killer looks itself up
        // through bubbleAt while its blast is shown.
        pieceRef(events[i].cell) = nullptr;
        from = i + 1;
    }
    // These releases pair with the retains above and wait until the whole wave has been handled.
    for (BubbleObject* b : leaving) b->release();
    // The note waits for the last wave, so a chain is judged by its full count.
    if (!engine_.hasArmedSpecials()) CheckForGameNotes();
    after(D, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix);
}

float GameKernel::RemoveBubblesAroundTheSpecialBubble(const RulesEvents& events, std::size_t from, std::size_t to) {
    // R is the longest time of the blast. The 0.05 s minimum is also the answer for a group that
    // does not begin with Exploded.
    float R = 0.05f;
    if (from >= to || events[from].kind != RulesEventKind::Exploded) return R;
    const RulesEvent& blast = events[from];
    const int row = cell::keyRow(blast.cell), column = cell::keyColumn(blast.cell);
    const int type = blast.value;
    auto blastDelay = []() { return 0.7f + float(Random::cosmetic().mod(100)) * 0.4f / 100.f; };
    // Shows the events of one touched cell, from i on; returns the index after them.
    auto showCell = [&](std::size_t i, float t) {
        // One cell's events share a delay and end with its first removal. Hit, Hit, Popped on a
        // cell show two flying scores and one pop, and the index moves on by three.
        const int at = events[i].cell;
        for (; i < to && events[i].cell == at && (events[i].kind == RulesEventKind::Hit || isRemoval(events[i].kind)); ++i) {
            const RulesEvent& e = events[i];
            if (e.kind == RulesEventKind::Hit) {
                BubbleObject* b = bubbleAt(e.cell);
                if (b && activeScene_) activeScene_->ShowFlyingScore(e.value, b->getPosition(), e.other, t);
            } else {
                R = std::max(R, RemoveOrUnlockBubble(e, t));
                return i + 1;
            }
        }
        return i;
    };
    // Skips the Exploded event itself, whose cell and value were read above.
    std::size_t i = from + 1;
    if (type == cell::kAreaBlast) {
        // Every neighbour draws its delay, whether or not it holds a bubble.
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c) {
                if (r == row && c == column) continue;
                const float t = blastDelay();
                // The walk goes row by row, and an event is matched only when its own cell comes
                // up, so this order has to agree with the order of the engine's events.
                if (i < to && events[i].cell == cell::cellKey(r, c)) i = showCell(i, t);
            }
    } else if (type == cell::kColorKiller) {
        // The special receives all the cells it will remove before the first of them is shown.
        std::vector<int> keys;
        for (std::size_t j = i; j < to; ++j)
            if (isRemoval(events[j].kind)) keys.push_back(events[j].cell);
        if (BubbleObject* self = bubbleAt(blast.cell)) self->setRowColForSameColorBubbles(keys);
        while (i < to && events[i].kind != RulesEventKind::Scored) i = showCell(i, blastDelay());
    } else {
        // The lines sweep outwards from the special bubble.
        while (i < to && events[i].kind != RulesEventKind::Scored) {
            const int r = cell::keyRow(events[i].cell), c = cell::keyColumn(events[i].cell);
            // The wait is 0.15 s per cell of distance: from row 4, column 2 to row 4, column 5 it
            // is 0.45 s.
            i = showCell(i, 0.15f * float(std::abs(r - row) + std::abs(c - column)));
        }
    }
    // Scores are added with delay R, so the total changes when the longest animation of this blast
    // is over.
    for (; i < to; ++i)
        if (events[i].kind == RulesEventKind::Scored && dashboard_) dashboard_->UpdateScore(events[i].value, R);
    return R;
}

void GameKernel::ActivateAllSpecialBubbles(float) {
    float longest = 0;
    for (const RulesEvent& e : engine_.armAllSpecials())
        if (BubbleObject* b = bubbleAt(e.cell)) longest = std::max(longest, b->activateBubbleForExplodingSpecial(0.05f));
    // This is scheduled even when no special was armed; the next step then finds none and moves on
    // to the bomb check.
    after(longest + 0.05f, "RemoveActivatedSpecialBubble", &GameKernel::RemoveActivatedSpecialBubble);
}

void GameKernel::AddRandomSpecialBubble(float) {
    for (const RulesEvent& e : engine_.addRandomSpecial()) {
        if (e.kind != RulesEventKind::Upgraded) continue;
        if (activeScene_) activeScene_->TransformTouchToSpecialBubble(cell::keyRow(e.cell), cell::keyColumn(e.cell), e.other);
        if (BubbleObject* b = bubbleAt(e.cell)) b->UpgradeBubble(e.value);
    }
    // The count is read back after the engine's call, so the dashboard shows what is left at that
    // point.
    if (dashboard_) dashboard_->UpdateNumberOfTouches(engine_.movesLeft());
}

// ------------------------------------------------------------------ bought special bubbles

void GameKernel::onUserAsksAddingSpecialBubble(int type) {
    cancelHintTimer();
    engine_.requestSpecial(type);
}

void GameKernel::cancelUserSpecialBubbleRequest() {
    engine_.cancelSpecialRequest();
    log::print("On bubble convertion canceled");
    if (shopHooks_.onSpecialCanceled) shopHooks_.onSpecialCanceled();
}

void GameKernel::completedUserSpecialBubbleRequest() {
    // A completed request is cleared in the engine just like a cancelled one; only the shop hook
    // differs.
    engine_.cancelSpecialRequest();
    log::print("On bubble convertion completed");
    if (shopHooks_.onSpecialCompleted) shopHooks_.onSpecialCompleted();
}

bool GameKernel::convertBubbleToSpecialBubbleByUserRequest() {
    const int key = touchedKey();
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    // All refusals come before the engine is called, so false means that neither the board nor the
    // request has changed.
    if (!key || !inside(r, c) || !cell::isBubble(codeAt(r, c))) return false;
    BubbleObject* b = bubbleAt(r, c);
    if (!b) return false;
    // Stays 0 if the engine reports no upgrade, and the activation then follows without a wait.
    float u = 0;
    for (const RulesEvent& e : engine_.placeRequestedSpecial(r, c))
        if (e.kind == RulesEventKind::Upgraded) u = b->UpgradeBubble(e.value);
    state_.actionInProcess = true;
    after(u, "activateUserAddedSpecialBubble", &GameKernel::activateUserAddedSpecialBubble);
    return true;
}

void GameKernel::activateUserAddedSpecialBubble(float) {
    // The touched cell is looked up again after the upgrade's wait, so it must stay the same while
    // actionInProcess is set.
    const int key = touchedKey();
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    float d = 0;
    if (key && inside(r, c))
        if (BubbleObject* b = bubbleAt(r, c)) d = b->activateBubbleForExplodingSpecial(0);
    // The chain continues even without a bubble there, because its later steps lead the turn
    // onwards.
    after(d, "RemoveActivatedSpecialBubble", &GameKernel::RemoveActivatedSpecialBubble);
}
