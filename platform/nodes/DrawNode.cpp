/*
 * Turns shapes into coloured triangles that pile up in node space until clear is called. Every
 * shape ends in addVertex and addTriangle, which fill one shared vertex list and index list, and
 * the drawn bounds grow with each vertex. Drawing leaves those lists alone: it writes transformed,
 * tinted copies to a scratch buffer and submits them together, so later shapes follow earlier ones
 * in the index order.
 */
#include "platform/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

DrawNode::DrawNode() = default;

DrawNode* DrawNode::create() { return makeAutoreleased<DrawNode>(); }

bool DrawNode::init() { return Node::init(); }

int DrawNode::addVertex(const Vec2& p, const Color4B& c) {
    // The first vertex sets the bounds outright. Growing them from zero would stretch the box to
    // the origin for a shape that lies far from it.
    if (verts_.empty()) {
        minX_ = maxX_ = p.x;
        minY_ = maxY_ = p.y;
    } else {
        minX_ = std::min(minX_, p.x);
        maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxY_ = std::max(maxY_, p.y);
    }
    Vertex v;
    v.pos = p;
    v.color = c;
    verts_.push_back(v);
    // The index stays valid until clear, as vertices are only ever appended.
    return int(verts_.size()) - 1;
}

void DrawNode::addTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void DrawNode::addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4B& col) {
    // Corners in order around the quad.
    const int ia = addVertex(a, col), ib = addVertex(b, col), ic = addVertex(c, col), id = addVertex(d, col);
    addTriangle(ia, ib, ic);
    addTriangle(ia, ic, id);
}

void DrawNode::addThickLine(const Vec2& from, const Vec2& to, float half, const Color4B& col) {
    const Vec2 dir = (to - from).getNormalized();
    if (dir == Vec2::ZERO) return;
    // The direction turned a quarter turn left and scaled to half the thickness. From (0,0) to
    // (10,0) with half 0.5 it is (0,0.5), so the quad spans y from -0.5 to 0.5.
    const Vec2 n(-dir.y * half, dir.x * half);
    addQuad(from + n, to + n, to - n, from - n, col);
}

void DrawNode::addFan(const Vec2& center, float radius, float a0, float a1, int segments, const Color4B& col) {
    if (segments < 1 || radius <= 0) return;
    const int c = addVertex(center, col);
    int prev = addVertex(center + Vec2(std::cos(a0), std::sin(a0)) * radius, col);
    for (int i = 1; i <= segments; ++i) {
        // Computed from i rather than by adding a step each time, so rounding errors do not build
        // up along the arc. A full circle ends on a second vertex at about the starting point.
        const float a = a0 + (a1 - a0) * float(i) / float(segments);
        const int cur = addVertex(center + Vec2(std::cos(a), std::sin(a)) * radius, col);
        addTriangle(c, prev, cur);
        prev = cur;
    }
}

void DrawNode::drawPolygon(const Vec2* pts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!pts || count < 3) return;
    const Color4B fill = fillColor.toColor4B();
    // A fully transparent fill adds no vertices, so it does not widen the drawn bounds either.
    if (fillColor.a > 0) {
        const int first = addVertex(pts[0], fill);
        for (int i = 1; i < count; ++i) addVertex(pts[i], fill);
        // Fans out from the first point, which covers the shape correctly only if it is convex.
        // Five points give triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < count; ++i) addTriangle(first, first + i, first + i + 1);
    }
    if (borderWidth > 0 && borderColor.a > 0) {
        // The outline is a ring of width 2 × borderWidth centred on the edges, mitred at the corners.
        const Color4B bc = borderColor.toColor4B();
        // Taken after the fill's vertices, so the ring's indices start at its own first vertex and
        // the border is painted over the fill.
        const int base = int(verts_.size());
        for (int i = 0; i < count; ++i) {
            const Vec2 prev = pts[(i + count - 1) % count], cur = pts[i], next = pts[(i + 1) % count];
            const Vec2 d1 = (cur - prev).getNormalized(), d2 = (next - cur).getNormalized();
            const Vec2 n1(d1.y, -d1.x), n2(d2.y, -d2.x);
            // Dividing the summed normals by k puts the corner exactly borderWidth away from both
            // edges. With points (0,0), (10,0), (10,10), the normals at (10,0) are (0,-1) and
            // (1,0), so k is 1 and m is (1,-1); a width of 2 gives ring corners (8,2) and (12,-2).
            // Where the path almost doubles back k nears 0 and the mitre would shoot off, so one
            // edge's normal is used alone.
            const float k = 1 + n1.dot(n2);
            const Vec2 m = k > 1e-3f ? (n1 + n2) / k : n2;
            addVertex(cur - m * borderWidth, bc);
            addVertex(cur + m * borderWidth, bc);
        }
        for (int i = 0; i < count; ++i) {
            // Wraps round so that the last corner joins the first. Listing the points clockwise
            // swaps the inner and outer sides but covers the same ring.
            const int j = (i + 1) % count;
            const int in0 = base + 2 * i, out0 = in0 + 1, in1 = base + 2 * j, out1 = in1 + 1;
            addTriangle(in0, out0, out1);
            addTriangle(in0, out1, in1);
        }
    }
}

