/*
 * Builds artwork on Cairo contexts, from bare outlines up to finished balls, buttons and
 * lettering. The path helpers add to the current path and leave painting to the caller, for
 * instance through fillV, which consumes that path. Larger pieces stack fills from back to front,
 * so their order decides what stays visible: shadow, dark rim, coloured face, gloss. softShadow
 * draws its shape on a separate surface, sends it through blur and paints the result back. The
 * registry map is the one piece of state kept between calls.
 */
#include "draw.h"

#include <algorithm>
#include <vector>

namespace art {

// The map is built on the first call, so painters can register without regard to the order in
// which source files are initialised. It has no lock: entries must be in before several threads
// read it.
std::map<std::string, Art>& registry() {
    static std::map<std::string, Art> r;
    return r;
}

Rgba bubbleColour(int k) {
    switch (k) {
    case 1: return hex(0x2f8cff);
    case 2: return hex(0x3cc85a);
    case 3: return hex(0xa453e6);
    default: return hex(0xf03c48);
    }
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Half the shorter side is the limit, so that opposite corners cannot overlap: 100 by 40 with
    // r = 30 gives min(30, 50, 20) = 20, a pill.
    r = std::min({r, w / 2, h / 2});
    // cairo_arc draws a line from an existing current point to its start, so the first corner
    // needs a fresh sub-path. The later corners rely on that same line for the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int n, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        // Outer and inner points alternate in steps of pi / n, clockwise because y points down.
        // For n = 5 and rot = 0 they lie 36 degrees apart, the first outer one at -90 and the next
        // inner one at -54.
        double a = -M_PI / 2 + rot + i * M_PI / n;
        double r = (i % 2 == 0) ? ro : ri;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double w) {
    double s = w / 2;
    cairo_new_sub_path(cr);
    // Runs from the bottom tip up the left side to the notch, then mirrors that down the right.
    // With w = 100, s is 50: the tip lies 42.5 below cy and the notch 25 above it.
    cairo_move_to(cr, cx, cy + 0.85 * s);
    cairo_curve_to(cr, cx - 0.2 * s, cy + 0.55 * s, cx - 1.0 * s, cy + 0.15 * s, cx - 1.0 * s, cy - 0.3 * s);
    cairo_curve_to(cr, cx - 1.0 * s, cy - 0.8 * s, cx - 0.35 * s, cy - 1.0 * s, cx, cy - 0.5 * s);
    cairo_curve_to(cr, cx + 0.35 * s, cy - 1.0 * s, cx + 1.0 * s, cy - 0.8 * s, cx + 1.0 * s, cy - 0.3 * s);
    cairo_curve_to(cr, cx + 1.0 * s, cy + 0.15 * s, cx + 0.2 * s, cy + 0.55 * s, cx, cy + 0.85 * s);
    cairo_close_path(cr);
}

void fillV(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    stop(p, 0, top);
    stop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Repeated box averages come close to a Gaussian and spread a pixel by up to 3 * radius each way.
// The surface must have four bytes per pixel.
void blur(cairo_surface_t* s, int radius) {
    if (radius < 1) return;
    // Pending drawing must reach the pixels before they are touched directly; mark_dirty at the
    // end tells Cairo that they changed.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    std::vector<int> line(std::max(w, h) * 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) { // horizontal
            uint32_t* row = reinterpret_cast<uint32_t*>(d + y * stride);
            for (int c = 0; c < 4; ++c) {
                long acc = 0;
                // Sums the window around x = 0, repeating the edge pixel outside the row. Each
                // step then costs one addition and one subtraction, whatever the radius. The row
                // 0, 90, 0 with radius 1 starts at acc = 0 + 0 + 90 and gives 30, 30, 30.
                for (int x = -radius; x <= radius; ++x) acc += (row[std::clamp(x, 0, w - 1)] >> (8 * c)) & 255;
                for (int x = 0; x < w; ++x) {
                    line[x * 4 + c] = int(acc / (2 * radius + 1));
                    acc += (row[std::min(x + radius + 1, w - 1)] >> (8 * c)) & 255;
                    acc -= (row[std::max(x - radius, 0)] >> (8 * c)) & 255;
                }
            }
            // Results wait in line until all four channels are done, because the window still
            // needs the row's original pixels.
            for (int x = 0; x < w; ++x)
                row[x] = uint32_t(line[x * 4]) | uint32_t(line[x * 4 + 1]) << 8 | uint32_t(line[x * 4 + 2]) << 16 |
                         uint32_t(line[x * 4 + 3]) << 24;
        }
        for (int x = 0; x < w; ++x) { // vertical
            auto px = [&](int y) -> uint32_t& { return reinterpret_cast<uint32_t*>(d + y * stride)[x]; };
            for (int c = 0; c < 4; ++c) {
                long acc = 0;
                for (int y = -radius; y <= radius; ++y) acc += (px(std::clamp(y, 0, h - 1)) >> (8 * c)) & 255;
                for (int y = 0; y < h; ++y) {
                    line[y * 4 + c] = int(acc / (2 * radius + 1));
                    acc += (px(std::min(y + radius + 1, h - 1)) >> (8 * c)) & 255;
                    acc -= (px(std::max(y - radius, 0)) >> (8 * c)) & 255;
                }
            }
            for (int y = 0; y < h; ++y)
                px(y) = uint32_t(line[y * 4]) | uint32_t(line[y * 4 + 1]) << 8 | uint32_t(line[y * 4 + 2]) << 16 |
                        uint32_t(line[y * 4 + 3]) << 24;
        }
    }
    cairo_surface_mark_dirty(s);
}

