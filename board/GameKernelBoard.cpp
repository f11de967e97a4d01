// The settling of the board: gravity with bottom collection, item plans, refill, and the obstacles
// (time bombs, locks and colour-match regions).

#include <algorithm>

#include "board/CellCodes.h"
#include "board/GameKernel.h"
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

// ------------------------------------------------------------------ gravity

void GameKernel::RearrangeTheMatrix(float) {
    // Longest fall or shine change of this pass, in seconds. Every follow-up phase below waits for
    // it, so none starts while a piece is still falling.
    float S = 0;
    // Drops started in this pass, so that a collected item leaves when its own fall ends.
    std::vector<std::pair<PiecesObject*, float>> drops;
    bool collected = false;
    // The engine has already settled its own matrix; this loop replays its events on the pieces.
    // Their order matters: a Fell event must move the pointer into a cell before a Collected event
    // looks for it there.
    for (const RulesEvent& e : engine_.applyGravity()) {
        if (e.kind == RulesEventKind::Fell) {
            // The pointer moves even when it is null, so the target cell can't keep a piece that
            // left it earlier.
            PiecesObject* piece = pieceRef(e.other);
            pieceRef(e.cell) = piece;
            pieceRef(e.other) = nullptr;
            if (!piece) continue;
            const float d = piece->Drop(cell::keyRow(e.cell), cell::keyColumn(e.cell), cell::keyRow(e.other));
            drops.emplace_back(piece, d);
            S = std::max(S, d);
            // A bubble that leaves its cell stops shining, or drops its pending suppression.
            // CheckColorMatchRegions, scheduled below, lights it again if its new cell calls for
            // it.
            if (cell::isBubble(e.value)) {
                if (auto* bubble = dynamic_cast<BubbleObject*>(piece)) {
                    if (bubble->isBubbleShining())
                        S = std::max(S, bubble->ShineBubble(false));
                    else if (bubble->isShiningSuppressedForLock())
                        bubble->setSuppressBubbleShineForLock(false);
                }
            }
        } else if (e.kind == RulesEventKind::Collected) {
            // An item that didn't fall in this pass leaves after 0.05 s, otherwise when its own
            // fall ends. With falls of 0.3 s for a pearl and 0.5 s for a bubble, the pearl starts
            // leaving at 0.3 while S holds the next phase until 0.5.
            PiecesObject* piece = pieceRef(e.cell);
            float d = 0.05f;
            for (auto& drop : drops)
                if (drop.first == piece) d = drop.second;
            // The counter waits for the time RemovePearl returns, so it changes when the pearl's
            // exit ends and not when its fall does.
            if (cell::isPearl(e.value)) {
                float p = d;
                if (auto* pearl = dynamic_cast<PearlObject*>(piece)) p = pearl->RemovePearl(d);
                after(p, "updatePearlCounter", &GameKernel::updatePearlCounter);
            } else if (auto* bomb = dynamic_cast<TimeBombObject*>(piece)) {
                bomb->RemoveTimeBomb(d);
            }
            // The cell is freed at once, although the piece may still be animating out, because
            // the next pass can drop another piece into it.
            pieceRef(e.cell) = nullptr;
            collected = true;
        }
    }

    after(S, "CheckColorMatchRegions", &GameKernel::CheckColorMatchRegions);
    if (S > 0.05f) playEffect("Sounds/BubbleDrop.wav");
    // Collecting an item opens a gap, so gravity runs again. Passes repeat until one collects
    // nothing, and only then does the chain go on to UpgradeBubbles.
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

void GameKernel::CheckForAddingItems(float) {
    // A placed item's cell gets its piece from the refill.
    for (const RulesEvent& e : engine_.addPlannedItems())
        if (e.kind == RulesEventKind::ItemPlaced) pieceRef(e.cell) = nullptr;
    // Called directly rather than through a timer, so the cells cleared above get their new pieces
    // within the same call.
    FillTheMatrix(0);
}

void GameKernel::AddDelayedItems() {
    for (const RulesEvent& e : engine_.addDelayedItems())
        if (e.kind == RulesEventKind::ItemPlaced) pieceRef(e.cell) = nullptr;
    FillTheMatrix(0);
}

// ------------------------------------------------------------------ refill

void GameKernel::FillTheMatrix(float) {
    log::print("Fill matrix running");
    float F = 0;
    // Pieces drop side by side, so the phase lasts as long as the slowest one: drops of 0.2, 0.6
    // and 0 s give F = 0.6. With nothing to refill F stays 0 and both phases below are still
    // scheduled.
    for (const RulesEvent& e : engine_.refill()) F = std::max(F, dropPiece(e));
    log::print("Fill the matrix finished");
    if (F > 0) playEffect("Sounds/BubbleDrop.wav");
    after(F, "CheckColorMatchRegions", &GameKernel::CheckColorMatchRegions);
    after(F, "RemoveActivatedSpecialBubble", &GameKernel::RemoveActivatedSpecialBubble);
}

// Turns one refill event into a piece and returns its drop time. For a bubble e.other carries the
// lock level, unlike in a Fell event, where it is the source cell. A code that matches no kind
// leaves the cell without a piece.
float GameKernel::dropPiece(const RulesEvent& e) {
    const int r = cell::keyRow(e.cell), c = cell::keyColumn(e.cell);
    const int code = e.value;
    // An emptied cell may still name the piece that left it; forget it before the new one comes.
    pieceRef(r, c) = nullptr;
    if (cell::isBubble(code)) {
        // Only the last three digits are passed as the colour, so 2003 would give 3. The upgrade
        // has to follow this call, which stores the piece where bubbleAt finds it and sets its
        // type to plain.
        const float d = DropNewBubble(code % 1000, r, c, e.other);
        // A given board may start with special bubbles.
        if (cell::isSpecialBubble(code))
            if (BubbleObject* b = bubbleAt(r, c)) b->UpgradeBubble(cell::bubbleTypeOfCode(code));
        return d;
    }
    if (code == cell::kPearl) return DropNewPearl(r, c);
    if (cell::isColorTile(code)) {
        log::print("The color tile");
        GenerateNewColorTile(r, c, cell::colorTileColor(code), cell::colorTilePasses(code));
        // A colour tile is set straight into its cell without a fall, so it adds nothing to the
        // refill's duration.
        return 0;
    }
    if (cell::isTimeBomb(code)) return DropNewTimeBomb(r, c, cell::timeBombTimer(code));
    return 0;
}

float GameKernel::DropNewBubble(int color, int row, int column, int lockLevel) {
    BubbleObject* b = BubbleObject::create(color, engine_.scoreMultiplier(color));
    if (!b) {
        pieceRef(row, column) = nullptr;
        return 0;
    }
    if (lockLevel > 0) b->LockBubble(0, lockLevel);
    if (piecesParent_) piecesParent_->addChild(b, 10);
    b->setBubbleType(cell::kPlain);
    pieceRef(row, column) = b;
    // The last argument is the row the fall starts from. Board rows count from 1, so 0 lies
    // outside the matrix.
    return b->Drop(row, column, 0);
}

float GameKernel::DropNewPearl(int row, int column) {
    PearlObject* p = PearlObject::create();
    if (!p) return 0;
    // Pearls are added at order 11, between bubbles and time bombs at 10 and colour tiles at 12,
    // which decides what is drawn on top where pieces overlap.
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
    // The engine holds the live count; the bomb's piece only shows it.
    for (const RulesEvent& e : engine_.tickBombs()) {
        auto* bomb = dynamic_cast<TimeBombObject*>(pieceRef(e.cell));
        if (!bomb) continue;
        if (e.kind == RulesEventKind::Ticked) bomb->ReduceTimerByOne();
        if (e.kind == RulesEventKind::BombArmed) bomb->ActivateTimeBomb();
    }
    log::print("Time bomb updated");
    after(0.05f, "CheckForAddingItems", &GameKernel::CheckForAddingItems);
}

// The level's end is checked only once no armed bomb remains. Otherwise the explosion sends the
// chain back to gravity, because it empties cells.
void GameKernel::CheckForBombExplosion(float) {
    if (!engine_.hasArmedBombs()) {
        CheckForGameEnd(0);
        return;
    }
    float d = 0;
    for (const RulesEvent& e : engine_.explodeBombs()) {
        if (e.kind == RulesEventKind::BombExploded) {
            auto* bomb = dynamic_cast<TimeBombObject*>(pieceRef(e.cell));
            // Kept for the Locked events that follow, which use it as their delay; an explosion
            // must therefore come before the locks it causes. A bomb without a piece gives 0, so
            // its locks show at once.
            d = bomb ? bomb->Explode(0) : 0.f;
            pieceRef(e.cell) = nullptr;
        } else if (e.kind == RulesEventKind::Locked) {
            // The bubbles around the bomb lock as its blast reaches them.
            BubbleObject* b = bubbleAt(e.cell);
            if (!b) continue;
            // The suppression is set before the lock and only on a shining bubble;
            // RearrangeTheMatrix clears it when the bubble falls while not shining.
            if (b->isBubbleShining()) b->setSuppressBubbleShineForLock(true);
            b->LockBubble(d, e.value);
        }
    }
    after(0.5f, "RearrangeTheMatrix", &GameKernel::RearrangeTheMatrix);
}

// ------------------------------------------------------------------ colour-match regions

void GameKernel::CheckColorMatchRegions(float) {
    // Only noted here, so that every lit bubble is handled before the regions explode. This phase
    // schedules no successor; it runs beside the main chain after each gravity pass and each
    // refill.
    bool matched = false;
    for (const RulesEvent& e : engine_.checkRegions()) {
        if (e.kind == RulesEventKind::RegionsMatched) matched = true;
        if (e.kind != RulesEventKind::RegionLit) continue;
        BubbleObject* b = bubbleAt(e.cell);
        if (!b) continue;
        if (e.value) b->setSuppressBubbleShineForLock(true);
        // The phase runs many times in a level, so a bubble that already shines is left alone
        // instead of restarting its shine.
        if (!b->isBubbleShining()) b->ShineBubble(true);
    }
    if (matched) ExplodeColorMatchRegions();
}

void GameKernel::ExplodeColorMatchRegions() {
    Node* h = host();
    Node* holder = h ? h->getChildByTag(kBackgroundHolderTag) : nullptr;
    Node* background = holder && !holder->getChildren().empty() ? holder->getChildren().front() : nullptr;
    for (const TargetRegion& region : engine_.regions()) {
        // The marker's tag is the cell key plus the offset: row 3, column 4 has key 304 and so tag
        // 1192.
        const int k = region.color, r = region.row, q = region.column;
        Vec2 at = getPositionForCell(r, q);
        if (background)
            if (Node* marker = background->getChildByTag(cell::cellKey(r, q) + kRegionMarkerTagOffset)) {
                // The marker lives in the background's coordinates, while the effect is given a
                // point in the host's. Going through world space keeps the two aligned wherever
                // the background stands; without a marker the cell's centre is used.
                at = marker->getParent()->convertToWorldSpace(marker->getPosition());
                if (h) at = h->convertToNodeSpace(at);
                // The marker swells to 2.5 times its scale in 0.5 s, shrinks almost to nothing in
                // 0.8 s and then removes itself, 1.3 s in all.
                marker->runAction(Sequence::create(EaseElasticInOut::create(ScaleBy::create(0.5f, 2.5f)),
                                                   EaseElasticIn::create(ScaleTo::create(0.8f, 0.002f)),
                                                   RemoveSelf::create()));
            }
        if (activeScene_) activeScene_->MatchColorRegionExplode_ParticleEffect(k, at);
        if (BubbleObject* b = bubbleAt(r, q)) b->ShineBubble(false);
    }
}
