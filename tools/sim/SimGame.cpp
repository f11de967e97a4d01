// A level played headless: the game scene with its kernel on the virtual clock, no window, no audio.

#include "tools/sim/SimGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "board/CellCodes.h"
#include "board/SpecialShop.h"
#include "board/LevelsRepository.h"
#include "platform/services/FileUtils.h"
#include "scene/GameScene.h"
#include "tools/sim/SimUtil.h"
#include "tutorial/TutorialNode.h"

namespace sim {

namespace {

// Rows and columns a move may name before it is plainly not a cell of any board.
constexpr long long kMaxMoveCoordinate = 1000;

// The bots buy special bubbles only when this many moves or fewer are left.
constexpr int kBuyWithMovesLeft = 5;

// Virtual seconds a move (or the start) may take to settle before the tool gives up on it.
constexpr float kSettleLimit = 600.f;

void appendList(std::string& out, const std::vector<int>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(list[i]);
    }
    out += ']';
}

} // namespace

Session::Session(bool scene) : withScene_(scene) {
    if (!scene) return;
    // A game without its pictures plays differently (a pearl with no piece never falls): the
    // harness reads them strictly, and a missing one stops the tool.
    harness_ = std::make_unique<harness::LevelHarness>();
    harness_->afterFrame = [this] {
        if (movesLeftAtGoals_ < 0 && (kernel_->isBonusPhase() || kernel_->isWon()))
            movesLeftAtGoals_ = kernel_->getNumberOfAllowedTouchesLeft();
    };
}

Session::~Session() = default;

void Session::start(int level, uint64_t seed, const GameKernel::BoardOverride* board) {
    using namespace platform;
    movesLeftAtGoals_ = -1;
    level_ = level;
    purse_ = specialCoins;
    specialsBought_ = 0;
    freeSpecialTaken_ = false;
    if (!withScene_) {
        // The level start as the kernel makes it: the seed, the catalogue's board, the first fill.
        Random::game().seed(seed);
        rules_ = RulesEngine(LevelSetup::fromCatalogue(*LevelsRepository::getInstance(), level, board), Random::game());
        rules_.settleStart();
        lessons_ = tutorial::LessonTrack(level, LevelsRepository::getInstance()->getTutorialMoves());
        boardReady();
        return;
    }
    // The lessons come up as the game screen brings them.
    GameKernel::setTutorialHooks(TutorialNode::kernelHooks());
    harness_->newScene();
    kernel_ = GameKernel::getInstance();
    harness_->start(level, seed, board, true);
    game_ = harness_->game();
    const auto& missing = platform::FileUtils::getInstance()->getMissing();
    if (!missing.empty()) {
        std::fprintf(stderr, "fizzlemoor-sim: missing asset \"%s\" in %s (build the fizz_assets target)\n",
                     missing.front().c_str(), platform::FileUtils::getInstance()->getAssetsPath().c_str());
        std::exit(2);
    }
    settle();
}

bool Session::settle() {
    if (!withScene_) return true;
    harness_->step = step;
    return harness_->settle(kSettleLimit);
}

void Session::boardReady() {
    if (rules_.isWaitingForMove())
        lessons_.boardReady(rules_.movesLeft(), [this](int r, int c, int d) {
            return rules_.evaluateMove(r, c, ::Direction(d)).bubbles;
        });
}

const tutorial::Lesson* Session::lesson() const {
    if (!withScene_) return lessons_.current();
    auto* node = dynamic_cast<TutorialNode*>(kernel_->getTutorialNode());
    if (!node || !kernel_->levelState().tutorialGate) return nullptr;
    return tutorial::lesson(node->getLesson());
}

