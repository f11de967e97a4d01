/*
 * Shows one tutorial lesson over the game board and decides which touches reach the board while it
 * is up. The kernel drives it through the callbacks from kernelHooks: the create hook builds a
 * node and calls ShowTutorial, which picks a lesson from the plain lesson table and installs a
 * pair of touch handlers. Those handlers then judge touches, end the lesson or bring its second
 * step, while the _Show methods only draw. Handlers must be in place before touches arrive, so
 * they are installed ahead of the drawing. Retraction fades the node out and removes it, and its
 * destructor reports the removal to the kernel.
 */
#include "tutorial/TutorialNode.h"

#include <algorithm>
#include <cmath>

#include "app/GameManager.h"
#include "board/LevelsRepository.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleObject.h"
#include "scene/Dashboard.h"
#include "tutorial/BasicMoveNodeTutorial.h"
#include "tutorial/TutorialInfoDialogBox.h"
#include "tutorial/TutorialPieces.h"

using namespace platform;
using tutorial::Lesson;
using tutorial::LessonId;
using tutorial::LessonKind;

namespace {

// Seconds a first step's visuals take to go.
constexpr float kStepFadeSeconds = 0.2f;
// Seconds before a speech box drops in.
constexpr float kDialogDelay = 0.5f;

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// Most sizes and offsets below are multiples of this, so the drawings follow the board's scale;
// the others are fractions of the visible screen.
float tile() { return GameKernel::getTileWidth(); }

// A vector turned by 90 degrees counter-clockwise.
Vec2 turnedLeft(const Vec2& v) { return {-v.y, v.x}; }

// The offset of one tile in a move direction (y up).
Vec2 directionVector(int direction) {
    // The y axis points up while row numbers grow downwards, so "down" is -1 here although it
    // leads to a higher row. An unknown direction gives a zero vector, which would leave the
    // demonstrating finger on its start cell.
    switch (direction) {
    case GameKernel::kUp: return {0, 1};
    case GameKernel::kDown: return {0, -1};
    case GameKernel::kLeft: return {-1, 0};
    case GameKernel::kRight: return {1, 0};
    default: return {0, 0};
    }
}

} // namespace

