#pragma once

#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Renderer.h"

namespace platform {

// A node that keeps flat-coloured shapes (polygons, rectangles, lines, dots, circles) in its own
// space and draws them all in one call. Also used as a clipping node's stencil.
class DrawNode : public Node {
public:
    // An empty drawing node.
    static DrawNode* create();
    // Second-phase constructor.
    bool init() override;

    // A convex polygon filled with fill and outlined by a border of the given half-width.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // A filled convex polygon without border.
    void drawSolidPoly(const Vec2* verts, int count, const Color4F& color);
    // A polygon outline of the line width; closed joins the last point to the first.
    void drawPoly(const Vec2* verts, int count, bool closed, const Color4F& color);
    // A filled axis-aligned rectangle between two opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
    // The outline of an axis-aligned rectangle between two opposite corners.
    void drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
    // A line of the line width.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A thick line with round ends; radius is half its thickness.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A filled disc.
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A square point of the given size.
    void drawPoint(const Vec2& pos, float pointSize, const Color4F& color);
    // A circle outline of the line width; angle (radians) turns the first segment.
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                    const Color4F& color);
    // A filled circle made of segments; angle (radians) turns the first segment.
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments, const Color4F& color);
    // A filled triangle.
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // Forgets everything drawn.
    void clear();

    // Thickness of lines, outlines and circles, in points (1 by default).
    void setLineWidth(float w) { lineWidth_ = w; }
    // The current line width.
    float getLineWidth() const { return lineWidth_; }
    // How the shapes mix with what lies under them.
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    // The blend mode in use.
    BlendMode getBlendMode() const { return blend_; }
    // Bounding box of everything drawn, in the node's space (empty when nothing is drawn).
    Rect getDrawnBounds() const;
    // Number of triangles held.
    std::size_t getTriangleCount() const { return indices_.size() / 3; }

    // Draws every shape, tinted by the displayed colour, in one call.
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;

    // Prefer create(): it hands the object to the autorelease pool.
    DrawNode();

private:
    // Appends a vertex in node space, growing the drawn bounds.
    int addVertex(const Vec2& p, const Color4B& c);
    // Appends one triangle of vertex indices.
    void addTriangle(int a, int b, int c);
    // Appends a quad given by its corners in order around it.
    void addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4B& col);
    // A thick line between two points; half is half its thickness.
    void addThickLine(const Vec2& from, const Vec2& to, float half, const Color4B& col);
    // A filled fan around a centre between two angles (radians).
    void addFan(const Vec2& center, float radius, float a0, float a1, int segments, const Color4B& col);

    std::vector<Vertex> verts_;   // node space
    std::vector<int> indices_;
    std::vector<Vertex> scratch_; // world-space copy reused every frame
    float lineWidth_ = 1;
    BlendMode blend_ = BlendMode::Alpha;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

} // namespace platform
