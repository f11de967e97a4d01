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

namespace {

// Goal bits that complete each end condition (index = condition).
constexpr std::array<int, 8> kCompleteGoals = {0, 1, 11, 101, 111, 1001, 1011, 1101};

} // namespace

// ------------------------------------------------------------------ end check

void GameKernel::CheckForGameEnd(float) {
    int goals = state_.achievedGoals;
    if (state_.bonusPhase) {
        if (state_.movesLeft < 1)
            FinishTheGameWithWin(true);
        else
            FinishHim(0);
    } else {
        goals = 0;
        if (currentScore() >= state_.endOptions[0]) goals = 1;
        if (state_.endCondition == 1) {
            if (state_.movesLeft < 1) {
                if (goals != 1)
                    FinishTheGameWithWin(false);
                else if (getNumberOfSpecialBubbles() > 0)
                    BubbleWrath(0);
                else
                    FinishTheGameWithWin(true);
            }
        } else if (state_.endCondition >= 2 && state_.endCondition <= 7) {
            const int c = state_.endCondition;
            const int pearlsNeeded = state_.endOptions.size() > 1 ? state_.endOptions[1] : 0;
            if ((c == 2 || c == 4 || c == 6) && state_.pearlsCollected >= pearlsNeeded) goals += 10;
            if ((c == 3 || c == 4 || c == 7) && state_.regionsMatched) goals += 100;
            if ((c == 5 || c == 6 || c == 7) && !isTheColorTilesLeft()) goals += 1000;
            if (goals == kCompleteGoals[std::size_t(c)]) {
                if (state_.movesLeft > 0)
                    BubbleWrath(0);
                else if (getNumberOfSpecialBubbles() > 0)
                    BubbleWrath(0);
                else
                    FinishTheGameWithWin(true);
            } else if (state_.movesLeft < 1) {
                FinishTheGameWithWin(false);
            }
        }
        state_.achievedGoals = goals;
    }
    log::print("Achieved Goals:%d", goals);
    LevelSession::current()->setAchievedGoals(goals);
    if (!state_.gameOver && !state_.bonusPhase) getReadyToReceiveTouchEvent(0);
}

void GameKernel::FinishTheGameWithWin(bool won) {
    state_.gameOver = true;
    if (!won) {
        if (activeScene_) activeScene_->onOutOfMoves();
        return;
    }
    state_.won = true;
    playEffect("Sounds/WinMessage.wav");
    after(0.1f, "ShowWinMessage", &GameKernel::ShowWinMessage);
}

// ------------------------------------------------------------------ bonus phase

void GameKernel::BubbleWrath(float) {
    GameScene* scene = activeScene_;
    afterCall(0.3f, "ShowBubbleWrath", [scene](float dt) {
        if (scene) scene->ShowBubbleWrath(dt);
    });
    state_.bonusPhase = true;
    after(0.6f, "ActivateAllSpecialBubbles", &GameKernel::ActivateAllSpecialBubbles);
}

void GameKernel::FinishHim(float) {
    const int n = std::min(state_.movesLeft, 4);
    for (int i = 0; i < n; ++i) after(0.2f + 0.5f * float(i), "AddRandomSpecialBubble", &GameKernel::AddRandomSpecialBubble);
    after(0.5f * float(n) + 0.25f, "ActivateAllSpecialBubbles", &GameKernel::ActivateAllSpecialBubbles);
}

// ------------------------------------------------------------------ win sequence

void GameKernel::ShowWinMessage(float) {
    Node* h = host();
    if (!h) return;
    Node* message = Node::create();
    message->setCascadeOpacityEnabled(true);
    message->setPosition(screenWidth / 2, -0.2f * screenHeight);
    if (Sprite* picture = Sprite::create("LevelCompleted.png")) {
        message->addChild(picture);
        if (picture->getContentSize().width > 0) message->setScale(0.85f * screenWidth / picture->getContentSize().width);
    }
    Node* burst = Node::create();
    burst->setScale(0.75f);
    for (int i = 0; i < 14; ++i)
        if (Sprite* ray = Sprite::create("ray.png")) {
            ray->setAnchorPoint(Vec2(0, 0.41f));
            ray->setScale(0.667f, 1.f);
            ray->setRotation(float(i) * 360.f / 14.f);
            burst->addChild(ray);
        }
    message->addChild(burst, -10);
    auto* pulse = Sequence::create(ScaleBy::create(1.f / 3, 1.2f), ScaleBy::create(1.f / 3, 1.f / 1.2f));
    burst->runAction(Spawn::create(Repeat::create(pulse, 3), RotateTo::create(2.f, 120.f)));
    h->addChild(message, 16);

    auto* show = Sequence::create(EaseExponentialOut::create(MoveTo::create(0.4f, Vec2(screenWidth / 2, screenHeight / 2))),
                                  MoveBy::create(1.5f, Vec2(0, 0.07f * screenWidth)),
                                  Spawn::create(ScaleBy::create(0.3f, 0.5f), FadeOut::create(0.3f)), RemoveSelf::create());
    const float duration = show->getDuration();
    message->runAction(show);
    playEffect("Sounds/vocals/vocal_yoohoo.mp3", 0.1f);
    after(duration - 1.1f, "WinDance", &GameKernel::WinDance);
}

