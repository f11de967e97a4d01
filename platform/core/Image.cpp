/*
 * Loads pictures into packed RGBA bytes through SDL_image, saves them as PNG, and reads or writes
 * single pixels. loadFile gathers the bytes and hands them to loadFromMemory, which takes the
 * claimed size from the header through readPictureSize and refuses oversized pictures before
 * SDL_image decodes anything. The decoded surface then goes through adoptSurface, the only step of
 * a load that touches the members, so a failed load leaves the previous picture in place.
 */
#include "platform/core/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Copies any SDL surface into tightly packed RGBA bytes; false when conversion fails.
bool surfaceToRgba(SDL_Surface* src, int& w, int& h, std::vector<uint8_t>& data) {
    if (!src) return false;
    // The conversion makes a new surface and leaves src to the caller. RGBA32 names the byte order
    // in memory, R first, whatever the endianness of the machine.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    data.resize(std::size_t(w) * std::size_t(h) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    // Rows are copied one at a time because a surface may pad them: with w = 3 and a pitch of 16,
    // row 2 is read at offset 32 but stored at 24.
    for (int y = 0; y < h; ++y)
        std::memcpy(data.data() + std::size_t(y) * std::size_t(w) * 4, pixels + std::size_t(y) * std::size_t(rgba->pitch),
                    std::size_t(w) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// Converts a decoded surface (which it frees) into the outputs, which change only on success.
bool adoptSurface(SDL_Surface* s, int& width, int& height, std::vector<uint8_t>& pixels) {
    int w = 0, h = 0;
    std::vector<uint8_t> data;
    const bool ok = surfaceToRgba(s, w, h, data);
    SDL_FreeSurface(s);
    if (!ok) return false;
    width = w;
    height = h;
    pixels.swap(data);
    return true;
}

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t littleEndian32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
int bigEndian16(const uint8_t* p) { return int(p[0]) << 8 | p[1]; }
int littleEndian16(const uint8_t* p) { return int(p[1]) << 8 | p[0]; }

// The size of a JPEG from its first frame header.
bool readJpegSize(const uint8_t* b, std::size_t n, int& w, int& h) {
    // Starts after the two-byte start marker, which the caller has already matched. Each round
    // needs four bytes: the marker and the length behind it.
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF) return false;
        const uint8_t marker = b[i + 1];
        // Moves one byte only, since the second 0xFF may itself be the prefix of the real marker.
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, so less than 2 is malformed. A
        // segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        const std::size_t length = std::size_t(bigEndian16(b + i + 2));
        if (length < 2) return false;
        // C4, C8 and CC lie within the range of frame markers but don't start a frame, so they are
        // skipped like other segments.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height is at i + 5 and width at i + 7, after the marker, the length and one
            // precision byte; the last byte read is i + 8.
            if (i + 9 > n) return false;
            h = bigEndian16(b + i + 5);
            w = bigEndian16(b + i + 7);
            return true;
        }
        i += 2 + length;
    }
    return false;
}

} // namespace

// Looks at header bytes only, and each length test comes before the reads it covers. The size is
// passed on as claimed, even zero or huge, so limits are the caller's job; w and h stay untouched
// on failure.
bool Image::readPictureSize(const uint8_t* b, std::size_t n, int& w, int& h, std::string& why) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 24 && std::memcmp(b, kPng, 8) == 0) {
        if (std::memcmp(b + 12, "IHDR", 4) != 0) {
            why = "a PNG file without its header chunk";
            return false;
        }
        const uint32_t pw = bigEndian32(b + 16), ph = bigEndian32(b + 20);
        // Clamping keeps a width of 0x80000000 or more from turning negative as an int; it stays
        // huge and fails the side limit in loadFromMemory.
        w = int(std::min<uint32_t>(pw, 0x7FFFFFFF));
        h = int(std::min<uint32_t>(ph, 0x7FFFFFFF));
        return true;
    }
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        if (readJpegSize(b, n, w, h)) return true;
        why = "a JPEG file without a frame header";
        return false;
    }
    if (n >= 10 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
        w = littleEndian16(b + 6);
        h = littleEndian16(b + 8);
        return true;
    }
    if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        const int32_t bw = int32_t(littleEndian32(b + 18)), bh = int32_t(littleEndian32(b + 22));
        // A negative height means rows from the top; the smallest value has no positive twin.
        w = bw == INT32_MIN ? INT32_MAX : std::abs(bw);
        h = bh == INT32_MIN ? INT32_MAX : std::abs(bh);
        return true;
    }
    why = "not a PNG, JPEG, GIF or BMP picture";
    return false;
}

