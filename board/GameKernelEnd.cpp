// The end of a move: goal check, bonus phase, the win sequence, the return to input with its move
// search and hint, and the shuffle of a board without moves.

#include <algorithm>
#include <array>

#include "board/CellCodes.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleObject.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"
#include "scene/LevelSession.h"

using namespace platform;

// ------------------------------------------------------------------ end check

void GameKernel::CheckForGameEnd(float) {
    // The verdict picks at most one follow-up, and the goal count then goes to the session
    // whatever the verdict was.
    const EndVerdict verdict = engine_.checkEnd();
    switch (verdict) {
    case EndVerdict::Won: FinishTheGameWithWin(true); break;
    case EndVerdict::OutOfMoves: FinishTheGameWithWin(false); break;
    case EndVerdict::BonusStart: BubbleWrath(0); break;
    case EndVerdict::BonusMore: FinishHim(0); break;
    case EndVerdict::Playing: break;
    }
    const int goals = engine_.achievedGoals();
    log::print("Achieved Goals:%d", goals);
    LevelSession::current()->setAchievedGoals(goals);
    // The engine is asked again instead of reusing the verdict, because the cases above may just
    // have called declareEnd or startBonus. Input reopens only while it reports neither the end
    // nor the bonus phase.
    if (!engine_.isGameOver() && !engine_.isBonusPhase()) getReadyToReceiveTouchEvent(0);
}

void GameKernel::FinishTheGameWithWin(bool won) {
    // Both outcomes are declared to the engine before anything is shown. A win then runs on
    // timers: ShowWinMessage, WinDance, RetractTheGameTileAndBubbles and the scene's
    // EndGameWithWin, each scheduled by a step before it.
    engine_.declareEnd(won);
    if (!won) {
        // A loss schedules nothing, so the board rests here; addExtraMoves leads back to input.
        if (activeScene_) activeScene_->onOutOfMoves();
        return;
    }
    playEffect("Sounds/WinMessage.wav");
    after(0.1f, "ShowWinMessage", &GameKernel::ShowWinMessage);
}

// ------------------------------------------------------------------ bonus phase

void GameKernel::BubbleWrath(float) {
    // The timer's lambda keeps the scene pointer held at this moment, so a later change of
    // activeScene_ does not redirect the call.
    GameScene* scene = activeScene_;
    afterCall(0.3f, "ShowBubbleWrath", [scene](float dt) {
        if (scene) scene->ShowBubbleWrath(dt);
    });
    // This must run at once and not on a timer: CheckForGameEnd reads isBonusPhase right after
    // this method returns and would otherwise reopen input.
    engine_.startBonus();
    after(0.6f, "ActivateAllSpecialBubbles", &GameKernel::ActivateAllSpecialBubbles);
}

void GameKernel::FinishHim(float) {
    // One round turns at most four remaining moves into special bubbles. With 6 moves left n is 4
    // and they appear at 0.2, 0.7, 1.2 and 1.7 s; with none left only the activation below is
    // scheduled.
    const int n = std::min(engine_.movesLeft(), 4);
    for (int i = 0; i < n; ++i) after(0.2f + 0.5f * float(i), "AddRandomSpecialBubble", &GameKernel::AddRandomSpecialBubble);
    // This is 0.55 s after the last bubble was added: for n = 4 the activation comes at 2.25 s,
    // for n = 2 at 1.25 s.
    after(0.5f * float(n) + 0.25f, "ActivateAllSpecialBubbles", &GameKernel::ActivateAllSpecialBubbles);
}

// ------------------------------------------------------------------ win sequence