void DrawNode::drawSolidPoly(const Vec2* pts, int count, const Color4F& color) {
    drawPolygon(pts, count, color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawPoly(const Vec2* pts, int count, bool closed, const Color4F& color) {
    if (!pts || count < 2) return;
    const Color4B c = color.toColor4B();
    for (int i = 0; i + 1 < count; ++i) addThickLine(pts[i], pts[i + 1], lineWidth_ * 0.5f, c);
    // With two points the closing edge would only retrace the first one.
    if (closed && count > 2) addThickLine(pts[count - 1], pts[0], lineWidth_ * 0.5f, c);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    // The corners may come in either order; the same area is covered.
    const Vec2 pts[4] = {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}};
    drawSolidPoly(pts, 4, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    const Vec2 pts[4] = {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}};
    drawPoly(pts, 4, true, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addThickLine(from, to, lineWidth_ * 0.5f, color.toColor4B());
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0) return;
    const Color4B c = color.toColor4B();
    const Vec2 d = to - from;
    // Without a direction there is no line to thicken, so the two round ends merge into one disc.
    if (d == Vec2::ZERO) {
        drawDot(from, radius, color);
        return;
    }
    addThickLine(from, to, radius, c);
    // Half discs closing both ends.
    const float a = d.getAngle();
    // Each cap sweeps half a turn on the far side of its end. For a segment pointing right, the
    // angle is 0: this cap runs from -90 to 90 degrees and the other from 90 to 270.
    addFan(to, radius, a - kPi / 2, a + kPi / 2, 12, c);
    addFan(from, radius, a + kPi / 2, a + 3 * kPi / 2, 12, c);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    // Larger discs get more segments, within limits: radius 3 gives 6, raised to 12; radius 20
    // gives 40; radius 50 gives 100, cut to 64.
    const int segments = std::clamp(int(radius * 2), 12, 64);
    addFan(pos, radius, 0, 2 * kPi, segments, color.toColor4B());
}

void DrawNode::drawPoint(const Vec2& pos, float pointSize, const Color4F& color) {
    const float h = pointSize * 0.5f;
    drawSolidRect(pos - Vec2(h, h), pos + Vec2(h, h), color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                          const Color4F& color) {
    if (segments < 3 || radius <= 0) return;
    const Color4B c = color.toColor4B();
    Vec2 prev = center + Vec2(std::cos(angle), std::sin(angle)) * radius;
    const Vec2 first = prev;
    for (int i = 1; i <= segments; ++i) {
        const float a = angle + 2 * kPi * float(i) / float(segments);
        const Vec2 cur = center + Vec2(std::cos(a), std::sin(a)) * radius;
        addThickLine(prev, cur, lineWidth_ * 0.5f, c);
        prev = cur;
    }
    // The spoke starts at the point given by angle, which makes the circle's rotation visible.
    if (drawLineToCenter) addThickLine(first, center, lineWidth_ * 0.5f, c);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments, const Color4F& color) {
    if (segments < 3) return;
    addFan(center, radius, angle, angle + 2 * kPi, segments, color.toColor4B());
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    const Vec2 pts[3] = {a, b, c};
    drawSolidPoly(pts, 3, color);
}

void DrawNode::clear() {
    verts_.clear();
    indices_.clear();
    // Line width and blend mode are kept for the next shapes.
    minX_ = minY_ = maxX_ = maxY_ = 0;
}

Rect DrawNode::getDrawnBounds() const {
    if (verts_.empty()) return Rect();
    return Rect(minX_, minY_, maxX_ - minX_, maxY_ - minY_);
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& t, const Color4B& color) {
    // Zero alpha hides blended shapes, but with None the pixels are overwritten whatever the
    // alpha, so those are still submitted.
    if (indices_.empty() || (color.a == 0 && blend_ != BlendMode::None)) return;
    // Keeps the vertex order, so the stored indices fit the copy unchanged.
    scratch_.resize(verts_.size());
    const bool plain = color == Color4B(255, 255, 255, 255);
    for (std::size_t i = 0; i < verts_.size(); ++i) {
        const Vertex& src = verts_[i];
        Vertex& dst = scratch_[i];
        dst.pos = t.apply(src.pos);
        if (plain) {
            dst.color = src.color;
        } else {
            // Multiplies each channel as a fraction of 255, dropping the remainder: 200 tinted by
            // 128 gives 25600 / 255, stored as 100. White would leave the values as they are,
            // hence the plain copy above.
            dst.color = Color4B(uint8_t(src.color.r * color.r / 255), uint8_t(src.color.g * color.g / 255),
                                uint8_t(src.color.b * color.b / 255), uint8_t(src.color.a * color.a / 255));
        }
    }
    renderer.drawTriangles(nullptr, scratch_.data(), int(scratch_.size()), indices_.data(), int(indices_.size()),
                           blend_);
}

} // namespace platform