void softShadow(cairo_t* cr, double w, double h, const std::function<void(cairo_t*)>& shape, Rgba c, double b,
                double dx, double dy) {
    // The surface covers w by h from the caller's origin and cuts off what lies beyond, so both
    // sizes must include the margins around the shape.
    int iw = int(std::ceil(w)), ih = int(std::ceil(h));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    cairo_t* t = cairo_create(s);
    cairo_translate(t, dx, dy);
    shape(t);
    set(t, c);
    cairo_fill(t);
    cairo_destroy(t);
    // Turns the blur size into a whole box radius: 8 gives 4, and 6 gives int(3.5) = 3. A size
    // under 1 gives 0 and leaves the shape sharp.
    blur(s, int(b / 2.0 + 0.5));
    cairo_save(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

void highlight(cairo_t* cr, double cx, double cy, double r, double strength) {
    cairo_save(cr);
    // Maps the unit circle to a tilted ellipse at the upper left. Gradient and arc use unit
    // coordinates, so they belong between these transforms and the restore.
    cairo_translate(cr, cx - 0.33 * r, cy - 0.45 * r);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 0.42 * r, 0.24 * r);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, -0.2, 0, 0, 0, 1);
    stop(p, 0, {1, 1, 1, strength});
    stop(p, 0.6, {1, 1, 1, strength * 0.5});
    stop(p, 1, {1, 1, 1, 0});
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // a small sharp glint
    cairo_arc(cr, cx + 0.45 * r, cy + 0.42 * r, 0.07 * r, 0, 2 * M_PI);
    set(cr, {1, 1, 1, 0.55 * strength});
    cairo_fill(cr);
}

void glossyBall(cairo_t* cr, double cx, double cy, double r, Rgba c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.4 * r, 0.05 * r, cx, cy, r);
    stop(p, 0, shade(c, 0.55));
    stop(p, 0.55, c);
    stop(p, 1, shade(c, -0.45));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    highlight(cr, cx, cy, r);
}

void bubbleBall(cairo_t* cr, double cx, double cy, double r, Rgba c, double fill) {
    // body: clear in the middle, coloured towards the rim
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.2 * r, cy - 0.25 * r, 0.1 * r, cx, cy, r);
    // Opacity grows from fill * 0.6 in the middle (0.168 for the default 0.28) to 0.95 near the
    // rim, then drops to 0 for a soft edge.
    stop(p, 0, alpha(shade(c, 0.6), fill * 0.6));
    stop(p, 0.6, alpha(shade(c, 0.2), fill));
    stop(p, 0.86, alpha(c, 0.75));
    stop(p, 0.97, alpha(shade(c, -0.35), 0.95));
    stop(p, 1, alpha(shade(c, -0.5), 0));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // light from below, reflected in the rim
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r * 0.93, 0.15 * M_PI, 0.85 * M_PI);
    cairo_set_line_width(cr, r * 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, alpha(shade(c, 0.75), 0.55));
    cairo_stroke(cr);
    cairo_restore(cr);
    // crescent highlight and glints
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r * 0.8, 1.05 * M_PI, 1.45 * M_PI);
    cairo_set_line_width(cr, r * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, {1, 1, 1, 0.8});
    cairo_stroke(cr);
    cairo_arc(cr, cx - 0.2 * r, cy - 0.72 * r, 0.07 * r, 0, 2 * M_PI);
    set(cr, {1, 1, 1, 0.9});
    cairo_fill(cr);
    cairo_restore(cr);
}