bool Session::tap() {
    const tutorial::Lesson* up = lesson();
    if (!withScene_) return lessons_.touched();
    // The opening lesson takes a touch only once it asks for one; a player waits for that.
    harness::LevelHarness& h = *harness_;
    h.step = step;
    auto* node = dynamic_cast<TutorialNode*>(kernel_->getTutorialNode());
    for (float t = 0; up && node && !node->isDismissAllowed() && t < kSettleLimit; t += step) h.frame(step);
    const platform::Vec2 p = kernel_->getPositionForCell(1, 1);
    h.touchBegan(p);
    h.frame(step);
    h.touchEnded(p);
    settle();
    return up != nullptr;
}

bool Session::followLesson(int& madeMoves) {
    const tutorial::Lesson* l = lesson();
    if (!l) return false;
    if (l->kind != tutorial::LessonKind::Move) return tap();
    const int r = l->startCell / 100, c = l->startCell % 100;
    const bool started = swipe(r, c, l->direction);
    traceMove(traceGame, ++madeMoves, r, c, l->direction, started);
    return true;
}

bool Session::swipe(int row, int column, int direction) {
    if (!withScene_) {
        // A lesson up lets through only its move; any other touch is refused or dismisses it.
        if (!lessons_.swiped(row * 100 + column, direction)) return false;
        const bool made = rules_.playMove(row, column, ::Direction(direction));
        boardReady();
        return made;
    }
    const platform::Vec2 start = kernel_->getPositionForCell(row, column);
    const platform::Vec2 by = harness::LevelHarness::offset(direction, 1.f);
    harness::LevelHarness& h = *harness_;
    h.step = step;
    h.touchBegan(start);
    h.frame(step);
    h.touchMoved(start + by * 0.5f);
    h.frame(step);
    h.touchMoved(start + by);
    h.frame(step);
    const int movesBefore = kernel_->getNumberOfAllowedTouchesLeft();
    h.touchEnded(start + by);
    const bool started = kernel_->isActionInProcess();
    settle();
    return started || kernel_->getNumberOfAllowedTouchesLeft() != movesBefore;
}

bool Session::buySpecialBefore(int row, int column) {
    // A lesson up takes the touches first.
    if (specialCoins < 0 || level_ < specialshop::kFreeLevel || !readyForInput() || lesson()) return false;
    // Like a player who buys to rescue a level: only towards its end.
    if (rules().movesLeft() > kBuyWithMovesLeft) return false;
    int type = 0;
    if (level_ == specialshop::kFreeLevel) {
        if (!freeSpecialTaken_) type = cell::kColorKiller;
    } else {
        for (int t : {cell::kColorKiller, cell::kHorizontalLine, cell::kAreaBlast})
            if (purse_ >= specialshop::priceOf(t)) {
                type = t;
                break;
            }
    }
    if (!type || !placeSpecial(type, row, column)) return false;
    if (level_ == specialshop::kFreeLevel)
        freeSpecialTaken_ = true;
    else
        purse_ -= specialshop::priceOf(type);
    ++specialsBought_;
    return true;
}

bool Session::placeSpecial(int type, int row, int column) {
    if (!withScene_) {
        rules_.requestSpecial(type);
        if (rules_.placeSpecialAndSettle(row, column)) {
            boardReady();
            return true;
        }
        rules_.cancelSpecialRequest();
        return false;
    }
    // The kernel reports the placement the way it reports it to the shop.
    bool placed = false;
    GameKernel::setShopHooks({{}, [&placed] { placed = true; }});
    kernel_->onUserAsksAddingSpecialBubble(type);
    const platform::Vec2 p = kernel_->getPositionForCell(row, column);
    harness::LevelHarness& h = *harness_;
    h.step = step;
    h.touchBegan(p);
    h.frame(step);
    h.touchEnded(p);
    GameKernel::setShopHooks({});
    if (kernel_->isUserSpecialRequested()) kernel_->cancelUserSpecialBubbleRequest();
    settle();
    return placed;
}

