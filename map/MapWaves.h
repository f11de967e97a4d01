#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Node.h"

namespace platform {
class Sprite;
}

// The rotating light waves of one map stage. The waves are ordinary sprites (their actions turn
// them), but the software renderer blends a turned picture slowly, pixel by pixel: this node mixes
// all its waves itself into one screen-aligned picture of the visible part of its square and draws
// that once, which the renderer copies quickly. Its content size is the square the waves show in.
class MapWaves : public platform::Node {
public:
    // An empty wave square.
    static MapWaves* create();
    // Adds a wave of a picture file, centred at a point of the square; returns its sprite (null when
    // the picture does not load).
    platform::Sprite* addWave(const std::string& file, const platform::Vec2& at);
    // Whether the waves are mixed into one picture (the default) or drawn one by one as sprites.
    static void setMixing(bool on);
    // True while the waves are mixed into one picture.
    static bool isMixing();

    // Draws the waves: mixed into one picture, or as their sprites.
    void visit(platform::Renderer& renderer, const platform::AffineTransform& parentTransform,
               const platform::Color4B& parentColor) override;

private:
    // One wave: its sprite and the pixels of its picture.
    struct Wave {
        platform::Sprite* sprite;
        std::shared_ptr<const platform::Image> pixels;
        // The picture ready to lay: premultiplied colour and alpha in one word a texel.
        std::vector<uint32_t> ready;
        // The opacity and tint the ready picture was made with.
        uint32_t readyKey = 0;
    };
    // Mixes the waves over the world rectangle [x0, x1) x [y0, y1) into picture_ (straight alpha).
    void mix(const platform::AffineTransform& world, const platform::Color4B& color, int x0, int y0, int x1, int y1);

    std::vector<Wave> waves_;
    platform::Image picture_;
};
