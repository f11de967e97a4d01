// Level set-up, touch handling, the selection rule and the counts on the board.

#include "board/GameKernel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "board/BoardGeometry.h"
#include "board/CellCodes.h"
#include "board/LevelsRepository.h"
#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"
#include "scene/LayerBackGround.h"
#include "scene/LevelSession.h"
#include "scene/PiecesObject.h"

using namespace platform;

// The layout is shared by the whole game and stays at these values until getInstance first sees
// the visible size.
float GameKernel::tileWidth = 0;
float GameKernel::screenWidth = 0;
float GameKernel::screenHeight = 0;
float GameKernel::restrictedHeight = 0;
float GameKernel::normalizedWidthRatio = 8.5f;
// Without a value, each level start takes its seed from the clock.
std::optional<uint64_t> GameKernel::fixedSeed_;
uint64_t GameKernel::lastSeed_ = 0;
GameKernel::TutorialHooks GameKernel::tutorialHooks_;
GameKernel::ShopHooks GameKernel::shopHooks_;

namespace {

// The flag alone decides whether the copy below is used.
bool hasBoardOverride = false;
GameKernel::BoardOverride boardOverride;

// The geometry of the statics, for the shared cell formulas.
BoardGeometry currentGeometry() {
    BoardGeometry g;
    g.screenWidth = GameKernel::screenWidth;
    g.screenHeight = GameKernel::screenHeight;
    g.restrictedHeight = GameKernel::restrictedHeight;
    g.tileWidth = GameKernel::tileWidth;
    g.normalizedWidthRatio = GameKernel::normalizedWidthRatio;
    return g;
}

} // namespace

// ------------------------------------------------------------------ creation

GameKernel* GameKernel::getInstance() {
    static GameKernel* kernel = nullptr;
    const Size visible = Director::getInstance()->getVisibleSize();
    if (!kernel) {
        // Creation and init happen once, while the size check below runs on every call.
        kernel = new GameKernel();
        kernel->init();
    }
    // The layout follows the visible size (it only changes between test runs).
    if (visible.width != screenWidth || visible.height != screenHeight) {
        BoardGeometry g = BoardGeometry::fromVisibleSize(visible.width, visible.height);
        screenWidth = g.screenWidth;
        screenHeight = g.screenHeight;
        restrictedHeight = g.restrictedHeight;
        tileWidth = g.tileWidth;
        normalizedWidthRatio = g.normalizedWidthRatio;
    }
    return kernel;
}

GameKernel::GameKernel() = default;
GameKernel::~GameKernel() = default;

// Takes effect at the next initGameKernel; a level already running keeps its random streams.
void GameKernel::setSeed(std::optional<uint64_t> seed) { fixedSeed_ = seed; }

void GameKernel::setBoardOverride(const BoardOverride* board) {
    // The board is copied, so the caller need not keep it. Null only lowers the flag, and the next
    // level then uses the catalogue's board.
    hasBoardOverride = board != nullptr;
    if (board) boardOverride = *board;
}

void GameKernel::setTutorialHooks(const TutorialHooks& hooks) { tutorialHooks_ = hooks; }

void GameKernel::setShopHooks(const ShopHooks& hooks) { shopHooks_ = hooks; }

void GameKernel::setActiveScene(GameScene* scene) { activeScene_ = scene; }

Node* GameKernel::host() const {
    // The scene wins over the parent. The result can be null when there is neither, which is why
    // the drawing methods test it.
    if (activeScene_) return activeScene_;
    return getParent();
}

void GameKernel::playEffect(const char* path, float delay) { SoundManager::getInstance()->playSoundEffect(path, delay); }

// ------------------------------------------------------------------ timers

void GameKernel::afterCall(float delay, const char* name, const std::function<void(float)>& fn) {
    // Every pending phase has its own key, so scheduling a phase twice never replaces the first.
    std::string key = std::string(name) + "#" + std::to_string(++timerSerial_);
    // A negative delay counts as zero. The keys look like "FillTheMatrix#7", so a phase cannot be
    // cancelled by its plain name.
    scheduleOnce(fn, std::max(0.f, delay), key);
}