TutorialNode* TutorialNode::create() {
    auto* node = new TutorialNode();
    // A node whose init fails is released here and the caller gets null, which the create hook
    // hands on as "no tutorial node".
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

TutorialNode::~TutorialNode() {
    // Whatever removed the lesson (its own end, a scene change, the back key), the move cycle must
    // never wait on it again.
    GameKernel::getInstance()->onTutorialRemoved(this);
}

// The kernel gets plain callbacks on Node pointers, so it needs no knowledge of this class. Each
// callback casts back before using the node.
GameKernel::TutorialHooks TutorialNode::kernelHooks() {
    GameKernel::TutorialHooks hooks;
    hooks.create = [](int level, int movesLeft) -> Node* {
        if (!lessonsEnabled_) return nullptr;
        // A node is returned even when no lesson matches the moves left; ShowTutorial then makes
        // it an empty one that lets touches through.
        TutorialNode* node = TutorialNode::create();
        if (node) node->ShowTutorial(level, movesLeft);
        return node;
    };
    hooks.touchBegin = [](Node* node, const Vec2& point) {
        auto* t = dynamic_cast<TutorialNode*>(node);
        // A null node or one of another class refuses nothing: the cast yields null and the touch
        // counts as allowed. The end hook follows the same rule, and the count hook answers 0.
        return !t || t->ProcessTouchBegin(point);
    };
    hooks.touchEnd = [](Node* node, const Vec2& point, int direction) {
        auto* t = dynamic_cast<TutorialNode*>(node);
        return !t || t->ProcessTouchEnd(point, direction);
    };
    hooks.highlighted = [](Node* node) {
        auto* t = dynamic_cast<TutorialNode*>(node);
        return t ? t->getNumberOfHighlightedBubbles() : 0;
    };
    return hooks;
}

// ------------------------------------------------------------------ dispatch and touches

void TutorialNode::ShowTutorial(int, int movesLeft) {
    // The level argument is ignored in favour of the active level. The whole move list is passed
    // on because the table matches by position in it: with a list of {20, 18} on level 0, 18 moves
    // left is position 1 and gives BasicMoveVertical.
    level_ = GameManager::getInstance()->getActiveLevel();
    tutorialMoves_ = LevelsRepository::getInstance()->getTutorialMoves();
    LessonId id = tutorial::dispatch(level_, tutorialMoves_, movesLeft);
    const Lesson* lesson = tutorial::lesson(id);
    if (lesson && !isPlayableNow(*lesson)) {
        // A lesson whose move the board cannot make would keep input closed for good.
        log::print("__ Tutorial %s: its move is not on this board", lesson->name);
        id = LessonId::None;
    }
    if (id == LessonId::None) {
        log::print("__ Tutorial: no lesson for level %d at %d moves left", level_, movesLeft);
        // PassTouch_Ended recognises the empty node by this None, so it has to be set together
        // with the two pass handlers.
        lesson_ = LessonId::None;
        touchBegin_ = &TutorialNode::PassTouch_Begin;
        touchEnd_ = &TutorialNode::PassTouch_Ended;
        return;
    }
    showLesson(id);
}

// The handler pointers act as the node's state: ShowTutorial and installHandlers switch them, and
// the kernel's calls simply go to whichever pair is current.
bool TutorialNode::ProcessTouchBegin(const Vec2& point) { return (this->*touchBegin_)(point); }

bool TutorialNode::ProcessTouchEnd(const Vec2& point, int direction) { return (this->*touchEnd_)(point, direction); }

// The opening lesson highlights nothing on the board yet, so it answers 3 in advance, matching the
// three bubbles (502, 503, 504) of the lesson that follows it. Otherwise this is the number of
// keys showMoveLessonBoard collected.
int TutorialNode::getNumberOfHighlightedBubbles() const { return introPending_ ? 3 : int(highlighted_.size()); }

bool TutorialNode::isPlayableNow(const Lesson& lesson) {
    const GameKernel* k = GameKernel::getInstance();
    // The kernel evaluates the move on the present board, and at least 3 selected bubbles are
    // needed. For a first step the move tested is that of its next lesson, so
    // ColorMatchInstruction depends on swiping right from row 8, column 3.
    return tutorial::isPlayable(lesson, [k](int r, int c, int d) { return k->evaluateMove(r, c, d).bubbles; });
}

// Switches the rules without drawing anything, which lets the opening lesson change them before
// the next visuals appear. The id must not be None, since the looked-up lesson is used without a
// null check.
void TutorialNode::installHandlers(LessonId id) {
    lesson_ = id;
    const Lesson* lesson = tutorial::lesson(id);
    // Default for lessons without a swipe: their begin handler already refuses the touch. Move
    // lessons replace it just below.
    touchEnd_ = &TutorialNode::PassTouch_Ended;
    switch (lesson->kind) {
    case LessonKind::Move:
        touchBegin_ = &TutorialNode::MoveLesson_TouchBegin;
        touchEnd_ = &TutorialNode::MoveLesson_TouchEnded;
        break;
    case LessonKind::Informing: touchBegin_ = &TutorialNode::InformingLesson_TouchBegin; break;
    case LessonKind::FirstStep:
        // The opening lesson has its own handler because it refuses touches for a while and pauses
        // before its second step; other first steps change over at once.
        touchBegin_ = id == LessonId::BasicMoveSpecialNode ? &TutorialNode::BasicMoveSpecialNode_TouchBegin
                                                           : &TutorialNode::FirstStep_TouchBegin;
        break;
    }
}

void TutorialNode::showLesson(LessonId id) {
    installHandlers(id);
    // Each lesson needs a case here as well as a row in the lesson table; without one its touch
    // rules would apply with nothing drawn.
    switch (id) {
    case LessonId::BasicMoveSpecialNode: BasicMoveSpecialNode_Show(); break;
    case LessonId::BasicMoveHorizontal: BasicMoveHorizontal_Show(); break;
    case LessonId::BasicMoveVertical: BasicMoveVertical_Show(); break;
    case LessonId::BasicMoveWithGap: BasicMoveWithGap_Show(); break;
    case LessonId::ReachTheGoalScore: ReachTheGoalScore_Show(); break;
    case LessonId::LimitedMoves: LimitedMoves_Show(); break;
    case LessonId::MakeSpecialBubble: MakeSpecialBubble_Show(); break;
    case LessonId::PopSpecialBubble: PopSpecialBubble_Show(); break;
    case LessonId::SpecialBubblesList: SpecialBubblesList_Show(); break;
    case LessonId::ScoreMultiplier: ScoreMultiplier_Show(); break;
    case LessonId::FreeThePearl: FreeThePearl_Show(); break;
    case LessonId::FreeAllThePearls: FreeAllThePearls_Show(); break;
    case LessonId::UnlockBubbles: UnlockBubbles_Show(); break;
    case LessonId::GetRidOfBombs: GetRidOfBombs_Show(); break;
    case LessonId::ColorMatchInstruction: ColorMatchInstruction_Show(); break;
    case LessonId::ColorMatchMove1: ColorMatchMove1_Show(); break;
    case LessonId::ColorMatchMove2: ColorMatchMove2_Show(); break;
    case LessonId::None: break;
    }
}

bool TutorialNode::MoveLesson_TouchBegin(const Vec2& point) {
    const Lesson* lesson = tutorial::lesson(lesson_);
    // Cell keys are row * 100 + column, so only a touch on the start cell, such as 502 for row 5,
    // column 2, may begin a swipe.
    return lesson && GameKernel::getInstance()->getRowAndColumnForLocation(point) == lesson->startCell;
}

bool TutorialNode::MoveLesson_TouchEnded(const Vec2&, int direction) {
    const Lesson* lesson = tutorial::lesson(lesson_);
    // A wrong direction is refused but the lesson stays up, so the player can try again.
    if (!lesson || direction != lesson->direction) return false;
    // The mouse picks the cell drawn under it, which near a border may differ from the finger's cell.
    if (GameKernel::getInstance()->getTouchStartCell() != lesson->startCell) return false;
    // Bubbles are looked up by cell, so the pulse has to be stopped before the accepted swipe
    // changes what those cells hold.
    if (lesson->cancelHighlight) CancelBubbleHighlight();
    RetractTheTutorial();
    return true;
}

// Any touch dismisses the lesson, and returning false keeps that same touch from starting a move.
// No accepted swipe ends this lesson, so the kernel is also called here.
bool TutorialNode::InformingLesson_TouchBegin(const Vec2&) {
    RetractTheTutorial();
    GameKernel::getInstance()->cancelCurrentMovesTutorial();
    return false;
}

bool TutorialNode::FirstStep_TouchBegin(const Vec2&) {
    const Lesson* lesson = tutorial::lesson(lesson_);
    // The loop must run before showLesson: at this point the children are just the old step's
    // pieces, and the new step's would otherwise fade out with them. It walks a copy of the list,
    // so changes to the real one cannot disturb it.
    for (Node* child : std::vector<Node*>(getChildren()))
        child->runAction(Sequence::create(FadeOut::create(kStepFadeSeconds), RemoveSelf::create()));
    // The old box is about to remove itself, so the pointer is dropped; showDialog sets it again
    // if the next step creates a box.
    dialog_ = nullptr;
    if (lesson) showLesson(lesson->next);
    return false;
}

bool TutorialNode::BasicMoveSpecialNode_TouchBegin(const Vec2&) {
    // Touches are swallowed until BasicMoveSpecialNode_Timer sets this flag, so the demonstration
    // cannot be skipped too early.
    if (!dismissAllowed_) return false;
    if (auto* demo = dynamic_cast<BasicMoveNodeTutorial*>(getChildByTag(kDemonstrationTag))) {
        // It flies up and leaves by itself; the tag is free for nothing else to find it.
        demo->setTag(-1);
        demo->Remove();
    }
    if (Node* dimmer = getChildByTag(kDimmerTag)) {
        dimmer->setTag(-1);
        dimmer->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create()));
    }
    const Lesson* opening = tutorial::lesson(LessonId::BasicMoveSpecialNode);
    // The next lesson's rules judge touches at once; its visuals follow after the pause.
    installHandlers(opening->next);
    // During this one-second pause introPending_ stays true, so the highlighted count remains 3
    // until BasicMoveHorizontal_Show fills in the real list.
    scheduleOnce([this](float) { BasicMoveHorizontal_Show(); }, opening->nextDelay, "BasicMoveHorizontal_Show");
    return false;
}

