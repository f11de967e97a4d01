#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace art {

// A colour with straight (not premultiplied) components in 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Colour from 0xRRGGBB and an alpha.
inline Rgba hex(uint32_t v, double a = 1) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}
// Mixes two colours (t = 0 gives a, 1 gives b).
inline Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The same colour lighter (t > 0, towards white) or darker (t < 0, towards black).
inline Rgba shade(Rgba c, double t) {
    return t >= 0 ? mix(c, {1, 1, 1, c.a}, t) : mix(c, {0, 0, 0, c.a}, -t);
}
// The same colour with another alpha.
inline Rgba alpha(Rgba c, double a) { return {c.r, c.g, c.b, a}; }

inline void set(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
inline void stop(cairo_pattern_t* p, double at, Rgba c) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

// A painter draws one picture into a w x h canvas (origin top-left, y down).
using Painter = std::function<void(cairo_t*, double w, double h)>;

// A picture the pipeline knows how to draw: its pixel size and its painter.
struct Art {
    int w = 0, h = 0;
    Painter paint;
};

// Every picture by asset name (frame name or file path).
std::map<std::string, Art>& registry();

// ---- shapes and effects shared by the painters
// Adds a rounded rectangle to the path.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Adds an n-pointed star (outer radius ro, inner ri, first point straight up, turned by rot).
void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int n, double rot = 0);
// Adds a heart of the given width centred at (cx, cy).
void heartPath(cairo_t* cr, double cx, double cy, double w);
// Fills the current path with a vertical gradient from top to bottom colour (keeps nothing).
void fillV(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom);
// Draws a blurred copy of what `shape` fills, in colour c, offset by (dx, dy): a soft shadow or glow.
void softShadow(cairo_t* cr, double w, double h, const std::function<void(cairo_t*)>& shape, Rgba c,
                double blur, double dx = 0, double dy = 0);
// Blurs an image surface in place (three box passes, radius in pixels).
void blur(cairo_surface_t* s, int radius);
// A glossy shaded sphere of colour c.
void glossyBall(cairo_t* cr, double cx, double cy, double r, Rgba c);
// A translucent soap-bubble ball tinted by c (clear middle, coloured rim, highlights).
void bubbleBall(cairo_t* cr, double cx, double cy, double r, Rgba c, double fill = 0.28);
// A glossy specular highlight (white ellipse) in the upper left of a ball.
void highlight(cairo_t* cr, double cx, double cy, double r, double strength = 0.85);
// Text drawn centred at (cx, cy) with a fill gradient, an outline and a soft shadow.
void fancyText(cairo_t* cr, const std::string& text, const char* family, bool bold, bool italic, double size,
               double cx, double cy, Rgba top, Rgba bottom, Rgba outline, double outlineWidth,
               double maxWidth = 0);
// Only the rim of text centred at (cx, cy): a stroke of colour `inner` reaching innerWidth beyond the
// glyphs, edged by `outer` reaching outerWidth beyond them; the glyphs themselves stay clear.
void textRim(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double cx, double cy,
             Rgba inner, double innerWidth, Rgba outer, double outerWidth);
// Plain text centred at (cx, cy).
void plainText(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double cx,
               double cy, Rgba c);
// A pill button of colour c with gloss and a darker rim, filling the canvas with a margin.
void pillButton(cairo_t* cr, double x, double y, double w, double h, Rgba c);
// A round glossy button of colour c.
void roundButton(cairo_t* cr, double cx, double cy, double r, Rgba c);
// A simple pseudo-random generator so that every run draws the same picture.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    // Next value in [0, 1).
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xffffff) / double(0x1000000);
    }
    // Next value in [a, b).
    double range(double a, double b) { return a + (b - a) * next(); }
};

// The four bubble colours, 1 blue, 2 green, 3 purple, 4 red.
Rgba bubbleColour(int k);

// Registers the painters of each family (defined in the art sources).
void registerBoardArt();
void registerUiArt();
void registerSceneArt();

} // namespace art
