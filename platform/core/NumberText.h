#pragma once

#include <string>

namespace platform {

// The shortest decimal text of a double that reads back as the same value ("0.1", "1e+300", "inf").
std::string shortestDoubleText(double v);

} // namespace platform