void GameKernel::after(float delay, const char* name, void (GameKernel::*phase)(float)) {
    afterCall(delay, name, [this, phase](float dt) { (this->*phase)(dt); });
}

// This is a bare key without the serial number that afterCall appends, so timers started through
// afterCall are not touched.
void GameKernel::cancelHintTimer() { unschedule("hint"); }

// ------------------------------------------------------------------ level start

void GameKernel::initGameKernel() {
    getInstance(); // refreshes the geometry
    // The clock counts whole seconds, so two levels started within the same second get the same
    // seed.
    const uint64_t seed = fixedSeed_ ? *fixedSeed_ : uint64_t(std::time(nullptr));
    lastSeed_ = seed;
    // Both streams are seeded before the level is loaded, because generating the board already
    // draws from the game stream. The cosmetic stream gets its own seed derived from the same
    // number, so visual effects can draw from it without shifting the sequence that decides the
    // board. The multiplication may wrap, which is well defined for unsigned values.
    Random::game().seed(seed);
    Random::cosmetic().seed(seed * 2654435761ULL + 12345);

    // This must come before LoadLevelInfo: it cancels all timers, and loading may schedule the
    // wheel's extra moves. The drawing steps follow the loading because they read the rows,
    // columns, scores and moves of the new engine.
    clearGameKernelData();
    repository_ = LevelsRepository::getInstance();
    sound_ = SoundManager::getInstance();
    LoadLevelInfo();
    DrawDashBoard();
    DrawBackgroundTiles();
    DrawGamePiecesParentNode();
    DrawBackgroundImage();
    // One slot per cell, row by row, all null until pieces are placed; GetBubbleFromMatrix uses
    // the same order.
    pieces_.assign(std::size_t(engine_.rows() * engine_.columns()), nullptr);

    // The area hangs from the board frame's top edge and is 1.2 screen widths tall. On a 400 x 800
    // screen the restricted height is 696, so it spans y 216 to 696.
    touchArea_ = Rect(0, restrictedHeight - 1.2f * screenWidth, screenWidth, 1.2f * screenWidth);
    // ProcessTouchBegin ignores presses while this is set, so nothing can be selected on the board
    // before it is filled.
    state_.actionInProcess = true;
    LevelSession::current()->setAchievedGoals(engine_.achievedGoals());
    // The background tiles finish sliding in after 0.6 + 0.5 = 1.1 seconds, before this phase
    // starts.
    after(1.5f, "FillTheMatrix", &GameKernel::FillTheMatrix);
}

void GameKernel::clearGameKernelData() {
    // A fresh value: nothing of the previous level (a pending shop request, a hint, a flag) survives.
    state_ = LevelState{};
    engine_ = RulesEngine{};
    // The pointers are dropped, not deleted, since the nodes were handed to the node tree.
    pieces_.clear();
    suggestion_.clear();
    tutorialNode_ = nullptr;
    dashboard_ = nullptr;
    piecesParent_ = nullptr;
    // Phases still waiting from the previous level would otherwise run against the new board.
    unscheduleAllCallbacks();
}

void GameKernel::LoadLevelInfo() {
    LevelSession* session = LevelSession::current();
    const LevelSetup setup = LevelSetup::fromCatalogue(*repository_, session->getActiveLevel(), hasBoardOverride ? &boardOverride : nullptr);
    state_.tutorialMoves = repository_->getTutorialMoves();
    // The count waits in the level state until AddExtraMovesFromChanceWheel uses it, together with
    // the session's own copy.
    state_.wheelExtraMoves = session->getWonExtraMoves();
    if (state_.wheelExtraMoves > 0) after(1.5f, "AddExtraMovesFromChanceWheel", &GameKernel::AddExtraMovesFromChanceWheel);
    // The board's stream goes on from where the generation left it.
    engine_ = RulesEngine(setup, Random::game());
}

