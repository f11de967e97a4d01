#pragma once
// Small helpers shared by the simulator's subcommands: errors, whole numbers, processor time, decimals.

#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sim {

// Prints "fizzlemoor-sim COMMAND: MESSAGE" on stderr and returns the exit status for bad use.
inline int fail(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "fizzlemoor-sim %s: %s\n", command.c_str(), message.c_str());
    return 2;
}

// Parses a whole decimal number; false unless the text is exactly one.
inline bool parseWhole(const std::string& text, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// Processor seconds used by this process, and with withChildren also by its finished children.
inline double cpuSeconds(bool withChildren = false) {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        if (who == RUSAGE_CHILDREN && !withChildren) break;
        struct rusage u {};
        getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// A number with a fixed count of decimals, as the reports print them.
inline std::string fixed(double v, int digits = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

} // namespace sim