void GameKernel::WinDance(float) {
    float A = 0;
    Random& rnd = Random::cosmetic();
    for (int i = 1; i <= state_.rows; ++i)
        for (int j = 1; j <= state_.columns; ++j) {
            if (!cell::isBubble(cellAt(i, j))) continue;
            BubbleObject* b = bubbleAt(i, j);
            if (!b) continue;
            const float e = 0.5f + 0.11f * float(i) + 0.04f * float(j) + float(rnd.mod(10)) * 0.1f * 0.02f;
            const float height = 0.25f * tileWidth + 0.05f * tileWidth * float(rnd.mod(10)) * 0.1f;
            const float jump = 0.7f + float(rnd.mod(10)) * 0.1f * 0.02f;
            b->runAction(Sequence::create(
                DelayTime::create(e),
                EaseSineOut::create(EaseBackIn::create(JumpBy::create(jump, Vec2(0, 0), height, 1)))));
            b->WinDanceFlash(e);
            A = std::max(A, e + jump);
        }
    SoundManager::getInstance()->playBackgroundMusic("Musics/win.mp3", 0, 0);
    after(A, "RetractTheGameTileAndBubbles", &GameKernel::RetractTheGameTileAndBubbles);
    GameScene* scene = activeScene_;
    afterCall(A + 0.85f, "EndGameWithWin", [scene](float dt) {
        if (scene) scene->EndGameWithWin(dt);
    });
}

void GameKernel::RetractTheGameTileAndBubbles(float) {
    const Vec2 away(1.5f * screenWidth, 0);
    if (piecesParent_) piecesParent_->runAction(EaseBackIn::create(MoveTo::create(0.8f, away)));
    if (Node* h = host())
        if (Node* holder = h->getChildByTag(kBackgroundHolderTag))
            holder->runAction(EaseBackIn::create(MoveTo::create(0.8f, away)));
}

void GameKernel::addExtraMoves(int moves) {
    state_.gameOver = false;
    state_.movesLeft += moves;
    if (dashboard_) dashboard_->UpdateNumberOfTouches(state_.movesLeft);
    for (int& v : state_.delayedPearls) v += moves;
    after(0.7f, "getReadyToReceiveTouchEvent", &GameKernel::getReadyToReceiveTouchEvent);
}

// ------------------------------------------------------------------ back to input

void GameKernel::getReadyToReceiveTouchEvent(float) {
    state_.bombsTicked = false;
    state_.actionInProcess = false;
    state_.pearlAdded = false;
    state_.bombAdded = false;
    state_.specialsExploded = 0;
    for (int& v : state_.delayedPearls)
        if (v >= state_.movesLeft) v = state_.movesLeft - 1;
    for (int& v : state_.delayedBombs)
        if (v >= state_.movesLeft) v = state_.movesLeft - 1;

    state_.tutorialGate = false;
    if (tutorialHooks_.create && !state_.tutorialRunning) {
        for (int v : state_.tutorialMoves) {
            if (v != state_.movesLeft) continue;
            state_.tutorialGate = true;
            state_.tutorialMoves.erase(state_.tutorialMoves.begin());
            Node* tutorial = tutorialHooks_.create(LevelSession::current()->getActiveLevel(), state_.movesLeft);
            if (tutorial) {
                if (Node* h = host()) h->addChild(tutorial, 17, kTutorialTag);
                tutorialNode_ = tutorial;
                state_.tutorialRunning = true;
            } else {
                state_.tutorialGate = false;
            }
            break;
        }
    }
    suggestion_.clear();
    cancelHintTimer();
    if (state_.tutorialRunning && tutorialNode_ && tutorialHooks_.highlighted && tutorialHooks_.highlighted(tutorialNode_) > 0)
        return;
    SuggestNextMoveOrShuffle();
}