void GameKernel::DrawDashBoard() {
    dashboard_ = Dashboard::create();
    if (!dashboard_) return;
    // The host's layers, from back to front, are the background picture at 0, the tiles at 1, the
    // dashboard at 4, the pieces at 10 and the wheel's prize at 16.
    if (Node* h = host()) h->addChild(dashboard_, 4);
    dashboard_->DrawDashboard(engine_.movesLeft(), engine_.endOptions()[0], engine_.starScores());
}

void GameKernel::DrawBackgroundTiles() {
    Node* h = host();
    if (!h) return;
    Node* holder = Node::create();
    // The tiles start one restricted height below their place and slide up to the origin,
    // overshooting slightly because of the back ease.
    holder->setPosition(0, -restrictedHeight);
    if (LayerBackGround* bg = LayerBackGround::createForBoard(engine_.matrix(), engine_.rows(), engine_.columns())) holder->addChild(bg);
    h->addChild(holder, 1, kBackgroundHolderTag);
    holder->runAction(Sequence::create(DelayTime::create(0.6f), EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, 0)))));
}

void GameKernel::DrawGamePiecesParentNode() {
    // The pieces are clipped at the board's top edge: new bubbles fall in from above the board
    // without being drawn over its frame or the dashboard (a little room is left for the top row's
    // bounces and swells).
    const float top = restrictedHeight - (10 - engine_.rows()) * 0.5f * tileWidth + 0.2f * tileWidth + 0.58f * tileWidth;
    // The top edge computed above is the centre of row 1 plus 0.58 tile: half a cell and 0.08 tile
    // of room. The rectangle reaches a full screen beyond the left, right and bottom edges, so
    // only the top edge clips.
    auto* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(-screenWidth, -screenHeight), Vec2(2 * screenWidth, top), Color4F(1, 1, 1, 1));
    piecesParent_ = ClippingNode::create(stencil);
    piecesParent_->setPosition(0, 0);
    if (Node* h = host()) h->addChild(piecesParent_, 10);
}

void GameKernel::DrawBackgroundImage() {
    Node* h = host();
    if (!h || !repository_) return;
    Sprite* picture = Sprite::create(repository_->backgroundImageName());
    if (!picture) return;
    // The centre is half of the 1.1 restricted heights used below, which puts the picture's foot
    // at y = 0.
    const Vec2 centre(screenWidth / 2, 0.55f * restrictedHeight);
    picture->setPosition(centre);
    const Size s = picture->getContentSize();
    if (s.width > 0 && s.height > 0) {
        // Screen width by 1.1 restricted heights; where that leaves the top of the screen (behind the
        // dashboard's rounded corners) or its foot uncovered, the picture grows evenly until it covers both.
        const float height = 1.1f * restrictedHeight;
        // The height that reaches the farther screen edge from the centre. On a 400 x 800 screen
        // the centre is at 382.8 and the plain height is 765.6, but 2 * 417.2 = 834.4 is needed,
        // so the picture grows by about 1.09.
        const float needed = 2.f * std::max(centre.y, screenHeight - centre.y);
        const float grow = height > 0 ? std::max(1.f, needed / height) : 1.f;
        // Width and height are scaled separately, so the image is stretched to the area and does
        // not keep its proportions.
        picture->setScale(grow * screenWidth / s.width, grow * height / s.height);
    }
    h->addChild(picture, 0);
}

