#pragma once
// The lessons of the first levels as plain data: what each one shows and which touches it lets
// through. The tutorial node draws them; the simulator and the tests read them without any node.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace tutorial {

// Every lesson the tutorial node can show.
enum class LessonId {
    BasicMoveSpecialNode,
    BasicMoveHorizontal,
    BasicMoveVertical,
    BasicMoveWithGap,
    ReachTheGoalScore,
    LimitedMoves,
    MakeSpecialBubble,
    PopSpecialBubble,
    SpecialBubblesList,
    ScoreMultiplier,
    FreeThePearl,
    FreeAllThePearls,
    UnlockBubbles,
    GetRidOfBombs,
    ColorMatchInstruction,
    ColorMatchMove1,
    ColorMatchMove2,
    None,
};

// How many lessons there are.
inline constexpr std::size_t kLessonCount = std::size_t(LessonId::None);

// What a lesson lets through: one swipe, a dismissing touch, or a touch that brings its second step.
enum class LessonKind { Move, Informing, FirstStep };

// What an informing lesson or a first step points at.
enum class Focus { None, Score, MovesCounter, PearlHolder, Cells };

// A block of board cells (1-based, row 1 at the top); all zero for none.
struct CellBox {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// One lesson.
struct Lesson {
    LessonId id = LessonId::None;
    const char* name = "";
    LessonKind kind = LessonKind::Informing;
    // Move lessons: the one start cell (cell key) and swipe direction (1 up, 2 down, 3 left, 4 right).
    int startCell = 0;
    int direction = 0;
    // The bubbles that pulse while the lesson is up (cell keys, 0 for unused places).
    std::array<int, 4> highlighted{};
    // The accepted swipe also stops the pulse (the start bubble stays on the board).
    bool cancelHighlight = false;
    // Length of the finger's demonstrated swipe, in tiles.
    float fingerTiles = 0;
    // The cells left bright, and how far the bright window reaches beyond their centres, in tiles.
    CellBox uncovered;
    float marginSide = 0;
    float marginBelow = 0;
    float marginAbove = 0;
    // Informing lessons and first steps: what they point at (cell keys for Focus::Cells).
    Focus focus = Focus::None;
    std::array<int, 2> focusCells{};
    // The instruction in the speech box (null when the lesson has no box of its own).
    const char* text = nullptr;
    // First steps: the lesson their dismissing touch brings, how long a touch is refused after the
    // lesson appears and how long the second step waits before it shows, in seconds.
    LessonId next = LessonId::None;
    float dismissAfter = 0;
    float nextDelay = 0;

