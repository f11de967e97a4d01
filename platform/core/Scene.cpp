/*
 * Sets up scenes and layers at the director's visible size and paints a layer of one colour as a
 * rectangle. The coloured layer keeps its colour in the node's own colour and opacity; drawing
 * uses the colour and transform passed in, not those stored values.
 */
#include "platform/core/Scene.h"

#include "platform/core/Director.h"
#include "platform/core/Renderer.h"

namespace platform {

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

bool Scene::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Layer* Layer::create() { return makeAutoreleased<Layer>(); }

bool Layer::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return makeAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    // Runs first because it sets the content size to the visible area; called later, it would undo
    // the requested size.
    Layer::init();
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    // Alpha goes in separately, since the three-part colour above leaves it out.
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& t, const Color4B& c) {
    const Size s = getContentSize();
    Vertex v[4] = {{t.apply({0, 0}), c}, {t.apply({s.width, 0}), c}, {t.apply({s.width, s.height}), c},
                   {t.apply({0, s.height}), c}};
    // Both triangles share the diagonal from corner 0 to corner 2.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(nullptr, v, 4, idx, 6, BlendMode::Alpha);
}

} // namespace platform
