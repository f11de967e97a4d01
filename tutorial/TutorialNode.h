#pragma once

#include <vector>

#include "board/GameKernel.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "tutorial/TutorialLessons.h"
#include "tutorial/TutorialPieces.h"

class TutorialInfoDialogBox;

// The lessons of the first levels: darkens the game screen around the cells that matter, shows a
// speech box, a finger, pulsing bubbles and arrows, and while it is up decides which touches and
// swipes the move cycle may act on. The kernel creates it through its tutorial hooks.
class TutorialNode : public platform::Node {
public:
    // Depth and tag among the game scene's children.
    static constexpr int kZOrder = 17;
    static constexpr int kTag = GameKernel::kTutorialTag;
    // Tags of the full-screen dimmer and of the opening lesson's demonstration.
    static constexpr int kDimmerTag = 25;
    static constexpr int kDemonstrationTag = 23;
    // Opacity the darkening fades to.
    static constexpr uint8_t kDarkOpacity = tutorial::kDarkOpacity;
    // Seconds of the fade that removes a finished lesson.
    static constexpr float kRetractSeconds = 0.75f;

    // A node without lesson; null when it cannot be made.
    static TutorialNode* create();
    ~TutorialNode() override;

    // The hooks through which the kernel creates lessons and routes touches to them.
    static GameKernel::TutorialHooks kernelHooks();
    // Turns the lessons off (a level then plays without them) or on again; on by default.
    static void setLessonsEnabled(bool enabled) { lessonsEnabled_ = enabled; }
    static bool areLessonsEnabled() { return lessonsEnabled_; }

    // Shows the lesson of the active level at a moves-left count (the first argument is not used).
    void ShowTutorial(int level, int movesLeft);
    // A touch began at a point of the board: true lets the move cycle start a selection.
    bool ProcessTouchBegin(const platform::Vec2& point);
    // A swipe ended at a point in a direction: true lets the move cycle make the move.
    bool ProcessTouchEnd(const platform::Vec2& point, int direction);
    // Bubbles the lesson points at (3 while the opening introduction is up).
    int getNumberOfHighlightedBubbles() const;
    // Fades the node out and removes it.
    void RetractTheTutorial();
    // Darkens the whole screen.
    void DimDownGameScene();
    // Darkens everything outside a rectangle.
    void CoverRegion(const platform::Rect& region);
    // Starts and stops the pulse of the highlighted cells' bubbles.
    void HighlightBubbles();
    void CancelBubbleHighlight();
    // The looping finger that demonstrates a swipe.
    void SwipeFinger(const platform::Vec2& from, const platform::Vec2& to);
    // A bobbing arrow at a point, turned by degrees (clockwise), fading in after wait seconds.
    void ShowArrow(const platform::Vec2& at, float rotation, const platform::Vec2& bob, float wait = 0.8f);

    // The lesson whose rules judge the touches now (None when it lets everything through).
    tutorial::LessonId getLesson() const { return lesson_; }
    // True once a touch may dismiss the opening lesson.
    bool isDismissAllowed() const { return dismissAllowed_; }
    // True while the opening introduction is up (the move cycle then shows no hint).
    bool isIntroPending() const { return introPending_; }
    // True once the node is fading out.
    bool isRetracting() const { return retracting_; }
    // Cell keys of the pulsing bubbles.
    const std::vector<int>& getHighlightedCells() const { return highlighted_; }
    // The lesson's speech box (null when it has none, or before it is built).
    TutorialInfoDialogBox* getDialogBox() const { return dialog_; }
    // The bright window around the cells or the screen spot of the lesson (empty with a full dimmer).
    const platform::Rect& getUncoveredRegion() const { return uncovered_; }

    // The bright window of a move lesson over its cells, in board coordinates.
    static platform::Rect uncoveredRegionFor(const tutorial::Lesson& lesson);
    // True when the lesson's move (or the move of the step it leads to) selects three bubbles now.
    static bool isPlayableNow(const tutorial::Lesson& lesson);

