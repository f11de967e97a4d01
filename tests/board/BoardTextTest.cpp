#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardText.h"

namespace {

// A board text and the part of the error it must give ("" when it is a good board).
struct BoardCase {
    std::string text;
    std::string error;
};

TEST(BoardText, BoardsThatCannotBePlayedAreRefused) {
    const std::vector<BoardCase> cases = {
        {"1 2 3\n3 2 1\n", ""},
        {"0 0 0\n0 0 0\n", ""},                     // the refill fills it
        {"10 1 10\n1 2 3\n20 3 20\n", ""},          // feet at the bottom
        {"1 2 3\n1 20 3\n1 20 3\n", ""},            // an unbroken run of feet
        {"10 10\n10 10\n", "no bubble"},
        {"13 20\n3014 20\n", "no bubble"},
        {"1 20 3\n1 2 3\n", "row 1, column 2"},
        {"1 2 3\n20 2 3\n20 2 3\n1 2 3\n", "row 3, column 1"},
        {"1 2 3\n1 20 3\n1 0 3\n", "row 2, column 2"},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.text);
        BoardOverride b;
        std::string error;
        const bool ok = boardtext::parse(c.text, b, error);
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

} // namespace

// Comments and blank lines are skipped; cells keep their codes and lock marks.
TEST(BoardText, CommentsAndBlankLinesAreSkipped) {
    BoardOverride b;
    std::string error;
    ASSERT_TRUE(boardtext::parse("# a comment line\n1 2 3  # after the cells\n\n4 1L 2L2\n", b, error)) << error;
    EXPECT_EQ(b.rows, 2);
    EXPECT_EQ(b.columns, 3);
    EXPECT_EQ(b.matrix, (std::vector<int>{1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(b.lockLevels, (std::vector<int>{0, 0, 0, 0, 1, 2}));
    // A comment does not hide a bad cell before it.
    EXPECT_FALSE(boardtext::parse("1 2 x # bad\n", b, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(boardtext::parse("# only a comment\n", b, error));
}