bool TutorialNode::PassTouch_Begin(const Vec2&) { return true; }

// Informing lessons and first steps use this handler too. Their lesson_ is not None, so a touch
// ending there does not retract them.
bool TutorialNode::PassTouch_Ended(const Vec2&, int) {
    // An empty node leaves with the first move it lets through.
    if (lesson_ == LessonId::None && !retracting_) RetractTheTutorial();
    return true;
}

// ------------------------------------------------------------------ drawing

void TutorialNode::RetractTheTutorial() {
    // Several paths can ask for retraction while the fade is still running; the flag keeps a
    // second fade and removal from being queued.
    if (retracting_) return;
    retracting_ = true;
    // The fade runs on this node alone, so its opacity has to cascade for the box, finger and dark
    // areas to fade with it.
    setCascadeOpacityEnabled(true);
    runAction(Sequence::create(FadeOut::create(kRetractSeconds), RemoveSelf::create()));
}

void TutorialNode::addDarkSprite(const Rect& area, int tag) { tutorial::addDarkSprite(this, area, 0, tag); }

// Darkens the whole screen with no bright window, hence the empty uncovered_. The tag lets the
// opening lesson's touch handler find the dimmer and fade it separately.
void TutorialNode::DimDownGameScene() {
    const Size vs = visibleSize();
    uncovered_ = Rect();
    addDarkSprite(Rect(0, 0, vs.width, vs.height), kDimmerTag);
}

