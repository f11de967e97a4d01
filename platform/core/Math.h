#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

// A point or vector in points (origin bottom left, y up).
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    // Euclidean length.
    float length() const { return std::sqrt(x * x + y * y); }
    // Squared length.
    constexpr float lengthSquared() const { return x * x + y * y; }
    // Distance to another point.
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Dot product.
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Z component of the cross product.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Unit vector in the same direction (zero stays zero).
    Vec2 getNormalized() const {
        float l = length();
        return l > 0 ? Vec2{x / l, y / l} : Vec2{};
    }
    // Angle of the vector in radians, counter-clockwise from +x.
    float getAngle() const { return std::atan2(y, x); }
    // Linear interpolation towards o.
    constexpr Vec2 lerp(const Vec2& o, float t) const { return {x + (o.x - x) * t, y + (o.y - y) * t}; }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

// A width and height in points.
struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// An axis-aligned rectangle: origin at its bottom-left corner.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    // True when p lies inside or on the edge.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True when the two rectangles overlap.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Overlap of the two rectangles (empty size when they do not overlap).
    Rect intersection(const Rect& r) const {
        float x0 = std::max(getMinX(), r.getMinX()), y0 = std::max(getMinY(), r.getMinY());
        float x1 = std::min(getMaxX(), r.getMaxX()), y1 = std::min(getMaxY(), r.getMaxY());
        return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    // Smallest rectangle holding both.
    Rect unionWith(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// An opaque colour with 8-bit channels.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY, MAGENTA;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};

// A colour with alpha and 8-bit channels.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A colour with alpha and float channels in 0..1.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4F(const Color3B& c, float a_ = 1.f) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    constexpr Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    // Rounds to 8-bit channels, clamping to 0..1 first.
    Color4B toColor4B() const {
        auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        return {q(r), q(g), q(b), q(a)};
    }
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4F WHITE, BLACK, RED, GREEN, BLUE;
};
inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};
inline constexpr Color4F Color4F::RED{1, 0, 0, 1};
inline constexpr Color4F Color4F::GREEN{0, 1, 0, 1};
inline constexpr Color4F Color4F::BLUE{0, 0, 1, 1};

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Applies the transform to a point.
    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies only the linear part (for directions).
    constexpr Vec2 applyVector(const Vec2& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // Returns this ∘ inner: first inner, then this.
    constexpr AffineTransform operator*(const AffineTransform& m) const {
        return {a * m.a + c * m.b,       b * m.a + d * m.b,       a * m.c + c * m.d,
                b * m.c + d * m.d,       a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    // Inverse transform (identity when singular).
    AffineTransform inverse() const {
        float det = a * d - b * c;
        if (det == 0) return {};
        float id = 1.f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // Axis-aligned bounds of a transformed rectangle.
    Rect applyRect(const Rect& r) const {
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

// Degrees to radians.
constexpr float degToRad(float deg) { return deg * 0.017453292519943295f; }
// Radians to degrees.
constexpr float radToDeg(float rad) { return rad * 57.29577951308232f; }

} // namespace platform