    // Prefer create().
    TutorialNode() = default;

private:
    // The two handler slots of the node's state machine.
    using BeginHandler = bool (TutorialNode::*)(const platform::Vec2&);
    using EndHandler = bool (TutorialNode::*)(const platform::Vec2&, int);

    // Shows a lesson and installs its handlers.
    void showLesson(tutorial::LessonId id);
    // Installs the handlers a lesson's kind calls for, without showing it.
    void installHandlers(tutorial::LessonId id);

    // The show operations, one a lesson.
    void BasicMoveSpecialNode_Show();
    // The opening takes a touch from now on and says so.
    void BasicMoveSpecialNode_Timer(float dt);
    void BasicMoveHorizontal_Show();
    void BasicMoveVertical_Show();
    void BasicMoveWithGap_Show();
    void ReachTheGoalScore_Show();
    void LimitedMoves_Show();
    void MakeSpecialBubble_Show();
    void PopSpecialBubble_Show();
    void SpecialBubblesList_Show();
    void ScoreMultiplier_Show();
    void FreeThePearl_Show();
    void FreeAllThePearls_Show();
    void UnlockBubbles_Show();
    void GetRidOfBombs_Show();
    void ColorMatchInstruction_Show();
    void ColorMatchMove1_Show();
    void ColorMatchMove2_Show();

    // The opening: no touch counts for 3.5 s, then a touch brings the first move lesson.
    bool BasicMoveSpecialNode_TouchBegin(const platform::Vec2& point);
    // A move lesson: only its start cell begins a touch.
    bool MoveLesson_TouchBegin(const platform::Vec2& point);
    // A move lesson: only its direction from its start cell makes the move, and the lesson goes.
    bool MoveLesson_TouchEnded(const platform::Vec2& point, int direction);
    // An informing lesson: any touch dismisses it and starts nothing.
    bool InformingLesson_TouchBegin(const platform::Vec2& point);
    // A first step: any touch brings the second step and starts nothing.
    bool FirstStep_TouchBegin(const platform::Vec2& point);
    // No lesson: every touch goes through.
    bool PassTouch_Begin(const platform::Vec2& point);
    // No lesson: every move goes through, and the empty node leaves with the first.
    bool PassTouch_Ended(const platform::Vec2& point, int direction);

    // The bright window, highlight and finger of the current move lesson.
    void showMoveLessonBoard(const tutorial::Lesson& lesson);
    // The speech box over a rectangle with the mascot at a corner; footer 0 none, 1 "Look and repeat!",
    // 2 "Touch anywhere to begin".
    TutorialInfoDialogBox* showDialog(const platform::Rect& box, int corner, float mascotSize, int mood,
                                      const char* text, int alignment, int footer);
    // The bright window around a screen spot of an informing lesson, with its arrow below the spot.
    void coverAround(const platform::Vec2& focus, float width, float height, bool arrow);
    // A darkening sprite over a rectangle.
    void addDarkSprite(const platform::Rect& area, int tag);
    // Centre of a board cell given by its key.
    static platform::Vec2 cellCentre(int key);

    // The opening's introduction is up.
    bool introPending_ = false;
    // The active level and a copy of its tutorial move list.
    int level_ = -1;
    std::vector<int> tutorialMoves_;
    // Cell keys of the bubbles that pulse for the current step.
    std::vector<int> highlighted_;
    // The handlers the touches go to.
    BeginHandler touchBegin_ = &TutorialNode::PassTouch_Begin;
    EndHandler touchEnd_ = &TutorialNode::PassTouch_Ended;
    // The opening takes a touch.
    bool dismissAllowed_ = false;

    // Lessons come up at all (the game's --lessons option).
    static inline bool lessonsEnabled_ = true;

    // The lesson whose rules are installed.
    tutorial::LessonId lesson_ = tutorial::LessonId::None;
    // The node fades out.
    bool retracting_ = false;
    // The current step's speech box (a child of the node).
    TutorialInfoDialogBox* dialog_ = nullptr;
    // The rectangle the darkening leaves bright.
    platform::Rect uncovered_;
};
