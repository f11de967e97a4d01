/*
 * Checks that the text shortestDoubleText writes for a double is read back by strtod as exactly
 * the same value, and that simple values get the plain form a person would write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/core/NumberText.h"

using namespace platform;

TEST(NumberText, ShortestTextReadsBackAsTheSameDouble) {
    // 0.3 - 0.1 comes out just below 0.2, so text rounded to "0.2" would fail the exact
    // comparison.
    const double cases[] = {0.1, 1.0 / 3, -2.5, 100, 1e300, -1e-300, 5e-324, 123456789.125, 0, 0.3 - 0.1};
    for (double v : cases) {
        const std::string text = shortestDoubleText(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        EXPECT_LE(text.size(), 24u) << text;
    }
}

TEST(NumberText, PlainValuesGetTheirPlainText) {
    EXPECT_EQ(shortestDoubleText(0.1), "0.1");
    EXPECT_EQ(shortestDoubleText(-2.5), "-2.5");
    EXPECT_EQ(shortestDoubleText(0.125), "0.125");
    EXPECT_EQ(shortestDoubleText(7), "7");
    EXPECT_EQ(shortestDoubleText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(shortestDoubleText(std::nan("")), "nan");
}
