#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A decoded picture: 8-bit RGBA, rows top to bottom, not premultiplied.
class Image {
public:
    Image() = default;
    // An image of the given size filled with one colour.
    Image(int width, int height, uint32_t rgba = 0);

    // Largest picture decoded: its sides and pixel count (64 MB of pixels), and its file size.
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 4096LL * 4096;
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    // Decodes a picture file (PNG, JPEG, GIF, BMP); false on failure, and for a picture whose
    // header claims more than the bounds above, which is never decoded.
    bool loadFile(const std::string& path);
    // Decodes a picture held in memory in the same way; name is what the log calls it.
    bool loadFromMemory(const uint8_t* data, std::size_t size, const std::string& name = "in memory");
    // Reads the width and height a picture's header claims; false (with why) for an unknown format.
    static bool readPictureSize(const uint8_t* data, std::size_t size, int& width, int& height, std::string& why);
    // Writes the picture as a PNG file; false on failure.
    bool savePng(const std::string& path) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // The pixels, width × height × 4 bytes.
    const std::vector<uint8_t>& getData() const { return data_; }
    std::vector<uint8_t>& getData() { return data_; }
    // Reads one pixel as 0xRRGGBBAA.
    uint32_t getPixel(int x, int y) const;
    // Writes one pixel given as 0xRRGGBBAA.
    void setPixel(int x, int y, uint32_t rgba);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> data_;
};

} // namespace platform
