/*
 * Turns board text into a matrix of cell codes with a parallel list of lock levels, or into an
 * error message. Each line is stripped of its comment, split into tokens and checked token by
 * token, and the first row that has cells sets the width for the rest. Checks that need the whole
 * board, namely its size, whether it is playable and where off-board cells stand, run only after
 * the last line. The result is written straight into the output as reading goes on, so after a
 * failure it can hold part of a board and only a true return makes it usable.
 */
#include "board/BoardText.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "board/CellCodes.h"

namespace boardtext {

namespace {

// Parses one token: a code with an optional lock mark; false when it is not one.
bool parseToken(const std::string& token, int& code, int& lock) {
    std::size_t i = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i;
    // Six digits at most keep atoi far from overflow; whether the number is a real code is left to
    // parse.
    if (i == 0 || i > 6) return false;
    code = std::atoi(token.substr(0, i).c_str());
    lock = 0;
    if (i == token.size()) return true;
    if (token[i] != 'L' && token[i] != 'l') return false;
    // What follows the mark must be nothing, 1 or 2: "1002L2" gives code 1002 at lock level 2,
    // "3L" gives level 1, and "3L0" is refused.
    const std::string level = token.substr(i + 1);
    if (level.empty()) {
        lock = 1;
        return true;
    }
    if (level == "1" || level == "2") {
        lock = level[0] - '0';
        return true;
    }
    return false;
}

} // namespace

bool parse(const std::string& text, BoardOverride& out, std::string& error) {
    out = BoardOverride();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // '#' starts a comment that runs to the end of the line.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // Separators become spaces, so "1,,2" reads as two cells, and the carriage return of a
        // Windows line ending does not stick to the last token.
        for (char& ch : line)
            if (ch == ',' || ch == '\t' || ch == '\r') ch = ' ';
        std::istringstream words(line);
        std::string token;
        int count = 0;
        while (words >> token) {
            int code = 0, lock = 0;
            if (!parseToken(token, code, lock) || !cell::isValidCode(code)) {
                error = "line " + std::to_string(lineNumber) + ": '" + token + "' is not a cell code";
                return false;
            }
            if (lock && !cell::isBubble(code)) {
                error = "line " + std::to_string(lineNumber) + ": only bubbles can be locked ('" + token + "')";
                return false;
            }
            // Both lists grow together, so one index serves the code and the lock of a cell.
            out.matrix.push_back(code);
            out.lockLevels.push_back(lock);
            ++count;
        }
        if (count == 0) continue; // blank lines are skipped
        if (out.columns == 0) out.columns = count;
        if (count != out.columns) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(count) + " cells, the first row has " +
                    std::to_string(out.columns);
            return false;
        }
        ++out.rows;
    }
    if (out.rows == 0) {
        error = "the board is empty";
        return false;
    }
    if (out.columns > kMaxColumns || out.rows > kMaxRows) {
        error = "a board of " + std::to_string(out.columns) + " columns and " + std::to_string(out.rows) +
                " rows does not fit the screen (at most " + std::to_string(kMaxColumns) + " columns and " +
                std::to_string(kMaxRows) + " rows)";
        return false;
    }
    // Something must be playable: a bubble, or an empty cell the refill turns into one.
    bool playable = false;
    for (int code : out.matrix) playable = playable || code == cell::kEmpty || cell::isBubble(code);
    if (!playable) {
        error = "the board has no bubble and no empty cell to fill";
        return false;
    }
    // Off-board cells stand only in unbroken runs at the foot of a column.
    for (int c = 1; c <= out.columns; ++c)
        for (int r = 1; r < out.rows; ++r) {
            // Comparing each cell with the one below is enough: a column 1, 20, 2 fails at row 2,
            // while 1, 20, 20 passes. The loop stops one row early because the last row has
            // nothing below it.
            const int here = out.matrix[std::size_t(cell::matrixIndex(r, c, out.columns))];
            const int below = out.matrix[std::size_t(cell::matrixIndex(r + 1, c, out.columns))];
            if (here == cell::kOffBoard && below != cell::kOffBoard) {
                error = "row " + std::to_string(r) + ", column " + std::to_string(c) +
                        ": an off-board cell (20) stands above a cell of the board; they belong at the foot of a column";
                return false;
            }
        }
    return true;
}

} // namespace boardtext