// ------------------------------------------------------------------ move search and hints

void GameKernel::SuggestNextMoveOrShuffle() {
    if (checkForPossibleCombinations()) {
        schedule([this](float dt) { showSuggestedMove(dt); }, 6.f, 30, 3.f, "hint");
        return;
    }
    state_.actionInProcess = true;
    shuffleTheCurrentCombination(0);
}

bool GameKernel::checkForPossibleCombinations() {
    std::vector<int> rowsLeft, columnsLeft;
    for (int r = 1; r <= state_.rows; ++r) rowsLeft.push_back(r);
    for (int c = 1; c <= state_.columns; ++c) columnsLeft.push_back(c);
    Random& rnd = Random::game();
    while (!rowsLeft.empty() || !columnsLeft.empty()) {
        bool pickRow;
        if (!rowsLeft.empty() && !columnsLeft.empty())
            pickRow = rnd.mod(2) == 0;
        else
            pickRow = !rowsLeft.empty();
        std::vector<int>& list = pickRow ? rowsLeft : columnsLeft;
        const std::size_t at = std::size_t(rnd.mod(long(list.size())));
        const int line = list[at];
        list.erase(list.begin() + long(at));
        const int length = pickRow ? state_.columns : state_.rows;
        for (int k = 1; k <= 4; ++k) {
            std::vector<int> run;
            for (int i = 1; i <= length; ++i) {
                const int r = pickRow ? line : i, c = pickRow ? i : line;
                const int kind = cellAt(r, c) % 1000;
                if (kind == k) {
                    run.push_back(cell::cellKey(r, c));
                } else if (kind == cell::kHole || kind == cell::kOffBoard) {
                    if (run.size() >= 3) break;
                    run.clear();
                }
            }
            const int N = int(run.size());
            if (N < 3) continue;
            auto locked = [&](int idx) {
                return bubbleLocked(cell::keyRow(run[std::size_t(idx)]), cell::keyColumn(run[std::size_t(idx)]));
            };
            int from = -1, to = -1; // the suggestion is run[from..to]
            for (int g = 0; g < N; ++g) {
                if (locked(g)) continue;
                if (g <= 1 && N - g >= 3) {
                    from = g == 1 && locked(0) ? 1 : 0;
                    to = N - 1;
                    break;
                }
                if (g >= 2) {
                    if (locked(N - 1)) {
                        from = 0;
                        to = g;
                    } else if (N - g >= 3 && locked(0)) {
                        from = g - 1;
                        to = N - 1;
                    } else {
                        from = 0;
                        to = N - 1;
                    }
                    break;
                }
            }
            if (from < 0) continue;
            suggestion_.clear();
            for (int i = from; i <= to; ++i)
                if (BubbleObject* b = bubbleAt(cell::keyRow(run[std::size_t(i)]), cell::keyColumn(run[std::size_t(i)])))
                    suggestion_.push_back(b);
            return true;
        }
    }
    return false;
}

void GameKernel::showSuggestedMove(float) {
    if (state_.touchInProgress) return;
    float last = 0;
    for (BubbleObject* b : suggestion_) last = b->suggestBubbleForNexrMoveAction();
    state_.hintShown = true;
    after(last, "onSuggestionFinished", &GameKernel::onSuggestionFinished);
}

void GameKernel::onSuggestionFinished(float) { state_.hintShown = false; }

// ------------------------------------------------------------------ shuffle