namespace {
void selectFont(cairo_t* cr, const char* family, bool bold, bool italic, double size) {
    cairo_select_font_face(cr, family, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}
} // namespace

void textRim(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double cx, double cy,
             Rgba inner, double innerWidth, Rgba outer, double outerWidth) {
    cairo_save(cr);
    selectFont(cr, family, bold, false, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Subtracting the bearings centres the ink itself. fancyText does the same, so upright text of
    // equal font and size lies exactly over this rim, unless maxWidth shrinks it.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set(cr, outer);
    // A stroke straddles the contour, so it needs twice the width to reach outerWidth outwards.
    // With outerWidth 6 and innerWidth 4 the strokes are 12 and 8 wide, leaving an edge of 2 in
    // the outer colour.
    cairo_set_line_width(cr, 2 * outerWidth);
    cairo_stroke_preserve(cr);
    set(cr, inner);
    cairo_set_line_width(cr, 2 * innerWidth);
    cairo_stroke_preserve(cr);
    // The glyphs are cut out so the number drawn on top keeps its own colours.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void fancyText(cairo_t* cr, const std::string& text, const char* family, bool bold, bool italic, double size,
               double cx, double cy, Rgba top, Rgba bottom, Rgba outline, double ow, double maxWidth) {
    cairo_save(cr);
    selectFont(cr, family, bold, italic, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // A maxWidth of 0 turns shrinking off. After scaling, the text is measured again because the
    // centring needs the new extents; ow keeps its value. Width 290 with ow 10 and a limit of 150
    // halves the size.
    if (maxWidth > 0 && e.width + ow > maxWidth) {
        size *= maxWidth / (e.width + ow);
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &e);
    }
    double x = cx - e.width / 2 - e.x_bearing, y = cy - e.height / 2 - e.y_bearing;
    // shadow
    cairo_move_to(cr, x + size * 0.04, y + size * 0.06);
    cairo_text_path(cr, text.c_str());
    set(cr, {0, 0, 0, 0.35 * outline.a});
    cairo_set_line_width(cr, ow * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (ow > 0) {
        set(cr, outline);
        cairo_set_line_width(cr, ow * 2);
        cairo_stroke_preserve(cr);
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - e.height / 2, 0, cy + e.height / 2);
    stop(p, 0, top);
    stop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // inner gloss over the upper half
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    // The gradient fill consumed the path, so it is rebuilt as a clip that confines the white band
    // to the letters.
    cairo_clip(cr);
    cairo_rectangle(cr, cx - e.width, cy - e.height / 2, e.width * 2, e.height * 0.42);
    set(cr, {1, 1, 1, 0.25});
    cairo_fill(cr);
    cairo_restore(cr);
}

void plainText(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double cx,
               double cy, Rgba c) {
    cairo_save(cr);
    selectFont(cr, family, bold, false, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    set(cr, c);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

void pillButton(cairo_t* cr, double x, double y, double w, double h, Rgba c) {
    double r = h / 2;
    softShadow(cr, x * 2 + w, y * 2 + h + 8, [&](cairo_t* t) { roundRect(t, x, y, w, h, r); },
               {0, 0, 0, 0.35}, 8, 0, 5);
    roundRect(cr, x, y, w, h, r);
    set(cr, shade(c, -0.45));
    cairo_fill(cr);
    double b = h * 0.07;
    roundRect(cr, x + b, y + b, w - 2 * b, h - 2 * b, r - b);
    fillV(cr, y + b, y + h - b, shade(c, 0.35), shade(c, -0.15));
    // gloss band
    roundRect(cr, x + 2.2 * b, y + 1.6 * b, w - 4.4 * b, (h - 2 * b) * 0.42, (r - b) * 0.8);
    // For h = 100, b is 7 and the band is 86 * 0.42 = 36.12 high; roundRect caps its radius of
    // 34.4 at 18.06.
    fillV(cr, y + 1.6 * b, y + 1.6 * b + (h - 2 * b) * 0.42, {1, 1, 1, 0.55}, {1, 1, 1, 0.08});
}

void roundButton(cairo_t* cr, double cx, double cy, double r, Rgba c) {
    softShadow(cr, 2 * cx, 2 * cy + 8, [&](cairo_t* t) { cairo_arc(t, cx, cy, r, 0, 2 * M_PI); }, {0, 0, 0, 0.35},
               6, 0, 4);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    set(cr, shade(c, -0.45));
    cairo_fill(cr);
    double b = r * 0.09;
    cairo_arc(cr, cx, cy, r - b, 0, 2 * M_PI);
    fillV(cr, cy - r, cy + r, shade(c, 0.35), shade(c, -0.2));
    cairo_save(cr);
    // The path survives the restore, so the circle stays squashed while fillV works in unscaled
    // coordinates. The ellipse spans cy - 0.84 r to cy, exactly the gradient's range.
    cairo_translate(cr, cx, cy - 0.42 * r);
    cairo_scale(cr, 0.7 * r, 0.42 * r);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    fillV(cr, cy - 0.84 * r, cy, {1, 1, 1, 0.5}, {1, 1, 1, 0.05});
}

} // namespace art