void GameKernel::AddExtraMovesFromChanceWheel(float) {
    const int n = state_.wheelExtraMoves;
    // The count is cleared here and in the session before the animation starts, so the same prize
    // cannot be granted twice.
    state_.wheelExtraMoves = 0;
    LevelSession::current()->setWonExtraMoves(0);
    Node* h = host();
    if (n <= 0 || !h) return;

    Node* prize = Node::create();
    prize->setPosition(screenWidth / 2, screenHeight / 2);
    prize->setScale(0.0001f);
    if (Sprite* finger = Sprite::create("ChanceWheel/fingerpoint.png")) {
        finger->setAnchorPoint(Vec2(0.5f, 0));
        finger->setPosition(0, 0.01f * screenWidth);
        if (finger->getContentSize().width > 0) finger->setScale(0.5f * screenWidth / finger->getContentSize().width);
        prize->addChild(finger);
    }
    char text[16];
    std::snprintf(text, sizeof text, "+%i", n);
    if (Label* label = Label::createWithTTF(text, "fonts/pacifico.ttf", 0.3f * screenWidth)) {
        label->setTextColor(Color4B(255, 255, 255, 255));
        label->enableOutline(Color4B(255, 0, 0, 255), 4);
        label->setAnchorPoint(Vec2(0.5f, 1));
        label->setPosition(0, -0.02f * screenWidth);
        prize->addChild(label);
    }
    h->addChild(prize, 16);
    // The prize flies to the move counter, or to the top centre of the screen when there is no
    // dashboard.
    Vec2 target = dashboard_ ? dashboard_->getTouchCounterPosition() : Vec2(screenWidth / 2, screenHeight);
    GameScene* scene = activeScene_;
    // The steps last 0.8 + 0.1 + 0.3 + 0.3 = 1.5 seconds, and the moves are added only when the
    // prize has shrunk away at its target. Removal comes last because the callback belongs to the
    // same sequence.
    prize->runAction(Sequence::create(
        EaseBounceOut::create(ScaleTo::create(0.8f, 1.f)), EaseBounceOut::create(ScaleTo::create(0.1f, 0.3f)),
        EaseSineInOut::create(MoveTo::create(0.3f, target)), EaseBounceIn::create(ScaleTo::create(0.3f, 0.0001f)),
        CallFunc::create([this, scene, n]() {
            if (scene)
                scene->addExtraMoves(n);
            else
                addExtraMoves(n);
        }),
        RemoveSelf::create()));
}

// ------------------------------------------------------------------ geometry and lookups

PiecesObject* GameKernel::GetBubbleFromMatrix(int row, int column) const {
    // Null covers a cell outside the board, a slot without a piece, and the time during level
    // set-up before the slots exist.
    if (!inside(row, column) || pieces_.empty()) return nullptr;
    return pieces_[std::size_t((row - 1) * engine_.columns() + (column - 1))];
}

BubbleObject* GameKernel::bubbleAt(int row, int column) const {
    // The cast gives null for pieces of other kinds, such as colour tiles, so callers need only
    // one test.
    return dynamic_cast<BubbleObject*>(GetBubbleFromMatrix(row, column));
}

int GameKernel::codeAt(int row, int column) const { return engine_.code(row, column); }

Vec2 GameKernel::getPositionForCell(int row, int column) const {
    // The leading :: picks the shared formula; without it the name would mean this method itself.
    return ::getPositionForCell(currentGeometry(), engine_.columns(), engine_.rows(), row, column);
}

int GameKernel::getRowAndColumnForLocation(const Vec2& point) const {
    return ::getRowAndColumnForLocation(currentGeometry(), engine_.columns(), engine_.rows(), point);
}

static_assert(GameKernel::kMaxScore == Dashboard::kMaxScore, "the dashboard shows the kernel's score");

void GameKernel::addScore(int points, float delay) {
    // The engine's score changes at once; the delay applies only to what the dashboard shows.
    engine_.addPoints(points);
    if (dashboard_) dashboard_->UpdateScore(points, delay);
}

int GameKernel::cellUnder(const Vec2& point, platform::PointerKind pointer) const {
    // A press 0.4 tile above a bubble's centre belongs to that bubble for a mouse, whose band is
    // half a tile each way, but to the row above for a finger, whose band ends at 0.3 tile.
    if (pointer == platform::PointerKind::Mouse) return ::getRowAndColumnForMouse(currentGeometry(), engine_.columns(), engine_.rows(), point);
    return getRowAndColumnForLocation(point);
}

// The cell is worked out again from the stored start of the touch, so it stays the pressed cell
// however far the pointer has moved. The pointer kind is stored too, because the other kind could
// give a neighbouring row.
int GameKernel::touchedKey() const { return cellUnder(state_.touchStart, state_.touchPointer); }

// ------------------------------------------------------------------ counts