void TutorialNode::CoverRegion(const Rect& r) {
    uncovered_ = r;
    tutorial::coverRegion(this, r, 0);
}

void TutorialNode::HighlightBubbles() {
    const GameKernel* k = GameKernel::getInstance();
    // A key splits into row and column by 100, so 406 is row 4, column 6. Cells that are empty or
    // hold something other than a BubbleObject fail the cast and are skipped.
    for (int key : highlighted_)
        if (auto* b = dynamic_cast<BubbleObject*>(k->GetBubbleFromMatrix(key / 100, key % 100))) b->HighlightBubbleForTutorial();
}

void TutorialNode::CancelBubbleHighlight() {
    const GameKernel* k = GameKernel::getInstance();
    for (int key : highlighted_)
        if (auto* b = dynamic_cast<BubbleObject*>(k->GetBubbleFromMatrix(key / 100, key % 100))) b->stopSuggestAction();
}

void TutorialNode::SwipeFinger(const Vec2& from, const Vec2& to) {
    Sprite* finger = tutorial::createFinger();
    // Without a finger sprite the lesson still works; it just lacks the demonstration.
    if (!finger) return;
    // The finger comes in from beside its path. For a swipe of 1.5 tiles to the right, the turned
    // vector is 1.5 tiles up and a fifth of it is 0.3, so it starts 0.3 tile below the start cell.
    const Vec2 side = turnedLeft(to - from) * 0.2f;
    // This point of the image, rather than its middle, is what lands on the cell centres.
    finger->setAnchorPoint({0.45f, 0.78f});
    // The finger is drawn a fifth of the screen wide whatever the image's size; the test avoids
    // dividing by a zero width.
    if (finger->getContentSize().width > 0) finger->setScale(0.2f * visibleSize().width / finger->getContentSize().width);
    finger->setPosition(from - side);
    addChild(finger, 2);
    // One round approaches, presses, slides, lifts and moves aside, then returns hidden to its
    // starting place. ScaleBy multiplies, so the 0.7 must be undone by 1 / 0.7 within the round,
    // or the finger would shrink a little more with each repeat.
    finger->runAction(RepeatForever::create(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, from), ScaleBy::create(0.3f, 0.7f)), tutorial::pressFinger(finger),
        MoveTo::create(0.2f, to), tutorial::liftFinger(finger),
        Spawn::create(MoveTo::create(0.3f, to - side), ScaleBy::create(0.3f, 1.f / 0.7f)), DelayTime::create(0.2f),
        Hide::create(), MoveTo::create(0.7f, from - side), Show::create())));
}

