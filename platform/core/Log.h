#pragma once

#include <string>

namespace platform {

// The debug log: quiet unless enabled (by --log or by tests that want to read it).
namespace log {

// Turns writing to stderr on or off.
void setEnabled(bool on);
bool isEnabled();
// Writes one line, printf-style, when enabled; always recorded for capture.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Starts recording lines (for tests); clears what was recorded.
void startCapture();
// Stops recording and returns the recorded lines joined with newlines.
std::string stopCapture();
// The lines recorded since startCapture (capture stays on).
std::string captured();

} // namespace log

} // namespace platform