// Negative sides become 0. The colour is stored top byte first, so 0xFF8000FF becomes the bytes FF
// 80 00 FF, matching getPixel and setPixel.
Image::Image(int width, int height, uint32_t rgba) : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {
    data_.resize(std::size_t(width_) * std::size_t(height_) * 4);
    const uint8_t px[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    for (std::size_t i = 0; i < data_.size(); i += 4) std::memcpy(&data_[i], px, 4);
}

bool Image::loadFile(const std::string& path) {
    // The whole file is read first, so its header can be checked before anything is decoded.
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log::print("cannot open picture %s", path.c_str());
        return false;
    }
    uint8_t buf[65536];
    // Stops as soon as the limit is passed, so an enormous file costs at most one extra buffer of
    // memory.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        bytes.insert(bytes.end(), buf, buf + n);
        if (bytes.size() > kMaxFileBytes) break;
    }
    std::fclose(f);
    if (bytes.size() > kMaxFileBytes) {
        log::print("picture %s: the file is larger than %zu MB", path.c_str(), kMaxFileBytes >> 20);
        return false;
    }
    return loadFromMemory(bytes.data(), bytes.size(), path);
}

bool Image::loadFromMemory(const uint8_t* bytes, std::size_t size, const std::string& name) {
    // The size limit also guarantees that the cast to int below fits.
    if (!bytes || size == 0 || size > kMaxFileBytes) return false;
    int w = 0, h = 0;
    std::string why;
    if (!readPictureSize(bytes, size, w, h, why)) {
        log::print("picture %s: %s", name.c_str(), why.c_str());
        return false;
    }
    // Both limits matter: 8192 x 2048 is exactly the allowed pixel count, while 8192 x 8192 passes
    // the side test but has four times too many.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels) {
        log::print("picture %s: its header says %d x %d pixels, more than a picture may have (%d on a side, %lld in all)",
                   name.c_str(), w, h, kMaxSide, (long long)kMaxPixels);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    if (!rw) return false;
    // The 1 makes SDL_image close rw, on failure too, so it must not be closed again here.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) {
        log::print("cannot decode picture %s: %s", name.c_str(), IMG_GetError());
        return false;
    }
    return adoptSurface(s, width_, height_, data_);
}

bool Image::savePng(const std::string& path) const {
    if (empty()) return false;
    // The surface only borrows the pixels; IMG_SavePNG does not modify them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(data_.data()), width_, height_, 32,
                                                        width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) log::print("cannot write picture %s: %s", path.c_str(), IMG_GetError());
    // Frees only the surface; the pixels still belong to data_.
    SDL_FreeSurface(s);
    return ok;
}

// Row 0 is the top row. Outside the picture the result is 0, the same as a fully transparent black
// pixel. With a width of 10, pixel (2, 1) starts at byte (10 + 2) * 4 = 48.
uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &data_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Writes outside the picture are ignored; the picture never grows.
void Image::setPixel(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &data_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    p[0] = uint8_t(rgba >> 24);
    p[1] = uint8_t(rgba >> 16);
    p[2] = uint8_t(rgba >> 8);
    p[3] = uint8_t(rgba);
}

} // namespace platform