void GameKernel::shuffleTheCurrentCombination(float) {
    log::print("Shuffling the bubbles");
    ++state_.shuffles;
    std::vector<int> copy = state_.matrix;
    std::array<int, 5> colorCounts = {0, 0, 0, 0, 0};
    std::vector<int> movable;
    for (int r = 1; r <= state_.rows; ++r)
        for (int c = 1; c <= state_.columns; ++c) {
            if (!cell::isBubble(cellAt(r, c))) continue;
            BubbleObject* b = bubbleAt(r, c);
            if (!b) continue;
            if (!b->isBubbleLocked()) {
                movable.push_back(cell::cellKey(r, c));
                copy[std::size_t((r - 1) * state_.columns + (c - 1))] = 0;
                ++colorCounts[std::size_t(cellAt(r, c) % 1000)];
            }
            if (b->isBubbleShining()) b->ShineBubble(false);
        }

    auto movableIndex = [&](int r, int c) {
        const int key = cell::cellKey(r, c);
        for (std::size_t i = 0; i < movable.size(); ++i)
            if (movable[i] == key) return int(i);
        return -1;
    };
    auto copyAt = [&](int r, int c) { return copy[std::size_t((r - 1) * state_.columns + (c - 1))]; };
    std::vector<int> slots;
    for (int s : movable) {
        const int r0 = cell::keyRow(s), c0 = cell::keyColumn(s);
        auto scan = [&](int dr, int dc) {
            slots.clear();
            for (int r = r0, c = c0; inside(r, c); r += dr, c += dc) {
                const int code = copyAt(r, c);
                if (code == cell::kHole || code == cell::kOffBoard) break;
                const int idx = code == 0 ? movableIndex(r, c) : -1;
                if (idx >= 0) {
                    slots.push_back(idx);
                    if (slots.size() == 3) return true;
                }
            }
            slots.clear();
            return false;
        };
        if (scan(1, 0) || scan(0, 1)) break;
    }

    int chosen = 0;
    if (slots.size() < 3) {
        log::print("There is no possible move for shuffle");
    } else {
        for (int k = 1; k <= 4 && !chosen; ++k)
            if (colorCounts[std::size_t(k)] >= 3) chosen = k;
        if (!chosen) {
            log::print("There is no possible color for shuffle");
            log::print("No more that 3 colors found");
        }
    }
    if (!chosen) {
        // No move can be built: the level cannot go on, so it is out of moves (the player may
        // still buy moves, which searches and shuffles again, or give up).
        state_.stuck = true;
        log::print("No move can be built, the level is out of moves");
        FinishTheGameWithWin(false);
        return;
    }

    auto colorOf = [&](int idx) {
        const int key = movable[std::size_t(idx)];
        return cellAt(cell::keyRow(key), cell::keyColumn(key)) % 1000;
    };
    std::vector<int> remaining;
    for (int idx : slots) {
        if (colorOf(idx) == chosen)
            movable[std::size_t(idx)] = 0;
        else
            remaining.push_back(idx);
    }
    for (int idx : remaining)
        for (int j = int(movable.size()) - 1; j >= 0; --j)
            if (movable[std::size_t(j)] != 0 && j != idx && colorOf(j) == chosen) {
                BubblesSwitchPlaces(movable, idx, j);
                break;
            }

    Random& rnd = Random::game();
    for (;;) {
        std::vector<int> open;
        for (std::size_t i = 0; i < movable.size(); ++i)
            if (movable[i] != 0) open.push_back(int(i));
        if (open.size() <= 1) break;
        const long n = long(open.size());
        const long a = rnd.mod(n);
        long b = rnd.mod(n);
        while (b == a) b = rnd.mod(n);
        BubblesSwitchPlaces(movable, open[std::size_t(a)], open[std::size_t(b)]);
    }

    sceneNote(5);
    after(1.2f, "CheckColorMatchRegions", &GameKernel::CheckColorMatchRegions);
    after(2.f, "getReadyToReceiveTouchEvent", &GameKernel::getReadyToReceiveTouchEvent);
}

void GameKernel::BubblesSwitchPlaces(std::vector<int>& movable, int i, int j) {
    const int a = movable[std::size_t(i)], b = movable[std::size_t(j)];
    const int ra = cell::keyRow(a), ca = cell::keyColumn(a), rb = cell::keyRow(b), cb = cell::keyColumn(b);
    std::swap(cellRef(ra, ca), cellRef(rb, cb));
    std::swap(pieceRef(ra, ca), pieceRef(rb, cb));
    const Vec2 pa = getPositionForCell(ra, ca), pb = getPositionForCell(rb, cb);
    if (PiecesObject* p = GetBubbleFromMatrix(ra, ca)) {
        p->setUnActivatedPosition(pa);
        p->runAction(EaseElasticInOut::create(MoveTo::create(0.7f, pa)));
    }
    if (PiecesObject* p = GetBubbleFromMatrix(rb, cb)) {
        p->setUnActivatedPosition(pb);
        p->runAction(EaseElasticInOut::create(MoveTo::create(0.7f, pb)));
    }
    movable[std::size_t(i)] = 0;
    movable[std::size_t(j)] = 0;
}