    // Number of highlighted cells.
    constexpr int highlightCount() const {
        int n = 0;
        for (int key : highlighted)
            if (key) ++n;
        return n;
    }
};

namespace detail {
constexpr Lesson move(LessonId id, const char* name, int start, int direction, std::array<int, 4> highlighted,
                      bool cancelHighlight, float fingerTiles, CellBox uncovered, float side, float below, float above,
                      const char* text) {
    Lesson l;
    l.id = id;
    l.name = name;
    l.kind = LessonKind::Move;
    l.startCell = start;
    l.direction = direction;
    l.highlighted = highlighted;
    l.cancelHighlight = cancelHighlight;
    l.fingerTiles = fingerTiles;
    l.uncovered = uncovered;
    l.marginSide = side;
    l.marginBelow = below;
    l.marginAbove = above;
    l.text = text;
    return l;
}
constexpr Lesson inform(LessonId id, const char* name, LessonKind kind, Focus focus, std::array<int, 2> cells,
                        const char* text, LessonId next = LessonId::None) {
    Lesson l;
    l.id = id;
    l.name = name;
    l.kind = kind;
    l.focus = focus;
    l.focusCells = cells;
    l.text = text;
    l.next = next;
    return l;
}
constexpr Lesson opening() {
    Lesson l = inform(LessonId::BasicMoveSpecialNode, "BasicMoveSpecialNode", LessonKind::FirstStep, Focus::None, {},
                      nullptr, LessonId::BasicMoveHorizontal);
    l.dismissAfter = 3.5f;
    l.nextDelay = 1.0f;
    return l;
}
// A bright window over one row: 0.7 tile beyond the outer centres along it, 1.2 tiles high.
constexpr CellBox row(int r, int c1, int c2) { return {r, r, c1, c2}; }
// A bright window over one column: 0.7 tile beyond the outer centres along it, 1.2 tiles wide.
constexpr CellBox column(int c, int r1, int r2) { return {r1, r2, c, c}; }
} // namespace detail

// The lessons, indexed by LessonId.
inline constexpr std::array<Lesson, kLessonCount> kLessons = {
    detail::opening(),
    detail::move(LessonId::BasicMoveHorizontal, "BasicMoveHorizontal", 502, 4, {502, 503, 504}, false, 1.5f,
                 detail::row(5, 2, 4), 0.7f, 0.6f, 0.6f,
                 "Swipe over 3 or more bubbles with same color to remove them"),
    detail::move(LessonId::BasicMoveVertical, "BasicMoveVertical", 405, 2, {405, 505, 605}, false, 1.5f,
                 detail::column(5, 4, 6), 0.6f, 0.7f, 0.7f, "Great!!!\nLet's get some more"),
    detail::move(LessonId::BasicMoveWithGap, "BasicMoveWithGap", 606, 1, {106, 406, 606}, false, 1.3f,
                 detail::column(6, 1, 6), 0.6f, 0.7f, 0.7f, "Bubbles pop each other from a long distance"),
    detail::inform(LessonId::ReachTheGoalScore, "ReachTheGoalScore", LessonKind::FirstStep, Focus::Score, {},
                   "You got it!\nReach target score and win a level", LessonId::LimitedMoves),
    detail::inform(LessonId::LimitedMoves, "LimitedMoves", LessonKind::Informing, Focus::MovesCounter, {},
                   "Don't forget\nYou have limited moves"),
    detail::move(LessonId::MakeSpecialBubble, "MakeSpecialBubble", 502, 4, {502, 504, 505, 506}, true, 1.4f,
                 detail::row(5, 2, 6), 0.7f, 0.6f, 0.6f, "Pop 4 or more bubbles to get a wonder bubble!"),
    detail::move(LessonId::PopSpecialBubble, "PopSpecialBubble", 306, 2, {306, 506, 606}, false, 1.5f,
                 detail::column(6, 3, 6), 0.6f, 0.7f, 0.7f, "Great!!! Now\nLet's get the magic!"),
    detail::inform(LessonId::SpecialBubblesList, "SpecialBubblesList", LessonKind::Informing, Focus::None, {},
                   "\nTry more and make fantastic wonder bubbles"),
    detail::move(LessonId::ScoreMultiplier, "ScoreMultiplier", 504, 4, {504, 505, 506}, false, 1.5f,
                 detail::row(5, 4, 6), 0.7f, 0.6f, 0.6f, "Oh look!\nBubbles with double score!"),
    detail::move(LessonId::FreeThePearl, "FreeThePearl", 703, 4, {703, 705, 707}, false, 1.5f, {6, 7, 3, 7}, 0.6f,
                 0.6f, 0.6f, "Let's free the pearl!"),
    detail::inform(LessonId::FreeAllThePearls, "FreeAllThePearls", LessonKind::Informing, Focus::PearlHolder, {},
                   "Get all the pearls to win this level"),
    detail::move(LessonId::UnlockBubbles, "UnlockBubbles", 503, 4, {503, 504, 506}, true, 1.5f, detail::row(5, 3, 6),
                 0.7f, 0.6f, 0.6f, "Unlock the bubbles before popping them"),
    detail::inform(LessonId::GetRidOfBombs, "GetRidOfBombs", LessonKind::Informing, Focus::Cells, {203, 0},
                   "Bring it down and get rid of it before it makes a mess!"),
    detail::inform(LessonId::ColorMatchInstruction, "ColorMatchInstruction", LessonKind::FirstStep, Focus::Cells,
                   {704, 805}, "Color match all the boxes to win this level!", LessonId::ColorMatchMove1),
    detail::move(LessonId::ColorMatchMove1, "ColorMatchMove1", 803, 4, {803, 805, 806}, false, 1.5f, {7, 8, 3, 6},
                 0.6f, 0.6f, 0.6f, "Swipe right to colormatch blue bubble and box"),
    detail::move(LessonId::ColorMatchMove2, "ColorMatchMove2", 706, 3, {703, 704, 706}, false, 1.5f, {6, 8, 3, 6},
                 0.6f, 0.5f, 0.7f, "Swipe left to colormatch the second box"),
};

// The lesson of an id (LessonId::None has none).
inline const Lesson* lesson(LessonId id) {
    return id == LessonId::None ? nullptr : &kLessons[std::size_t(id)];
}

// One row of the dispatch table: the lesson a level shows at an entry of its tutorial move list.
struct DispatchRow {
    int level;
    int position;
    LessonId lesson;
};

// The dispatch table, tried in this order.
inline constexpr std::array<DispatchRow, 14> kDispatch = {{
    {0, 0, LessonId::BasicMoveSpecialNode},
    {0, 1, LessonId::BasicMoveVertical},
    {0, 2, LessonId::BasicMoveWithGap},
    {0, 3, LessonId::ReachTheGoalScore},
    {1, 0, LessonId::MakeSpecialBubble},
    {1, 1, LessonId::PopSpecialBubble},
    {1, 2, LessonId::SpecialBubblesList},
    {4, 0, LessonId::ScoreMultiplier},
    {6, 0, LessonId::FreeThePearl},
    {6, 1, LessonId::FreeAllThePearls},
    {8, 0, LessonId::UnlockBubbles},
    {14, 0, LessonId::GetRidOfBombs},
    {34, 0, LessonId::ColorMatchInstruction},
    {34, 1, LessonId::ColorMatchMove2},
}};

// The lesson a level shows at a moves-left count, given the level's whole tutorial move list
// (the catalogue's copy, in its order); LessonId::None when no row matches.
inline LessonId dispatch(int level, const std::vector<int>& tutorialMoves, int movesLeft) {
    for (const DispatchRow& row : kDispatch) {
        if (row.level != level || row.position < 0 || std::size_t(row.position) >= tutorialMoves.size()) continue;
        if (tutorialMoves[std::size_t(row.position)] == movesLeft) return row.lesson;
    }
    return LessonId::None;
}

// True when the move a lesson demonstrates (or the move of the step it leads to) is possible on a
// board; selects(row, column, direction) gives the number of bubbles that move would select there.
// A lesson whose move the board cannot make would keep input closed for good, so it is not shown.
template <class Selects>
bool isPlayable(const Lesson& l, const Selects& selects) {
    const Lesson* move = l.kind == LessonKind::FirstStep ? lesson(l.next) : &l;
    if (!move || move->kind != LessonKind::Move) return true;
    return selects(move->startCell / 100, move->startCell % 100, move->direction) >= 3;
}

// The lessons of one level as the move cycle brings them up: each time the board waits for a move,
// an entry of the level's list equal to the moves left (while no lesson is up) takes the list's first
// entry away and brings that count's lesson. Plain bookkeeping for players without a scene.
class LessonTrack {
public:
    LessonTrack() = default;
    LessonTrack(int level, std::vector<int> tutorialMoves)
        : level_(level), all_(tutorialMoves), left_(std::move(tutorialMoves)) {}

