/*
 * Stretches a sprite frame over the node's content box as nine cells bounded by a 4 × 4 grid of
 * points. The factories run a second-phase init that stores the frame and cap insets. Any change
 * of frame, insets or content size then goes through updateGrid, which caches node-space points
 * and texture coordinates. Drawing only transforms the cached points and submits them with a fixed
 * index list, so a new setter that affects the layout must call updateGrid itself.
 */
#include "platform/nodes/Scale9Sprite.h"

#include <algorithm>

#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

namespace platform {

namespace {
// new + second-phase init + autorelease; null when init fails.
template <class F>
Scale9Sprite* build(F&& initFn) {
    return makeAutoreleasedWith<Scale9Sprite>(std::forward<F>(initFn));
}

// Two triangles for each of the nine cells of the 4 × 4 grid (row-major, bottom row first).
struct GridIndices {
    int idx[54];
    GridIndices() {
        int n = 0;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Corners of the cell: a bottom-left, b bottom-right, c top-left, d top-right. The
                // centre cell (i = 1, j = 1) gets 5, 6, 9, 10, giving triangles 5-6-9 and 9-6-10.
                const int a = j * 4 + i, b = a + 1, c = a + 4, d = a + 5;
                const int q[6] = {a, b, c, c, b, d};
                for (int k : q) idx[n++] = k;
            }
    }
};
// Shared by all instances, because the index pattern does not depend on size or insets.
const GridIndices kGrid;
} // namespace

Scale9Sprite::Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create() {
    return build([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // A cached frame wins over a picture file of the same name; otherwise the whole texture is
    // wrapped in a new frame.
    if (!frame) {
        Texture* tex = TextureCache::getInstance()->addImage(name);
        if (!tex) return nullptr;
        frame = SpriteFrame::create(tex, Rect(Vec2::ZERO, tex->getContentSize()));
    }
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return build([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        FileUtils::getInstance()->reportMissing(name);
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !init()) return false;
    frame_ = frame;
    insets_ = capInsets;
    // The base setter is called directly so that the grid is computed once, below, after frame,
    // insets and size are all in place.
    Node::setContentSize(frame->getOriginalSize());
    updateGrid();
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    const bool hadFrame = bool(frame_);
    frame_ = frame;
    // Only the first picture sets the node's size, replacing whatever size it had; later swaps
    // stretch the new picture to the current size.
    if (!hadFrame) Node::setContentSize(frame->getOriginalSize());
    updateGrid();
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    insets_ = capInsets;
    updateGrid();
}

Size Scale9Sprite::getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size(); }

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateGrid();
}

void Scale9Sprite::updateGrid() {
    // Insets or a size set before there is a frame are just stored, and take effect when one
    // arrives.
    if (!frame_) return;
    const TextureRegion region = frame_->getRegion();
    // The grid cuts the stored (possibly trimmed) picture; insets are given in the untrimmed one.
    const float sw = frame_->getRect().size.width, sh = frame_->getRect().size.height;
    const Vec2 trim = frame_->getTrimOrigin();
    const float trimLeft = trim.x;
    // The trim origin is measured from the bottom while insets run down from the top. With an
    // original height of 100, a stored height of 60 and trim.y of 10, 30 rows are missing at the
    // top, so an inset starting at 40 cuts the stored picture at row 10.
    const float trimTop = frame_->getOriginalSize().height - (trim.y + sh);
    Rect in = insets_;
    if (in.size.width <= 0 || in.size.height <= 0) {
        const Size os = frame_->getOriginalSize();
        in = Rect(os.width / 3, os.height / 3, os.width / 3, os.height / 3);
    }
    // Clamping keeps the cuts ordered, 0 ≤ ix0 ≤ ix1 ≤ sw, even for insets outside the stored
    // picture; ix0 as the lower bound also keeps clamp's own limits in order.
    const float ix0 = std::clamp(in.getMinX() - trimLeft, 0.f, sw);
    const float ix1 = std::clamp(in.getMaxX() - trimLeft, ix0, sw);
    const float iy0 = std::clamp(in.getMinY() - trimTop, 0.f, sh);
    const float iy1 = std::clamp(in.getMaxY() - trimTop, iy0, sh);
    float left = ix0, right = sw - ix1, top = iy0, bottom = sh - iy1;

    const Size cs = getContentSize();
    // When the node is smaller than its corners, the corners shrink in proportion.
    if (left + right > cs.width && left + right > 0) {
        // With left and right at 30 each and a width of 40, f is 2/3 and both become 20, leaving a
        // middle column of zero width. The texture cuts stay put, so the corner pictures are
        // squeezed, not cropped.
        const float f = cs.width / (left + right);
        left *= f;
        right *= f;
    }
    if (top + bottom > cs.height && top + bottom > 0) {
        const float f = cs.height / (top + bottom);
        top *= f;
        bottom *= f;
    }
    const float xs[4] = {0, left, cs.width - right, cs.width};
    const float ys[4] = {0, bottom, cs.height - top, cs.height};
    // Picture columns and rows (y down); row 0 of the grid is the picture's bottom.
    const float us[4] = {0, ix0, ix1, sw};
    const float vs[4] = {sh, iy1, iy0, 0};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            points_[j * 4 + i] = Vec2(xs[i], ys[j]);
            uvs_[j * 4 + i] = region.uv(us[i], vs[j]);
        }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& t, const Color4B& color) {
    // A fully transparent sprite is skipped unless blending is off, when alpha alone does not make
    // the draw pointless.
    if (!frame_ || (color.a == 0 && blend_ != BlendMode::None)) return;
    Vertex v[16];
    for (int i = 0; i < 16; ++i) {
        v[i].pos = t.apply(points_[i]);
        v[i].color = color;
        v[i].u = uvs_[i].x;
        v[i].v = uvs_[i].y;
    }
    renderer.drawTriangles(frame_->getTexture(), v, 16, kGrid.idx, 54, blend_);
}

} // namespace platform