GameOutcome Session::outcome() const {
    const RulesEngine& e = rules();
    GameOutcome out;
    out.won = e.isWon();
    out.stars = out.won ? stars() : 0;
    out.score = e.score();
    const int atGoals = withScene_ ? movesLeftAtGoals_ : e.movesLeftAtGoals();
    out.movesLeft = out.won ? std::max(0, atGoals) : e.movesLeft();
    out.shuffles = e.shuffles();
    out.pearls = e.pearlsCollected();
    out.goals = e.achievedGoals();
    out.specials = specialsBought_;
    return out;
}

bool Session::ended() const { return rules().isGameOver() || (game_ && game_->isLevelEnded()); }

std::string Session::state() const {
    const RulesEngine& e = rules();
    if (e.isWon()) return "won";
    if (e.isGameOver() || (game_ && game_->isLevelEnded())) return "outOfMoves";
    if (e.isBonusPhase()) return "bonus";
    return "playing";
}

int Session::stars() const { return rules().stars(); }

std::string Session::snapshot(int move, int moveScore) const {
    const RulesEngine& e = rules();
    std::string out = "{\"move\":" + std::to_string(move) + ",\"matrix\":[";
    const std::vector<int>& m = e.matrix();
    const int columns = e.columns();
    for (int r = 0; r < e.rows(); ++r) {
        if (r) out += ',';
        appendList(out, std::vector<int>(m.begin() + r * columns, m.begin() + (r + 1) * columns));
    }
    out += "],\"locked\":";
    appendList(out, e.lockedCells());
    out += ",\"score\":" + std::to_string(e.score());
    out += ",\"moveScore\":" + std::to_string(moveScore);
    out += ",\"movesLeft\":" + std::to_string(e.movesLeft());
    out += ",\"goals\":" + std::to_string(e.achievedGoals());
    out += ",\"pearlsCollected\":" + std::to_string(e.pearlsCollected());
    out += ",\"stars\":" + std::to_string(stars());
    out += ",\"state\":\"" + state() + "\"";
    // The lesson that judges the next touch, when one is up.
    if (const tutorial::Lesson* l = lesson()) out += std::string(",\"lesson\":\"") + l->name + "\"";
    out += "}";
    return out;
}

void Session::traceMove(int game, int move, int row, int column, int direction, bool made) const {
    if (!traceOut) return;
    std::string line = snapshot(move, made ? rules().moveScore() : 0);
    // Frames exist only on the scene's clock.
    const std::string frames = withScene_ ? ",\"frames\":" + std::to_string(Session::frames()) : std::string();
    line.insert(1, "\"game\":" + std::to_string(game) + ",\"touch\":[" + std::to_string(row) + "," +
                       std::to_string(column) + "," + std::to_string(direction) + "]" + frames + ",");
    std::fprintf(traceOut, "%s\n", line.c_str());
}

bool parseMoves(const std::string& text, std::vector<Move>& out, std::string& error) {
    out.clear();
    std::stringstream all(text);
    std::string entry;
    int index = 0;
    while (std::getline(all, entry, ';')) {
        ++index;
        std::istringstream words(entry);
        std::vector<std::string> parts;
        std::string w;
        while (words >> w) parts.push_back(w);
        if (parts.empty()) continue;
        Move m;
        long long row = 0, column = 0;
        // Rows and columns beyond any board are refused here, before they could wrap around.
        bool ok = parts.size() == 3 && parseWhole(parts[0], row) && parseWhole(parts[1], column) &&
                  std::llabs(row) <= kMaxMoveCoordinate && std::llabs(column) <= kMaxMoveCoordinate;
        m.row = int(row);
        m.column = int(column);
        if (ok) {
            const std::string& d = parts[2];
            m.direction = d == "up" ? GameKernel::kUp
                          : d == "down" ? GameKernel::kDown
                          : d == "left" ? GameKernel::kLeft
                          : d == "right" ? GameKernel::kRight
                                         : 0;
            ok = m.direction != 0;
        }
        if (!ok) {
            error = "move " + std::to_string(index) + " '" + entry + "' is not \"ROW COLUMN up|down|left|right\"";
            return false;
        }
        out.push_back(m);
    }
    return true;
}

} // namespace sim