void GameKernel::ShowWinMessage(float) {
    Node* h = host();
    // Without a host the sequence stops here, since WinDance is scheduled only at the end of this
    // method.
    if (!h) return;
    Node* message = Node::create();
    // The closing FadeOut runs on this parent node, so opacity has to cascade for the picture to
    // fade with it.
    message->setCascadeOpacityEnabled(true);
    message->setPosition(screenWidth / 2, -0.2f * screenHeight);
    if (Sprite* picture = Sprite::create("LevelCompleted.png")) {
        message->addChild(picture);
        // The scale makes the picture 85% of the screen width: 600 wide on a 1000 wide screen
        // gives about 1.42. It sits on the parent, so the rays grow by the same factor. The width
        // test prevents a division by zero.
        if (picture->getContentSize().width > 0) message->setScale(0.85f * screenWidth / picture->getContentSize().width);
    }
    Node* burst = Node::create();
    burst->setScale(0.75f);
    for (int i = 0; i < 14; ++i)
        if (Sprite* ray = Sprite::create("ray.png")) {
            // The anchor at the left edge puts the inner end of each ray on the centre of the
            // burst, so the rotations, about 25.7 degrees apart, spread the 14 rays into a full
            // circle.
            ray->setAnchorPoint(Vec2(0, 0.41f));
            ray->setScale(0.667f, 1.f);
            ray->setRotation(float(i) * 360.f / 14.f);
            burst->addChild(ray);
        }
    message->addChild(burst, -10);
    // The second factor is the inverse of the first, so each pulse ends at the scale it began with
    // and repeats do not drift. Three pulses of 2/3 s last 2 s, the same as the rotation.
    auto* pulse = Sequence::create(ScaleBy::create(1.f / 3, 1.2f), ScaleBy::create(1.f / 3, 1.f / 1.2f));
    burst->runAction(Spawn::create(Repeat::create(pulse, 3), RotateTo::create(2.f, 120.f)));
    h->addChild(message, 16);

    auto* show = Sequence::create(EaseExponentialOut::create(MoveTo::create(0.4f, Vec2(screenWidth / 2, screenHeight / 2))),
                                  MoveBy::create(1.5f, Vec2(0, 0.07f * screenWidth)),
                                  Spawn::create(ScaleBy::create(0.3f, 0.5f), FadeOut::create(0.3f)), RemoveSelf::create());
    // The steps add up to 0.4 + 1.5 + 0.3 = 2.2 s, as RemoveSelf takes no time. The dance
    // therefore starts after 1.1 s, while the message is still drifting upwards; changing a step
    // moves the dance too.
    const float duration = show->getDuration();
    message->runAction(show);
    playEffect("Sounds/vocals/vocal_yoohoo.mp3", 0.1f);
    after(duration - 1.1f, "WinDance", &GameKernel::WinDance);
}

void GameKernel::WinDance(float) {
    // Holds the moment the latest jump ends, which times the retraction; it stays 0 if no bubble
    // dances.
    float A = 0;
    Random& rnd = Random::cosmetic();
    for (int i = 1; i <= engine_.rows(); ++i)
        for (int j = 1; j <= engine_.columns(); ++j) {
            if (!cell::isBubble(cellAt(i, j))) continue;
            BubbleObject* b = bubbleAt(i, j);
            if (!b) continue;
            // Later rows and columns start later, so the jumps cross the board as a wave: row 1,
            // column 1 starts at about 0.65 s and row 10, column 8 at about 1.92 s. The random
            // part stays below 0.02 s.
            const float e = 0.5f + 0.11f * float(i) + 0.04f * float(j) + float(rnd.mod(10)) * 0.1f * 0.02f;
            const float height = 0.25f * tileWidth + 0.05f * tileWidth * float(rnd.mod(10)) * 0.1f;
            const float jump = 0.7f + float(rnd.mod(10)) * 0.1f * 0.02f;
            // The jump has no offset, so each bubble lands on the spot it left.
            b->runAction(Sequence::create(
                DelayTime::create(e),
                EaseSineOut::create(EaseBackIn::create(JumpBy::create(jump, Vec2(0, 0), height, 1)))));
            b->WinDanceFlash(e);
            A = std::max(A, e + jump);
        }
    SoundManager::getInstance()->playBackgroundMusic("Musics/win.mp3", 0, 0);
    after(A, "RetractTheGameTileAndBubbles", &GameKernel::RetractTheGameTileAndBubbles);
    GameScene* scene = activeScene_;
    // The retraction starts at A and takes 0.8 s, so the scene ends the game 0.05 s after the
    // board has slid away.
    afterCall(A + 0.85f, "EndGameWithWin", [scene](float dt) {
        if (scene) scene->EndGameWithWin(dt);
    });
}

void GameKernel::RetractTheGameTileAndBubbles(float) {
    // Pieces and background holder get the same target, time and easing, so they leave as one
    // block.
    const Vec2 away(1.5f * screenWidth, 0);
    if (piecesParent_) piecesParent_->runAction(EaseBackIn::create(MoveTo::create(0.8f, away)));
    if (Node* h = host())
        if (Node* holder = h->getChildByTag(kBackgroundHolderTag))
            holder->runAction(EaseBackIn::create(MoveTo::create(0.8f, away)));
}

void GameKernel::addExtraMoves(int moves) {
    engine_.addExtraMoves(moves);
    if (dashboard_) dashboard_->UpdateNumberOfTouches(engine_.movesLeft());
    after(0.7f, "getReadyToReceiveTouchEvent", &GameKernel::getReadyToReceiveTouchEvent);
}

// ------------------------------------------------------------------ back to input

