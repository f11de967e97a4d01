/*
 * Vets picture bytes in stages, cheapest first: byte count, PNG header, side lengths, then a full
 * decode whose pixels are thrown away. An empty string means that every stage passed.
 */
#include "tools/social/PictureCheck.h"

#include <png.h>

#include <vector>

namespace social {

std::string checkPicture(const std::string& bytes) {
    if (bytes.empty()) return "the picture is empty";
    if (bytes.size() > kMaxPictureBytes) return "the picture is larger than 1 MiB";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return "the picture is not a PNG image";
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
        png_image_free(&image);
        return "the picture must be at most 512 x 512 pixels";
    }
    image.format = PNG_FORMAT_RGBA;
    // With both sides capped at 512, RGBA takes at most 512 x 512 x 4 = 1048576 bytes.
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A failed read frees the image itself.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return "the picture does not decode as a PNG image";
    return "";
}

} // namespace social
