/*
 * Shows one textured quad whose picture comes from a file, a texture rectangle or a sprite frame.
 * Every source ends up as the same state: a texture, a region in it, a quad size and a trim offset
 * inside the content box. updateQuad turns that state and the flips into cached corners and
 * texture coordinates, which draw transforms and submits. The stored frame is kept only while it
 * describes what is shown; changing the texture or rectangle directly drops it.
 */
#include "platform/nodes/Sprite.h"

#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

namespace platform {

namespace {
// new + second-phase init + autorelease; null when init fails.
template <class F>
Sprite* build(F&& initFn) {
    return makeAutoreleasedWith<Sprite>(std::forward<F>(initFn));
}
// Both triangles share the diagonal from bottom-right (1) to top-left (2), following the corner
// order set in updateQuad.
const int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
} // namespace

Sprite::Sprite() = default;

Sprite* Sprite::create() {
    return build([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& filename) {
    return build([&](Sprite* s) { return s->initWithFile(filename); });
}
Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return build([&](Sprite* s) { return s->initWithFile(filename, rect); });
}
Sprite* Sprite::createWithTexture(Texture* texture) {
    return build([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    return build([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return build([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return build([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    // A failed load makes init return false, which the factory turns into a null sprite.
    return tex && initWithTexture(tex);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    return tex && initWithTexture(tex, rect);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    // The texture has to be in place first, since setTextureRect ends in updateQuad, which reads
    // its pixel dimensions.
    texture_ = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        FileUtils::getInstance()->reportMissing(name);
        return false;
    }
    return initWithSpriteFrame(frame);
}

void Sprite::setTexture(Texture* texture) {
    // Setting the same texture again changes nothing, so a stored frame survives it.
    if (texture == texture_.get()) return;
    texture_ = texture;
    frame_.reset();
    if (!texture) {
        // Clearing the texture leaves the rectangle and content size alone, so a texture set later
        // is shown through the same rectangle.
        updateQuad();
        return;
    }
    // A sprite that never had a usable rectangle takes the whole texture and its size. Otherwise
    // the old rectangle is applied to the new texture, which suits sheets with the same layout.
    if (region_.rect.size.width <= 0 || region_.rect.size.height <= 0) {
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
        return;
    }
    updateQuad();
}

void Sprite::setTexture(const std::string& filename) {
    if (Texture* tex = TextureCache::getInstance()->addImage(filename)) setTexture(tex);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    frame_.reset();
    region_.rect = rect;
    region_.rotated = rotated;
    quadSize_ = rect.size;
    // Splits the missing margin evenly on both sides: a 20 × 10 rectangle in an untrimmed 30 × 20
    // starts at (5, 5).
    trimOrigin_ = Vec2((untrimmedSize.width - rect.size.width) * 0.5f, (untrimmedSize.height - rect.size.height) * 0.5f);
    setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The argument may be the very frame held in frame_, so this reference keeps it alive until
    // the assignment below, whatever happens to frame_ in between.
    RefPtr<SpriteFrame> keep(frame);
    texture_ = frame->getTexture();
    region_ = frame->getRegion();
    quadSize_ = frame->getRect().size;
    trimOrigin_ = frame->getTrimOrigin();
    // The size has to be set before updateQuad, because mirroring is computed across the content
    // box.
    setContentSize(frame->getOriginalSize());
    frame_ = frame;
    updateQuad();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        FileUtils::getInstance()->reportMissing(name);
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (frame_) return frame_.get();
    if (!texture_) return nullptr;
    const Size cs = getContentSize();
    const Vec2 centre(cs.width * 0.5f, cs.height * 0.5f);
    // The new frame wants its offset between centres, not from the corner. A 20 × 10 quad at (5,
    // 5) in a 40 × 20 content has its centre at (15, 10) against (20, 10), giving (-5, 0). The
    // result is not stored, so each call without a stored frame builds another.
    const Vec2 quadCentre(trimOrigin_.x + quadSize_.width * 0.5f, trimOrigin_.y + quadSize_.height * 0.5f);
    return SpriteFrame::create(texture_.get(), region_.rect, region_.rotated, quadCentre - centre, cs);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares what is shown rather than object identity, so a different frame object with the
    // same texture, rectangle and rotation also matches. Trim and original size are not compared.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == region_.rect &&
           frame->isRotated() == region_.rotated;
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    updateQuad();
}

void Sprite::updateQuad() {
    if (texture_) {
        // Refreshed on each pass because setTexture can swap the texture while keeping the
        // rectangle.
        region_.texW = float(texture_->getPixelsWide());
        region_.texH = float(texture_->getPixelsHigh());
    }
    const Size cs = getContentSize();
    float x0 = trimOrigin_.x, x1 = trimOrigin_.x + quadSize_.width;
    float y0 = trimOrigin_.y, y1 = trimOrigin_.y + quadSize_.height;
    // Mirroring moves the quad across the content's centre and swaps its texture coordinates.
    if (flippedX_) {
        // In a content 100 wide, a quad from 10 to 70 becomes 90 to 30: the left corners now lie
        // on the right but keep their left texture coordinates, which mirrors the picture.
        // Starting from the trim origin each time means repeated flips never accumulate.
        x0 = cs.width - x0;
        x1 = cs.width - x1;
    }
    if (flippedY_) {
        y0 = cs.height - y0;
        y1 = cs.height - y1;
    }
    corners_[0] = {x0, y0};
    corners_[1] = {x1, y0};
    corners_[2] = {x0, y1};
    corners_[3] = {x1, y1};
    // Picture coordinates have y down: the bottom of the quad is the bottom row of the picture.
    const float w = quadSize_.width, h = quadSize_.height;
    // Coordinates follow the corner order above and are the same whether flipped or not, since the
    // corners have already moved.
    uvs_[0] = region_.uv(0, h);
    uvs_[1] = region_.uv(w, h);
    uvs_[2] = region_.uv(0, 0);
    uvs_[3] = region_.uv(w, 0);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, const Color4B& color) {
    // Covers a sprite that was never given a picture; the test is on the quad's size, not on the
    // texture.
    if (quadSize_.width <= 0 || quadSize_.height <= 0) return;
    if (color.a == 0 && blend_ != BlendMode::None) return;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].pos = t.apply(corners_[i]);
        v[i].color = color;
        v[i].u = uvs_[i].x;
        v[i].v = uvs_[i].y;
    }
    renderer.drawTriangles(texture_.get(), v, 4, kQuadIndices, 6, blend_);
}

} // namespace platform