void GameKernel::getReadyToReceiveTouchEvent(float) {
    // Every way back to input ends here: after a move, after bought moves and after a shuffle. The
    // busy flag is cleared first, because SuggestNextMoveOrShuffle may set it again when the board
    // has no move.
    state_.actionInProcess = false;
    engine_.openInput();

    state_.tutorialGate = false;
    if (tutorialHooks_.create && !state_.tutorialRunning) {
        for (int v : state_.tutorialMoves) {
            // Each entry is a number of moves left, and a lesson opens only on an exact match.
            if (v != engine_.movesLeft()) continue;
            state_.tutorialGate = true;
            // Erasing invalidates the loop's iterators, so the loop must be left by the break
            // below without another step.
            state_.tutorialMoves.erase(state_.tutorialMoves.begin());
            Node* tutorial = tutorialHooks_.create(LevelSession::current()->getActiveLevel(), engine_.movesLeft());
            Node* h = host();
            if (tutorial && h) {
                h->addChild(tutorial, 17, kTutorialTag);
                tutorialNode_ = tutorial;
                state_.tutorialRunning = true;
            } else {
                // No lesson reached the screen, so the gate must not stay closed.
                state_.tutorialGate = false;
            }
            break;
        }
    }
    // The old hint points at bubbles of an earlier board, so both the list and its timer go before
    // the new search.
    suggestion_.clear();
    cancelHintTimer();
    if (state_.tutorialRunning && tutorialNode_ && tutorialHooks_.highlighted && tutorialHooks_.highlighted(tutorialNode_) > 0) {
        // No hint while a lesson points at bubbles; the search still draws, so the board's random
        // stream is the same with the lessons as on the rules engine alone (a lesson's move exists).
        checkForPossibleCombinations();
        suggestion_.clear();
        return;
    }
    SuggestNextMoveOrShuffle();
}

// ------------------------------------------------------------------ move search and hints

void GameKernel::SuggestNextMoveOrShuffle() {
    if (checkForPossibleCombinations()) {
        // The first hint comes after 3 s, then one every 6 s.
        schedule([this](float dt) { showSuggestedMove(dt); }, 6.f, 30, 3.f, "hint");
        return;
    }
    state_.actionInProcess = true;
    shuffleTheCurrentCombination(0);
}

bool GameKernel::checkForPossibleCombinations() {
    // An empty result leaves suggestion_ as it was, so callers clear it beforehand. A key without
    // a bubble object is skipped, and the answer is still true because the engine did find a move.
    const std::vector<int> move = engine_.findMove();
    if (move.empty()) return false;
    suggestion_.clear();
    for (int key : move)
        if (BubbleObject* b = bubbleAt(key)) suggestion_.push_back(b);
    return true;
}

void GameKernel::showSuggestedMove(float) {
    // Only this showing is skipped while a touch is down; the timer goes on.
    if (state_.touchInProgress) return;
    float last = 0;
    for (BubbleObject* b : suggestion_) last = b->suggestBubbleForNextMoveAction();
    state_.hintShown = true;
    after(last, "onSuggestionFinished", &GameKernel::onSuggestionFinished);
}

void GameKernel::onSuggestionFinished(float) { state_.hintShown = false; }

// ------------------------------------------------------------------ shuffle

void GameKernel::shuffleTheCurrentCombination(float) {
    // Region shines go out before the bubbles change places.
    for (int r = 1; r <= engine_.rows(); ++r)
        for (int c = 1; c <= engine_.columns(); ++c)
            if (cell::isBubble(cellAt(r, c)))
                if (BubbleObject* b = bubbleAt(r, c); b && b->isBubbleShining()) b->ShineBubble(false);
    RulesEvents swaps;
    if (!engine_.shuffle(swaps)) {
        // No move can be built: the level cannot go on, so it is out of moves (the player may
        // still buy moves, which searches and shuffles again, or give up).
        FinishTheGameWithWin(false);
        return;
    }
    // The swaps are replayed in the engine's order, since a cell can be named more than once and
    // another order would give another board.
    for (const RulesEvent& e : swaps) BubblesSwitchPlaces(e.cell, e.other);
    sceneNote(5);
    // The slides take 0.7 s, so the regions are checked on a board at rest, and input with its new
    // move search opens 0.8 s later.
    after(1.2f, "CheckColorMatchRegions", &GameKernel::CheckColorMatchRegions);
    after(2.f, "getReadyToReceiveTouchEvent", &GameKernel::getReadyToReceiveTouchEvent);
}

void GameKernel::BubblesSwitchPlaces(int a, int b) {
    const int ra = cell::keyRow(a), ca = cell::keyColumn(a), rb = cell::keyRow(b), cb = cell::keyColumn(b);
    // The slots are exchanged first, so each lookup below finds the piece that now belongs to that
    // cell and sends it there. The piece from b is found at a and moves to pa.
    std::swap(pieceRef(ra, ca), pieceRef(rb, cb));
    const Vec2 pa = getPositionForCell(ra, ca), pb = getPositionForCell(rb, cb);
    if (PiecesObject* p = GetBubbleFromMatrix(ra, ca)) {
        // The rest position is set to the goal at once, not when the slide ends.
        p->setUnActivatedPosition(pa);
        p->runAction(EaseElasticInOut::create(MoveTo::create(0.7f, pa)));
    }
    if (PiecesObject* p = GetBubbleFromMatrix(rb, cb)) {
        p->setUnActivatedPosition(pb);
        p->runAction(EaseElasticInOut::create(MoveTo::create(0.7f, pb)));
    }
}
