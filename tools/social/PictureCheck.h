#pragma once

#include <string>

namespace social {

// Largest picture upload in bytes.
inline constexpr std::size_t kMaxPictureBytes = 1024 * 1024;
// Largest picture width and height in pixels.
inline constexpr unsigned kMaxPictureSide = 512;

// Decodes PNG bytes completely; returns "" when they form a picture within the size limits,
// otherwise what is wrong. The header is checked before any pixels are decoded.
std::string checkPicture(const std::string& bytes);

} // namespace social