    // The board waits for a move with movesLeft left; selects tells whether a lesson's move is possible.
    template <class Selects>
    void boardReady(int movesLeft, const Selects& selects) {
        if (up_ != LessonId::None) return;
        for (int v : left_) {
            if (v != movesLeft) continue;
            left_.erase(left_.begin());
            const Lesson* l = lesson(dispatch(level_, all_, movesLeft));
            if (l && isPlayable(*l, selects)) up_ = l->id;
            return;
        }
    }
    // The lesson up (null when none).
    const Lesson* current() const { return lesson(up_); }
    // A touch began: an informing lesson goes, a first step brings its second; true when the touch
    // was the lesson's (it never starts a move).
    bool touched() {
        const Lesson* l = current();
        if (!l || l->kind == LessonKind::Move) return false;
        up_ = l->kind == LessonKind::FirstStep ? l->next : LessonId::None;
        return true;
    }
    // A swipe from a cell in a direction: true when the lesson lets it through (the lesson then ends).
    bool swiped(int cell, int direction) {
        const Lesson* l = current();
        if (!l) return true;
        if (l->kind != LessonKind::Move) {
            touched();
            return false;
        }
        if (cell != l->startCell || direction != l->direction) return false;
        up_ = LessonId::None;
        return true;
    }

private:
    int level_ = -1;
    std::vector<int> all_;
    std::vector<int> left_;
    LessonId up_ = LessonId::None;
};

} // namespace tutorial