int GameKernel::GetNumberOfCurrentItems(int kind) const { return engine_.numberOfItems(kind); }

int GameKernel::getNumberOfSpecialBubbles() const { return engine_.numberOfSpecialBubbles(); }

bool GameKernel::isTheColorTilesLeft() const { return engine_.hasColorTiles(); }

int GameKernel::getPercentageOfLockedBubbles() const { return engine_.percentageOfLockedBubbles(); }

int GameKernel::numberOfNonZerosInVector(const std::vector<int>& list) {
    return int(std::count_if(list.begin(), list.end(), [](int v) { return v != 0; }));
}

// ------------------------------------------------------------------ selection rule

int GameKernel::directionForDrag(float dx, float dy, float tile) {
    // A drag shorter than a quarter tile has no direction. Beyond that, one axis must be more than
    // twice the other, which is within about 27 degrees of it. With a tile of 40, a drag of (10,
    // 30) has ratio 3 and means up, while (20, 20) has ratio 1 and means none. The 0.01 avoids
    // dividing by zero on an exactly vertical drag.
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 0.25f * tile) return kNone;
    const float ratio = std::fabs(dy) / (std::fabs(dx) + 0.01f);
    if (ratio > 2.f) return dy > 0 ? kUp : (dy < 0 ? kDown : kNone);
    if (ratio < 0.5f) return dx > 0 ? kRight : (dx < 0 ? kLeft : kNone);
    return kNone;
}

void GameKernel::ActivateSelectedBubbles(bool on) {
    const int key = touchedKey();
    const int r0 = cell::keyRow(key), c0 = cell::keyColumn(key);
    if (!key || !inside(r0, c0)) return;
    // The remainder drops a special bubble's type, so code 2003 selects as colour 3.
    const int k = cellAt(r0, c0) % 1000;
    // Indexed by direction; only the slots from kUp to kRight are filled and read.
    RulesEngine::Walk walks[5];
    for (int d = kUp; d <= kRight; ++d) walks[d] = engine_.walkSelection(r0, c0, ::Direction(d), k);
    if (on) {
        // The beam's reach in cells, or 0 when that way holds fewer than three bubbles. From row 5
        // with the farthest cell in row 2 the reach is 3.
        const int up = walks[kUp].bubbles.size() >= 3 ? r0 - walks[kUp].farthest : 0;
        const int down = walks[kDown].bubbles.size() >= 3 ? walks[kDown].farthest - r0 : 0;
        const int left = walks[kLeft].bubbles.size() >= 3 ? c0 - walks[kLeft].farthest : 0;
        const int right = walks[kRight].bubbles.size() >= 3 ? walks[kRight].farthest - c0 : 0;
        // The four reaches are passed as right, left, up, down, not in the order computed above;
        // all are ints, so a swap would still compile.
        sceneShowLaser(cell::laserColorTag(k), getPositionForCell(r0, c0), right, left, up, down);
    }
    // Bubbles are highlighted in all four walks, even those too short for a beam. Switching off
    // repeats the walks instead of remembering the bubbles, so it must happen before the board
    // changes.
    for (int d = kUp; d <= kRight; ++d)
        for (int key2 : walks[d].bubbles)
            if (BubbleObject* b = bubbleAt(cell::keyRow(key2), cell::keyColumn(key2))) {
                if (on)
                    b->ActivateBubble();
                else
                    b->DeActivateBubble();
            }
}

void GameKernel::VibrateBubbles(bool on) {
    const int key = touchedKey();
    const int r0 = cell::keyRow(key), c0 = cell::keyColumn(key);
    if (!key || !inside(r0, c0)) return;
    const int k = cellAt(r0, c0) % 1000;
    // The direction comes from the state, so callers set it before switching on and must still
    // have the old one when switching off.
    const RulesEngine::Walk w = engine_.walkSelection(r0, c0, ::Direction(state_.laserDirection), k);
    // The same minimum of three as for the beam: a shorter line does not vibrate, and its tiles
    // stay still.
    if (w.bubbles.size() < 3) return;
    for (int key2 : w.bubbles)
        if (BubbleObject* b = bubbleAt(cell::keyRow(key2), cell::keyColumn(key2))) {
            if (on)
                b->Vibrate();
            else
                b->StopVibration();
        }
    for (int key2 : w.tiles)
        if (auto* t = dynamic_cast<ColorTile*>(GetBubbleFromMatrix(cell::keyRow(key2), cell::keyColumn(key2))))
            t->ActivateTile(on);
}

