#include "platform/core/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Copies any SDL surface into tightly packed RGBA bytes; false when conversion fails.
bool surfaceToRgba(SDL_Surface* src, int& w, int& h, std::vector<uint8_t>& data) {
    if (!src) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    data.resize(std::size_t(w) * std::size_t(h) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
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

} // namespace

Image::Image(int width, int height, uint32_t rgba) : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {
    data_.resize(std::size_t(width_) * std::size_t(height_) * 4);
    const uint8_t px[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    for (std::size_t i = 0; i < data_.size(); i += 4) std::memcpy(&data_[i], px, 4);
}

bool Image::loadFile(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        log::print("cannot decode picture %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return adoptSurface(s, width_, height_, data_);
}

bool Image::loadFromMemory(const uint8_t* bytes, std::size_t size) {
    if (!bytes || size == 0) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    if (!rw) return false;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) {
        log::print("cannot decode picture from memory: %s", IMG_GetError());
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
    SDL_FreeSurface(s);
    return ok;
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &data_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void Image::setPixel(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &data_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    p[0] = uint8_t(rgba >> 24);
    p[1] = uint8_t(rgba >> 16);
    p[2] = uint8_t(rgba >> 8);
    p[3] = uint8_t(rgba);
}

} // namespace platform
