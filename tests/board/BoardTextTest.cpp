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
        GameKernel::BoardOverride b;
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