// ------------------------------------------------------------------ scene calls

void GameKernel::sceneShowLaser(int tag, const Vec2& origin, int right, int left, int up, int down) {
    // The scene calls in this section do nothing without a scene, so the touch code needs no test
    // of its own.
    if (activeScene_) activeScene_->showLaser(tag, origin, right, left, up, down);
}

void GameKernel::sceneActivateLaser(int direction) {
    if (activeScene_) activeScene_->activateLaser(direction);
}

void GameKernel::sceneDeActivateLaser() {
    if (activeScene_) activeScene_->deActivateLaser();
}

void GameKernel::sceneNote(int id) {
    if (activeScene_) activeScene_->sendInGameNote(id);
}

// ------------------------------------------------------------------ touches

void GameKernel::ProcessTouchBegin(const Vec2& point, platform::PointerKind pointer) {
    // A second press during a touch, a press while the board is busy and a press in the bonus
    // phase are all ignored.
    if (state_.touchInProgress || state_.actionInProcess || engine_.isBonusPhase()) return;
    if (state_.hintShown)
        for (BubbleObject* b : suggestion_) b->stopSuggestAction();
    // During a gated tutorial step the hook may refuse the press; no touch is then started, so
    // later moves and the release are ignored too.
    if (state_.tutorialGate && tutorialHooks_.touchBegin && tutorialNode_ && !tutorialHooks_.touchBegin(tutorialNode_, point))
        return;

    const int key = cellUnder(point, pointer);
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    if (key && inside(r, c) && cell::isBubble(cellAt(r, c)) && GetBubbleFromMatrix(r, c)) {
        BubbleObject* b = bubbleAt(r, c);
        if (b && bubbleLocked(r, c)) {
            b->rejectTheMove();
            playEffect("Sounds/LockedReject.wav");
        } else if (b) {
            // The start and pointer kind must be stored before the highlight below, which finds
            // its cell through touchedKey.
            state_.touchInProgress = true;
            state_.touchStart = point;
            state_.touchPointer = pointer;
            // With a shop request pending the press only marks the target; the conversion waits
            // for the release, so there is no highlight or beam.
            if (engine_.isSpecialRequested()) return;
            b->acceptTheMove();
            playEffect("Sounds/BubbleSelect.wav");
            ActivateSelectedBubbles(true);
            return;
        }
    }
    // Reached when the press did not start a touch: outside the grid, on a cell without a bubble,
    // or on a locked bubble. Such a press gives up a pending shop request.
    if (engine_.isSpecialRequested()) cancelUserSpecialBubbleRequest();
}