// Rotation and bob have to agree: callers use -90 with an upward bob from below the target, 90
// with a downward bob from above, and 0 with a bob to the right from the left.
void TutorialNode::ShowArrow(const Vec2& at, float rotation, const Vec2& bob, float wait) {
    tutorial::addArrow(this, at, rotation, bob, 1, wait);
}

Vec2 TutorialNode::cellCentre(int key) { return GameKernel::getInstance()->getPositionForCell(key / 100, key % 100); }

Rect TutorialNode::uncoveredRegionFor(const Lesson& lesson) {
    const float t = tile();
    const tutorial::CellBox& box = lesson.uncovered;
    // Two opposite corner cells are enough to span the block. Row 1 is at the top, so the first
    // row gives the upper edge and the last row the lower one.
    const Vec2 topLeft = cellCentre(box.firstRow * 100 + box.firstColumn);
    const Vec2 bottomRight = cellCentre(box.lastRow * 100 + box.lastColumn);
    const float left = topLeft.x - lesson.marginSide * t, right = bottomRight.x + lesson.marginSide * t;
    const float bottom = bottomRight.y - lesson.marginBelow * t, top = topLeft.y + lesson.marginAbove * t;
    // For BasicMoveHorizontal (row 5, columns 2 to 4) the width is the distance between the outer
    // centres plus 2 * 0.7 tiles, and the height is 0.6 + 0.6 = 1.2 tiles.
    return Rect(left, bottom, right - left, top - bottom);
}

// The common drawing of move lessons, taken entirely from the lesson's data: bright window, finger
// and pulsing bubbles. The speech box is left to the caller because its place differs from lesson
// to lesson.
void TutorialNode::showMoveLessonBoard(const Lesson& lesson) {
    CoverRegion(uncoveredRegionFor(lesson));
    const Vec2 from = cellCentre(lesson.startCell);
    SwipeFinger(from, from + directionVector(lesson.direction) * (lesson.fingerTiles * tile()));
    highlighted_.clear();
    // Unused places hold 0 and are left out, so {502, 503, 504, 0} yields three keys and the
    // reported count is right.
    for (int key : lesson.highlighted)
        if (key) highlighted_.push_back(key);
    HighlightBubbles();
}

TutorialInfoDialogBox* TutorialNode::showDialog(const Rect& box, int corner, float mascotSize, int mood,
                                                const char* text, int alignment, int footer) {
    // Returns null when the box cannot be created, so callers that draw into it must check.
    // Footer, mascot and instruction are written first, because the adjustments further down act
    // on the labels and sprite these calls create.
    TutorialInfoDialogBox* dialog = TutorialInfoDialogBox::create();
    if (!dialog) return nullptr;
    addChild(dialog, 1);
    dialog->PopDialogBoxOut(box, kDialogDelay);
    if (footer == 1) dialog->WriteTrtItText();
    if (footer == 2) dialog->WriteTouchToStartText();
    dialog->ShowTheFishAtCorner(TutorialInfoDialogBox::Corner(corner), mascotSize, mood);
    if (text) dialog->WriteInstructionText(text, alignment);
    const float t = tile();
    if (Label* line = dialog->getFooter()) {
        // The footer keeps to the box, and the instruction to the part above it.
        line->setDimensions(box.size.width, 0.8f * t);
        // The footer's share of the height is taken off the instruction: a box 2.16 tiles high
        // leaves 1.096 tiles for the words. The minimum of half a tile keeps the height positive
        // in a very low box.
        if (Label* words = dialog->getInstruction())
            words->setDimensions(0.85f * box.size.width, std::max(0.5f * t, box.size.height - 1.064f * t));
    }
    if (Sprite* mascot = dialog->getMascot()) {
        // A mascot on a corner near the screen's edge stays whole on the screen.
        const Size vs = visibleSize();
        const float half = 0.5f * mascotSize;
        Vec2 p = mascot->getPosition();
        // With a mascot 0.2 of the screen wide, x stays between 0.1 and 0.9 of the width. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        p.x = std::clamp(p.x, half, std::max(half, vs.width - half));
        p.y = std::min(p.y, vs.height - half);
        mascot->setPosition(p);
    }
    dialog_ = dialog;
    return dialog;
}

