#include "platform/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string shortestDoubleText(double v) {
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
#else
    // The browser build's C++ library has no floating-point to_chars: the C library's printf is
    // asked for ever more digits until the text reads back as the same value.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::isnan(v) || std::strtod(buf, nullptr) == v) break;
    }
    return buf;
#endif
}

} // namespace platform
