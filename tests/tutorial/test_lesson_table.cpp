// The lessons as plain data: every entry of every level's tutorial move list has its lesson, and
// the lessons are complete enough to be shown and played.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/LevelsRepository.h"
#include "tutorial/TutorialLessons.h"

using tutorial::LessonId;
using tutorial::LessonKind;

namespace {

// The tutorial move list of a catalogue level.
std::vector<int> tutorialMovesOf(int level) {
    LevelsRepository* repo = LevelsRepository::getInstance();
    std::vector<int> matrix;
    // The repository is a shared instance, so the level chosen here stays set after the return.
    // The list is read only after the level is set and its board generated; the board is thrown
    // away, and the caller gets its own copy of the list.
    repo->setLevel(level);
    repo->GenerateInitialMatrix(matrix);
    return repo->getTutorialMoves();
}

} // namespace

TEST(LessonTable, EveryEntryOfEveryTutorialMoveListHasItsRow) {
    int entries = 0;
    for (int level : LevelsRepository::getCatalogueLevels()) {
        const std::vector<int> moves = tutorialMovesOf(level);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            ++entries;
            bool found = false;
            // A row names an entry by its index in the list, while dispatch() is asked with the
            // moves-left count stored there. Both ways in are checked.
            for (const tutorial::DispatchRow& row : tutorial::kDispatch)
                found = found || (row.level == level && row.position == int(i));
            EXPECT_TRUE(found) << "level " << level << " entry " << i << " (" << moves[i] << " moves left) has no lesson";
            EXPECT_NE(tutorial::dispatch(level, moves, moves[i]), LessonId::None) << "level " << level << " entry " << i;
        }
    }
    // Guards the loops above, which would pass without checking anything if the catalogue or its
    // lists came back empty.
    EXPECT_EQ(entries, 14);
}

TEST(LessonTable, EveryRowNamesAnEntryOfItsLevel) {
    for (const tutorial::DispatchRow& row : tutorial::kDispatch) {
        const std::vector<int> moves = tutorialMovesOf(row.level);
        // Must stop the test before the list is indexed. A negative position also fails, as the
        // cast turns it into a huge number.
        ASSERT_LT(std::size_t(row.position), moves.size()) << "level " << row.level << " row " << row.position;
        // Also rules out a count listed twice in one level for two different lessons, since the
        // same arguments cannot return both.
        EXPECT_EQ(tutorial::dispatch(row.level, moves, moves[std::size_t(row.position)]), row.lesson);
    }
    // A moves-left count that is not in the list, or a level without lessons, finds nothing.
    EXPECT_EQ(tutorial::dispatch(0, tutorialMovesOf(0), 2), LessonId::None);
    EXPECT_EQ(tutorial::dispatch(2, tutorialMovesOf(2), 15), LessonId::None);
    EXPECT_EQ(tutorial::dispatch(0, {}, 6), LessonId::None);
}

TEST(LessonTable, SeventeenLessonsEachReachedOnceByARowOrAFirstStep) {
    // A multiset keeps repeats, so a lesson reached by two routes counts 2 and an unreachable one
    // 0; both fail the check for exactly 1.
    std::multiset<LessonId> reached;
    for (const tutorial::DispatchRow& row : tutorial::kDispatch) reached.insert(row.lesson);
    for (const tutorial::Lesson& l : tutorial::kLessons)
        if (l.kind == LessonKind::FirstStep) reached.insert(l.next);
    ASSERT_EQ(tutorial::kLessonCount, 17u);
    for (std::size_t i = 0; i < tutorial::kLessonCount; ++i) {
        const tutorial::Lesson& l = tutorial::kLessons[i];
        // A lesson's id is also its index in kLessons, so a lesson inserted in the table needs its
        // id at the same place in the enum.
        EXPECT_EQ(std::size_t(l.id), i) << l.name;
        EXPECT_EQ(reached.count(l.id), 1u) << l.name;
    }
}

TEST(LessonTable, MoveLessonsStartOnAHighlightedCellInsideTheirBrightWindow) {
    for (const tutorial::Lesson& l : tutorial::kLessons) {
        SCOPED_TRACE(l.name);
        if (l.kind != LessonKind::Move) {
            // Lessons that ask for no move must not highlight anything, and of these only the
            // opening may lack a text.
            EXPECT_EQ(l.highlightCount(), 0);
            // The opening's words are those of its demonstration.
            EXPECT_EQ(l.text == nullptr, l.id == LessonId::BasicMoveSpecialNode);
            continue;
        }
        EXPECT_GE(l.direction, 1);
        EXPECT_LE(l.direction, 4);
        EXPECT_GE(l.highlightCount(), 3);
        bool startHighlighted = false;
        for (int key : l.highlighted) {
            // Zero marks an unused slot; without the skip it would be read as row 0, column 0 and
            // fail the window check.
            if (!key) continue;
            startHighlighted = startHighlighted || key == l.startCell;
            // A key is row * 100 + column, so 502 is row 5, column 2.
            const int r = key / 100, c = key % 100;
            EXPECT_TRUE(r >= l.uncovered.firstRow && r <= l.uncovered.lastRow && c >= l.uncovered.firstColumn &&
                        c <= l.uncovered.lastColumn)
                << key << " lies outside the bright window";
            // Every highlighted bubble lies on the line the swipe walks from the start cell.
            const int r0 = l.startCell / 100, c0 = l.startCell % 100;
            // Directions 1 and 2 run along the column to lower and higher rows, 3 and 4 along the
            // row to lower and higher columns. From 502 in direction 4, 504 passes, while 501 lies
            // behind and 402 is in another row. The start cell itself passes in each direction.
            const bool ahead = (l.direction == 1 && c == c0 && r <= r0) || (l.direction == 2 && c == c0 && r >= r0) ||
                               (l.direction == 3 && r == r0 && c <= c0) || (l.direction == 4 && r == r0 && c >= c0);
            EXPECT_TRUE(ahead) << key << " is not on the swipe's way from " << l.startCell;
        }
        EXPECT_TRUE(startHighlighted);
        EXPECT_GT(l.fingerTiles, 1.f);
        EXPECT_NE(l.text, nullptr);
    }
}