void GameKernel::ProcessTouchMoved(const Vec2& point) {
    if (!state_.touchInProgress) return;
    const Vec2 d = point - state_.touchStart;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (engine_.isSpecialRequested()) {
        // A drag of more than 1.4 tiles away from the target drops the request and ends the touch,
        // so its release does nothing more.
        if (distance > 1.4f * tileWidth) {
            cancelUserSpecialBubbleRequest();
            state_.touchInProgress = false;
        }
        return;
    }
    if (!touchArea_.containsPoint(point)) {
        state_.touchInProgress = false;
        ActivateSelectedBubbles(false);
        // The vibration stops before the direction is reset, since VibrateBubbles needs the old
        // direction to find the same bubbles. With the touch ended, coming back into the area does
        // not resume the selection.
        if (state_.vibrating) VibrateBubbles(false);
        state_.vibrating = false;
        state_.laserDirection = kNone;
        sceneActivateLaser(0);
        sceneDeActivateLaser();
        return;
    }
    if (distance < 0.25f * tileWidth) {
        // Back near the start the aim is withdrawn, but the touch and its highlight stay, so the
        // player can drag out again in another direction.
        sceneActivateLaser(0);
        if (state_.vibrating) {
            VibrateBubbles(false);
            state_.vibrating = false;
        }
        return;
    }
    const int D = directionForDrag(d.x, d.y, tileWidth);
    sceneActivateLaser(D);
    // The three tests handle starting, stopping and turning. A start makes the stored direction
    // equal to D and a stop clears the vibrating flag, so the turning test cannot act again in the
    // same call.
    if (D != kNone && !state_.vibrating) {
        state_.laserDirection = D;
        VibrateBubbles(true);
        state_.vibrating = true;
    }
    if (D == kNone && state_.vibrating) {
        VibrateBubbles(false);
        state_.vibrating = false;
        state_.laserDirection = kNone;
    }
    if (D != state_.laserDirection && state_.vibrating) {
        // Turning from right to up first stops the line on the right using the stored direction,
        // and only then stores the new one and starts the line above.
        VibrateBubbles(false);
        state_.laserDirection = D;
        VibrateBubbles(true);
    }
}

void GameKernel::ProcessTouchEnded(const Vec2& point) {
    if (!state_.touchInProgress) return;
    // Cleared first, so every way out below leaves the kernel ready for a new press.
    state_.touchInProgress = false;
    const Vec2 d = point - state_.touchStart;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (engine_.isSpecialRequested()) {
        // The shop charges on completion, so a release that places nothing cancels instead.
        if (distance <= 1.4f * tileWidth && convertBubbleToSpecialBubbleByUserRequest()) {
            completedUserSpecialBubbleRequest();
        } else {
            cancelUserSpecialBubbleRequest();
        }
        return;
    }
    // Tiles pulsing with the held selection stop too (bubbles stop with their highlight).
    if (state_.vibrating) VibrateBubbles(false);
    // The highlight goes off before RemoveBubbles can change the board, while the walks still find
    // the same bubbles.
    ActivateSelectedBubbles(false);
    state_.vibrating = false;
    // A release close to the start is a quiet cancel, without the rejecting animation that a
    // diagonal drag gets below.
    if (distance < 0.25f * tileWidth) {
        sceneActivateLaser(0);
        sceneDeActivateLaser();
        return;
    }
    sceneDeActivateLaser();
    const int D = directionForDrag(d.x, d.y, tileWidth);
    if (D == kNone) {
        state_.moveDirection = kNone;
        rejectReleaseWithoutMove();
        return;
    }
    // The move travels through the state, as RemoveBubbles takes no arguments.
    state_.moveDirection = D;
    if (state_.tutorialGate && tutorialHooks_.touchEnd && tutorialNode_) {
        // A refused move leaves the gate up and the board unchanged, so the player can try again;
        // an accepted one lifts the gate before the move is played.
        if (!tutorialHooks_.touchEnd(tutorialNode_, point, D)) return;
        state_.tutorialGate = false;
        state_.tutorialRunning = false;
    }
    RemoveBubbles();
}

void GameKernel::rejectReleaseWithoutMove() {
    const int key = touchedKey();
    const int r = cell::keyRow(key), c = cell::keyColumn(key);
    if (!key || !inside(r, c)) return;
    // The animation plays on the bubble where the touch began, not on the one under the release.
    if (auto* b = dynamic_cast<BubbleObject*>(GetBubbleFromMatrix(r, c))) b->rejectTheMove();
}

void GameKernel::cancelCurrentMovesTutorial() {
    state_.tutorialGate = false;
    state_.tutorialRunning = false;
}

void GameKernel::onTutorialRemoved(const Node* tutorial) {
    // Only the current tutorial counts: a late notice from an earlier node must not lift the gate
    // of the one now showing.
    if (!tutorial || tutorial != tutorialNode_) return;
    // The touch hooks are called only with a non-null node, so clearing this keeps them from
    // receiving the removed one.
    tutorialNode_ = nullptr;
    cancelCurrentMovesTutorial();
}
