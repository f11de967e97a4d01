/*
 * Formats log lines and sends them to stderr, to a capture buffer, or to both, depending on two
 * independent flags. Lines are recorded only between startCapture and stopCapture, and the mutex
 * guards the buffer.
 */
#include "platform/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform::log {

namespace {
// Built on first use, so it exists even for a call made during static initialisation.
std::mutex& mutex() {
    static std::mutex m;
    return m;
}
bool enabled = false;
bool capturing = false;
std::string& buffer() {
    static std::string b;
    return b;
}
} // namespace

void setEnabled(bool on) { enabled = on; }
bool isEnabled() { return enabled; }

void print(const char* format, ...) {
    if (!enabled && !capturing) return;
    char stack[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(stack, sizeof stack, format, args);
    va_end(args);
    std::string line;
    // n excludes the terminator, so 1023 fits but 1024 was cut short. For 1500 characters the
    // string grows to 1501, is formatted again, then drops the terminator.
    if (n >= int(sizeof stack)) {
        line.resize(std::size_t(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(std::size_t(n));
    } else if (n > 0) {
        line.assign(stack, std::size_t(n));
    }
    va_end(copy);
    std::lock_guard<std::mutex> lock(mutex());
    if (enabled) std::fprintf(stderr, "%s\n", line.c_str());
    if (capturing) {
        buffer() += line;
        buffer() += '\n';
    }
}

void startCapture() {
    std::lock_guard<std::mutex> lock(mutex());
    capturing = true;
    buffer().clear();
}

std::string stopCapture() {
    std::lock_guard<std::mutex> lock(mutex());
    capturing = false;
    std::string out;
    out.swap(buffer());
    return out;
}

std::string captured() {
    std::lock_guard<std::mutex> lock(mutex());
    return buffer();
}

} // namespace platform::log
