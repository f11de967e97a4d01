#pragma once

#include "platform/core/Node.h"

namespace platform {

// The root of what is on screen: a node the size of the visible area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A full-screen grouping node; scenes are stacks of layers.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    using Layer::init;
    bool init(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;
};

} // namespace platform