// Width and height are full sizes centred on the focus. The optional arrow sits a tenth of the
// screen height below it and bobs upwards; callers that need another arrow pass false and add
// their own.
void TutorialNode::coverAround(const Vec2& focus, float width, float height, bool arrow) {
    CoverRegion(Rect(focus.x - width / 2, focus.y - height / 2, width, height));
    if (arrow) ShowArrow(focus - Vec2(0, 0.1f * visibleSize().height), -90, Vec2(0, 0.03f * visibleSize().height));
}

// ------------------------------------------------------------------ the lessons

namespace {
using Box = TutorialInfoDialogBox;
// These values must match the footer numbers showDialog tests for.
constexpr int kNoFooter = 0, kTryIt = 1, kTouchToBegin = 2;
} // namespace

void TutorialNode::BasicMoveSpecialNode_Show() {
    DimDownGameScene();
    introPending_ = true;
    const Size vs = visibleSize();
    if (BasicMoveNodeTutorial* demo = BasicMoveNodeTutorial::create()) {
        addChild(demo, 1, kDemonstrationTag);
        demo->Show(Vec2(vs.width / 2, vs.height / 2), 6 * tile(), true, true);
    }
    // This timer is what opens the lesson to touches. It is scheduled outside the test above, so
    // the lesson can be dismissed even if the demonstration could not be created.
    scheduleOnce([this](float dt) { BasicMoveSpecialNode_Timer(dt); }, 3.5f, "BasicMoveSpecialNode_Timer");
}

void TutorialNode::BasicMoveSpecialNode_Timer(float) {
    dismissAllowed_ = true;
    if (auto* demo = dynamic_cast<BasicMoveNodeTutorial*>(getChildByTag(kDemonstrationTag))) demo->ShowTouchToBeginText();
}

void TutorialNode::BasicMoveHorizontal_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::BasicMoveHorizontal);
    // From here the real highlighted list answers for the count; showMoveLessonBoard fills it
    // before this method returns.
    introPending_ = false;
    const float t = tile(), sw = visibleSize().width;
    const Vec2 a = cellCentre(502);
    // The box is placed from the lesson's first cell, not from the screen, so it stays just above
    // the bright row wherever the board lies.
    showDialog(Rect(a.x - 0.2f * sw, a.y + 0.2f * sw, 6 * t, 2.16f * t), Box::kTopLeft, 1.3f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kTryIt);
    showMoveLessonBoard(l);
}

void TutorialNode::BasicMoveVertical_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::BasicMoveVertical);
    const float t = tile();
    const Size vs = visibleSize();
    // The bright window is a column here, so the box is placed from the screen's left side instead
    // of above the cells.
    showDialog(Rect(0.04f * vs.width, 0.4f * vs.height, 3.5f * t, 1.6f * t), Box::kTopLeft, 1.3f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
}

void TutorialNode::BasicMoveWithGap_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::BasicMoveWithGap);
    const float t = tile();
    const Size vs = visibleSize();
    showDialog(Rect(0.08f * vs.width, 0.4f * vs.height, 5 * t, 1.6f * t), Box::kTopLeft, 1.3f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    // The bright window covers rows 1 to 6 of column 6, although only rows 1, 4 and 6 pulse, so
    // the gaps the lesson is about can be seen.
    showMoveLessonBoard(l);
}

void TutorialNode::ReachTheGoalScore_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::ReachTheGoalScore);
    const float t = tile();
    const Size vs = visibleSize();
    // The score is pointed at by fixed screen fractions near the top left. No cells are
    // highlighted, and the dismissing touch brings LimitedMoves through FirstStep_TouchBegin.
    coverAround(Vec2(0.15f * vs.width, 0.95f * vs.height), 0.22f * vs.width, 0.22f * vs.width, true);
    showDialog(Rect(vs.width / 2 - 2.8f * t, vs.height / 2 - 1.2f * t, 5.6f * t, 2.4f * t), Box::kTopLeft,
               0.2f * vs.width, Box::kHappy, l.text, Box::kAlignCentre, kTouchToBegin);
}

void TutorialNode::LimitedMoves_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::LimitedMoves);
    const float t = tile();
    const Size vs = visibleSize();
    Vec2 focus(0.85f * vs.width, 0.95f * vs.height);
    // The fixed place set above is only a fallback for when there is no dashboard; otherwise the
    // window follows the counter's actual position.
    if (Dashboard* d = GameKernel::getInstance()->getDashboardNode())
        focus = d->getTouchCounterPosition() + Vec2(0.038f * vs.width, -0.02f * vs.width);
    coverAround(focus, 0.2f * vs.width, 0.12f * vs.width, true);
    showDialog(Rect(0.6f * vs.width - 2.6f * t, 0.7f * vs.height - t, 5.2f * t, 2 * t), Box::kTopLeft, 0.2f * vs.width,
               Box::kShocked, l.text, Box::kAlignCentre, kTouchToBegin);
}

void TutorialNode::MakeSpecialBubble_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::MakeSpecialBubble);
    const float t = tile(), sw = visibleSize().width;
    const Vec2 a = cellCentre(502);
    showDialog(Rect(a.x - 0.1f * sw, a.y + 0.2f * sw, 5 * t, 1.64f * t), Box::kTopLeft, 1.3f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    // The window spans columns 2 to 6, but 503 does not pulse: it is the cell the swipe from 502
    // passes on its way to 504, 505 and 506.
    showMoveLessonBoard(l);
}

void TutorialNode::PopSpecialBubble_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::PopSpecialBubble);
    const float t = tile();
    const Size vs = visibleSize();
    showDialog(Rect(0.04f * vs.width, 0.4f * vs.height, 4 * t, 1.64f * t), Box::kTopLeft, 1.3f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
}

void TutorialNode::SpecialBubblesList_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::SpecialBubblesList);
    const Size vs = visibleSize();
    DimDownGameScene();
    // The words are aligned to the top of this tall box, and the drawing call needs the box to
    // exist, so it is skipped when showDialog returns null.
    if (TutorialInfoDialogBox* box = showDialog(Rect(0.15f * vs.width, 0.25f * vs.height, 0.7f * vs.width, 0.9f * vs.width),
                                                Box::kTopLeft, 0.15f * vs.width, Box::kHappy, l.text, Box::kAlignTop,
                                                kTouchToBegin))
        box->DrawSpecialBubbleInstructionTutorial();
}

void TutorialNode::ScoreMultiplier_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::ScoreMultiplier);
    const float t = tile(), sw = visibleSize().width;
    const Vec2 a = cellCentre(504);
    showDialog(Rect(a.x - 0.2f * sw, a.y + 0.2f * sw, 5.5f * t, 1.64f * t), Box::kTopLeft, 1.3f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
}

void TutorialNode::FreeThePearl_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::FreeThePearl);
    const float t = tile();
    const Vec2 a = cellCentre(703);
    showDialog(Rect(a.x - 2 * t, a.y + 4.5f * t, 4 * t, 1.24f * t), Box::kTopLeft, 1.5f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
    // This extra arrow points down at row 6, column 5, a cell inside the bright window that is not
    // among the pulsing ones.
    ShowArrow(cellCentre(605) + Vec2(0, 1.9f * t), 90, Vec2(0, -t));
}

void TutorialNode::FreeAllThePearls_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::FreeAllThePearls);
    const float t = tile();
    const Size vs = visibleSize();
    Vec2 focus(0.71f * vs.width, 0.9f * vs.height);
    // As with the moves counter, the screen fractions above serve only when there is no dashboard.
    if (Dashboard* d = GameKernel::getInstance()->getDashboardNode()) focus = d->getPearlHolderPosition() + d->getPosition();
    coverAround(focus, 0.2f * vs.width, 0.2f * vs.width, true);
    showDialog(Rect(0.5f * vs.width - 3 * t, 0.65f * vs.height - t, 6 * t, 2 * t), Box::kTopLeft, 0.2f * vs.width,
               Box::kHappy, l.text, Box::kAlignCentre, kTouchToBegin);
}

void TutorialNode::UnlockBubbles_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::UnlockBubbles);
    const float t = tile(), sw = visibleSize().width;
    const Vec2 a = cellCentre(503);
    showDialog(Rect(a.x - 0.2f * sw, a.y + 0.2f * sw, 4.2f * t, 1.64f * t), Box::kTopLeft, 1.5f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
}

void TutorialNode::GetRidOfBombs_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::GetRidOfBombs);
    const float t = tile();
    const Size vs = visibleSize();
    const Vec2 bomb = cellCentre(l.focusCells[0]);
    // The window is a single tile around row 2, column 3. The standard arrow below is switched off
    // because this lesson points from the left, 1.5 tiles away.
    coverAround(bomb, t, t, false);
    ShowArrow(bomb - Vec2(1.5f * t, 0), 0, Vec2(0.03f * vs.height, 0));
    showDialog(Rect(vs.width / 2 - 3 * t, 0.4f * vs.height, 6 * t, 2 * t), Box::kBottomLeft, 0.2f * vs.width,
               Box::kShocked, l.text, Box::kAlignCentre, kTouchToBegin);
}

void TutorialNode::ColorMatchInstruction_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::ColorMatchInstruction);
    const float t = tile();
    const Size vs = visibleSize();
    const Vec2 a = cellCentre(l.focusCells[0]), b = cellCentre(l.focusCells[1]);
    const Vec2 d = b - a;
    // The square's side is twice the distance between the two cells. Cells 704 and 805 lie one
    // column and one row apart, about 1.41 tiles, so the side is about 2.83 tiles and both cells
    // fit with a margin of roughly 0.9 tile.
    const float side = 2 * std::sqrt(d.x * d.x + d.y * d.y);
    coverAround((a + b) * 0.5f, side, side, false);
    // The wait falls between 0.8 and 0.98 seconds. It is drawn once, outside the loop, so both
    // arrows share it and move in step.
    const float wait = 0.8f + 0.02f * float(Random::cosmetic().mod(10));
    for (const Vec2& p : {a, b}) ShowArrow(p - Vec2(0, 0.1f * vs.height), -90, Vec2(0, 0.03f * vs.height), wait);
    showDialog(Rect(vs.width / 2 - 3.15f * t, 0.5f * vs.height, 6.3f * t, 2 * t), Box::kBottomLeft, 0.2f * vs.width,
               Box::kHappy, l.text, Box::kAlignCentre, kTouchToBegin);
}

void TutorialNode::ColorMatchMove1_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::ColorMatchMove1);
    const float t = tile();
    const Vec2 a = cellCentre(803);
    // This is the second step after ColorMatchInstruction, whose pieces may still be fading when
    // it is drawn. The box starts three tiles above row 8, clear of the window over rows 7 and 8.
    showDialog(Rect(a.x - 2 * t, a.y + 3 * t, 5.3f * t, 1.6f * t), Box::kTopLeft, 1.5f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
}

void TutorialNode::ColorMatchMove2_Show() {
    const Lesson& l = *tutorial::lesson(LessonId::ColorMatchMove2);
    const float t = tile();
    // The box is placed from 703, the left end of the row, while the swipe itself starts at 706
    // and runs left; the start cell comes from the lesson data.
    const Vec2 a = cellCentre(703);
    showDialog(Rect(a.x - 2 * t, a.y + 3 * t, 5.5f * t, 1.64f * t), Box::kTopLeft, 1.5f * t, Box::kHappy, l.text,
               Box::kAlignCentre, kNoFooter);
    showMoveLessonBoard(l);
}
