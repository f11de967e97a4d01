// Pictures of the board: bubbles and their creatures, special overlays, items, lasers, the board
// frame pieces, streaks, particles, digits, stars, announcements and the dashboard.
#include <string>

#include "draw.h"

namespace art {

namespace {

// Files a painter and its picture size in pixels under the picture's path. Registering the same
// name again replaces the earlier entry. The painter is stored to run later, so a lambda handed in
// here must capture loop variables and colours by value.
void reg(const std::string& name, int w, int h, Painter p) { registry()[name] = {w, h, std::move(p)}; }

// ---- creatures, one clearly different shape per colour
void eyes(cairo_t* cr, double x, double y, double r) {
    // Needs an empty path on entry, because cairo_arc first draws a line from any current point to
    // the start of the arc. The fills below clear the path, so the three circles stay separate.
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
    // The pupil sits a little right and down of the middle, so the creature looks that way. With r
    // = 10 its radius is 5.5 and its centre is 2.2 away, so its far edge reaches 7.7 and stays
    // inside the white.
    cairo_arc(cr, x + 0.2 * r, y + 0.1 * r, r * 0.55, 0, 2 * M_PI);
    set(cr, hex(0x1a1a2e));
    cairo_fill(cr);
    // The glint is placed from the eye's centre, not the pupil's, yet lands within the pupil: for
    // r = 10 it is 2.9 from the pupil's centre with radius 2, inside 5.5.
    cairo_arc(cr, x + 0.05 * r, y - 0.15 * r, r * 0.2, 0, 2 * M_PI);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
}

// Draws the lower part of a circle, since y grows downwards and angles from 0.15 to 0.85 pi lie
// below the centre. The point given is the circle's centre, so the mouth hangs under it: at y = 70
// with r = 8 it runs from about 73.6 at its ends down to 78.
void smile(cairo_t* cr, double x, double y, double r, double lw) {
    cairo_arc(cr, x, y, r, 0.15 * M_PI, 0.85 * M_PI);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, hex(0x1a1a2e, 0.9));
    cairo_stroke(cr);
}

// Fills the current path with a vertical gradient, lighter at y0 and darker at y1, then outlines
// it in a much darker shade. The caller builds the path first and finds it cleared afterwards. y0
// and y1 are in the coordinates in force at this call and should span the shape, as beyond them
// the end colours just continue.
void outlineFill(cairo_t* cr, Rgba c, double y0, double y1, double lw) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    stop(p, 0, shade(c, 0.35));
    stop(p, 1, shade(c, -0.25));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context keeps its own reference to the source pattern, so ours is dropped as soon as it
    // has been used; every create in these painters needs such a destroy.
    cairo_pattern_destroy(p);
    set(cr, shade(c, -0.55));
    cairo_set_line_width(cr, lw);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void fish(cairo_t* cr, double w, double h, Rgba c) {
    // The fish is laid out on a 128 by 128 grid and scaled to the canvas, so fixed widths shrink
    // with it: on a 56-pixel canvas an outline of 3 comes out about 1.3 pixels wide.
    double s = w / 128;
    cairo_save(cr);
    cairo_scale(cr, s, h / 128);
    // tail
    cairo_move_to(cr, 30, 64);
    cairo_curve_to(cr, 18, 50, 12, 40, 10, 34);
    cairo_curve_to(cr, 22, 44, 22, 84, 10, 94);
    cairo_curve_to(cr, 14, 86, 18, 78, 30, 64);
    cairo_close_path(cr);
    // The tail is finished before the body is drawn, so the body, which starts at x = 26, covers
    // the joint at x = 30.
    outlineFill(cr, shade(c, -0.1), 34, 94, 3);
    // body
    cairo_save(cr);
    // An ellipse is a unit circle drawn under a stretched scale. The scale is restored before
    // outlining, because a stroke made under it would be thicker across than down; the path itself
    // survives the restore.
    cairo_translate(cr, 68, 64);
    cairo_scale(cr, 42, 30);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    outlineFill(cr, c, 34, 94, 3);
    // stripes and fin
    cairo_move_to(cr, 58, 36);
    cairo_curve_to(cr, 50, 50, 50, 78, 58, 92);
    cairo_set_line_width(cr, 6);
    set(cr, {1, 1, 1, 0.8});
    cairo_stroke(cr);
    // The fin is added after the body, so its lower edge lies over the body's outline instead of
    // being cut by it.
    cairo_move_to(cr, 62, 36);
    cairo_curve_to(cr, 70, 20, 86, 22, 92, 38);
    cairo_close_path(cr);
    outlineFill(cr, shade(c, 0.2), 22, 40, 2.5);
    eyes(cr, 88, 58, 10);
    smile(cr, 96, 70, 8, 3);
    cairo_restore(cr);
}

void starfish(cairo_t* cr, double w, double h, Rgba c) {
    // The centre is a little below the middle because a star with one arm up reaches less far down
    // than up. On a square canvas the top tip is at 0.10 of the height and the lower tips at about
    // 0.90, which leaves equal margins.
    double cx = w / 2, cy = h * 0.54, r = w * 0.44;
    cairo_save(cr);
    // cairo_save does not put the path aside, so points left by earlier drawing are dropped before
    // the star is begun.
    cairo_new_path(cr);
    // a rounded five-armed star
    for (int i = 0; i < 5; ++i) {
        // Angles for one step of the star: a is the current tip, b the notch 36 degrees on, a2 the
        // next tip 72 degrees on. Starting at minus pi / 2 points the first arm upwards.
        double a = -M_PI / 2 + i * 2 * M_PI / 5, b = a + M_PI / 5, a2 = a + 2 * M_PI / 5;
        double tx = cx + r * std::cos(a), ty = cy + r * std::sin(a);
        double ix = cx + r * 0.45 * std::cos(b), iy = cy + r * 0.45 * std::sin(b);
        double nx = cx + r * std::cos(a2), ny = cy + r * std::sin(a2);
        // Only the first tip is moved to. Every step ends on the next tip, so the outline is one
        // closed loop and fills as a single shape.
        if (i == 0) cairo_move_to(cr, tx, ty);
        // The first control point lies 30 percent of the way to the notch and is pushed sideways
        // by 0.06 r, which swells the arm. The curve after it applies the same push with the
        // opposite sign before the next tip, so both flanks of an arm bulge outwards.
        cairo_curve_to(cr, tx + (ix - tx) * 0.3 + 0.06 * r * std::cos(a + M_PI / 2),
                       ty + (iy - ty) * 0.3 + 0.06 * r * std::sin(a + M_PI / 2), ix, iy, ix, iy);
        cairo_curve_to(cr, ix, iy, nx + (ix - nx) * 0.3 - 0.06 * r * std::cos(a2 + M_PI / 2),
                       ny + (iy - ny) * 0.3 - 0.06 * r * std::sin(a2 + M_PI / 2), nx, ny);
    }
    cairo_close_path(cr);
    outlineFill(cr, c, cy - r, cy + r, w * 0.025);
    // dots along the arms
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        // Both dots lie beyond the notch radius of 0.45 r, so they stay on the arm.
        for (double f : {0.55, 0.78}) {
            cairo_arc(cr, cx + r * f * std::cos(a), cy + r * f * std::sin(a), w * 0.022, 0, 2 * M_PI);
            set(cr, shade(c, 0.6));
            cairo_fill(cr);
        }
    }
    eyes(cr, cx - w * 0.08, cy - h * 0.03, w * 0.065);
    eyes(cr, cx + w * 0.08, cy - h * 0.03, w * 0.065);
    smile(cr, cx, cy + h * 0.04, w * 0.06, w * 0.022);
    cairo_restore(cr);
}

void jellyfish(cairo_t* cr, double w, double h, Rgba c) {
    double cx = w / 2;
    cairo_save(cr);
    // tentacles
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Five tentacles spaced 0.11 of the width around the middle, swaying in alternate directions.
    // They are drawn before the dome, which then hides their upper ends at 0.56 of the height.
    for (int i = 0; i < 5; ++i) {
        double x = cx + (i - 2) * w * 0.11, y = h * 0.56;
        cairo_move_to(cr, x, y);
        double sway = (i % 2 ? 1 : -1) * w * 0.05;
        cairo_curve_to(cr, x + sway, y + h * 0.12, x - sway, y + h * 0.22, x + sway * 0.6, y + h * 0.36);
        cairo_set_line_width(cr, w * 0.05);
        set(cr, shade(c, -0.45));
        // The path is kept for a second, narrower stroke. The dark one is 0.05 w wide and the
        // light one 0.03 w, so a dark edge of 0.01 w shows on either side.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, w * 0.03);
        set(cr, shade(c, 0.35));
        cairo_stroke(cr);
    }
    // dome
    cairo_move_to(cr, cx - w * 0.4, h * 0.56);
    cairo_curve_to(cr, cx - w * 0.42, h * 0.1, cx + w * 0.42, h * 0.1, cx + w * 0.4, h * 0.56);
    // The hem is four scallops of 0.2 w taken from right to left, which together span the dome's
    // 0.8 w. With w = 128 they go from 115.2 through 89.6, 64 and 38.4 to 12.8, exactly where the
    // dome began; another count needs another step.
    for (int i = 0; i < 4; ++i) {
        double x0 = cx + w * 0.4 - i * w * 0.2;
        cairo_curve_to(cr, x0 - w * 0.03, h * 0.62, x0 - w * 0.17, h * 0.62, x0 - w * 0.2, h * 0.56);
    }
    cairo_close_path(cr);
    outlineFill(cr, c, h * 0.15, h * 0.6, w * 0.025);
    // spots
    cairo_arc(cr, cx - w * 0.2, h * 0.3, w * 0.04, 0, 2 * M_PI);
    // This arc is joined to the first by a line. As the path is filled, the line runs out and back
    // and encloses nothing; stroking the same path would show it.
    cairo_arc(cr, cx + w * 0.22, h * 0.28, w * 0.03, 0, 2 * M_PI);
    set(cr, shade(c, 0.55));
    cairo_fill(cr);
    eyes(cr, cx - w * 0.1, h * 0.4, w * 0.07);
    eyes(cr, cx + w * 0.1, h * 0.4, w * 0.07);
    smile(cr, cx, h * 0.45, w * 0.06, w * 0.022);
    cairo_restore(cr);
}

void crab(cairo_t* cr, double w, double h, Rgba c) {
    double cx = w / 2, cy = h * 0.58;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // legs
    for (int side : {-1, 1})
        for (int i = 0; i < 3; ++i) {
            // Legs and arms come before the body, so the body hides where they join it.
            // Multiplying x offsets by side mirrors the left half from the right; lower legs also
            // reach further out.
            cairo_move_to(cr, cx + side * w * 0.2, cy + h * 0.05 + i * h * 0.05);
            cairo_line_to(cr, cx + side * w * (0.38 + i * 0.02), cy + h * (0.14 + i * 0.07));
            cairo_set_line_width(cr, w * 0.04);
            set(cr, shade(c, -0.4));
            cairo_stroke(cr);
        }
    // claws on arms
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * w * 0.22, cy - h * 0.02);
        cairo_line_to(cr, cx + side * w * 0.33, cy - h * 0.2);
        cairo_set_line_width(cr, w * 0.05);
        set(cr, shade(c, -0.35));
        cairo_stroke(cr);
        double px = cx + side * w * 0.34, py = cy - h * 0.28;
        cairo_new_path(cr);
        cairo_arc(cr, px, py, w * 0.11, side > 0 ? 0.35 * M_PI : -1.35 * M_PI, side > 0 ? 2.15 * M_PI : 0.65 * M_PI);
        cairo_line_to(cr, px, py);
        cairo_close_path(cr);
        outlineFill(cr, c, py - w * 0.1, py + w * 0.1, w * 0.022);
    }
    // wide body
    cairo_save(cr);
    // The same stretched circle as the fish's body, with the scale undone before the outline so
    // the line keeps an even width.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, w * 0.3, h * 0.19);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    outlineFill(cr, c, cy - h * 0.19, cy + h * 0.19, w * 0.025);
    // eyes on stalks
    for (int side : {-1, 1}) {
        // The stalks come after the body and start inside it, at 0.12 h above its centre where the
        // body reaches 0.19 h, so they stand in front of it; the eyes then cover their upper ends.
        cairo_move_to(cr, cx + side * w * 0.08, cy - h * 0.12);
        cairo_line_to(cr, cx + side * w * 0.1, cy - h * 0.24);
        cairo_set_line_width(cr, w * 0.03);
        set(cr, shade(c, -0.4));
        cairo_stroke(cr);
        eyes(cr, cx + side * w * 0.1, cy - h * 0.27, w * 0.065);
    }
    smile(cr, cx, cy - h * 0.02, w * 0.08, w * 0.025);
    cairo_restore(cr);
}

void creature(cairo_t* cr, double w, double h, int k) {
    // Colour 2 is darkened slightly while the others are lightened. This shade is used for the
    // shadow as well as the creature.
    Rgba c = shade(bubbleColour(k), k == 2 ? -0.05 : 0.05);
    // The shadow goes down first, so that it lies beneath the creature. It is a plain circle moved
    // 4 units down for all four shapes, not a copy of their outlines.
    softShadow(cr, w, h, [&](cairo_t* t) { cairo_arc(t, w / 2, h / 2 + 4, w * 0.36, 0, 2 * M_PI); },
               alpha(shade(c, -0.6), 0.25), 10);
    // The creature is chosen by colour number: 1 fish, 2 starfish, 3 jellyfish. Any other value,
    // not just 4, draws the crab.
    if (k == 1) fish(cr, w, h, c);
    else if (k == 2) starfish(cr, w, h, c);
    else if (k == 3) jellyfish(cr, w, h, c);
    else crab(cr, w, h, c);
}

// ---- overlays of the special bubbles (drawn over the bubble, so bright with a dark edge)
void glowStroke(cairo_t* cr, double lw, Rgba core) {
    // Strokes the caller's path three times from widest to narrowest, since each pass covers the
    // middle of the one before: a dark edge, the colour, then a white core. With lw = 6.4 the
    // widths are about 12.2, 8.6 and 3.5, so the result reaches 0.95 lw beyond the path on either
    // side. The last stroke clears the path.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, lw * 1.9);
    set(cr, {0.15, 0.1, 0.3, 0.55});
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, lw * 1.35);
    set(cr, alpha(core, 0.9));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, lw * 0.55);
    set(cr, {1, 1, 1, 1});
    cairo_stroke(cr);
}

// Adds a triangle to the path and leaves the painting to the caller. (dx, dy) must be a unit
// vector or the head changes size. The given point is the middle of the base, with the tip s ahead
// and the corners 0.8 s to each side.
void arrowHead(cairo_t* cr, double x, double y, double dx, double dy, double s) {
    double nx = -dy, ny = dx;
    cairo_move_to(cr, x + dx * s, y + dy * s);
    cairo_line_to(cr, x + nx * s * 0.8, y + ny * s * 0.8);
    cairo_line_to(cr, x - nx * s * 0.8, y - ny * s * 0.8);
    cairo_close_path(cr);
}

void stripes(cairo_t* cr, double w, double h) {
    Rgba gold = hex(0xffd84a);
    for (int i = -1; i <= 1; ++i) {
        double x = w / 2 + i * w * 0.2;
        // The middle stripe is longer than its neighbours, and wider below. On a 128 canvas it
        // runs from 17.9 to 110.1 and the outer ones from 30.7 to 97.3; taking bottom as h minus
        // top keeps them centred.
        double top = h * (i == 0 ? 0.14 : 0.24), bottom = h - top;
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, bottom);
        glowStroke(cr, w * (i == 0 ? 0.085 : 0.06), gold);
    }
    for (int d : {-1, 1}) {
        // As y grows downwards, d = -1 is the upper head pointing up. On a square canvas its tip
        // lies at 0.02 of the height, so a larger head would soon leave the picture.
        arrowHead(cr, w / 2, d < 0 ? h * 0.12 : h * 0.88, 0, d, w * 0.1);
        set(cr, {1, 1, 1, 1});
        cairo_fill_preserve(cr);
        set(cr, {0.3, 0.2, 0.1, 0.7});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

void crossOverlay(cairo_t* cr, double w, double h) {
    Rgba gold = hex(0xffc93c);
    cairo_move_to(cr, w * 0.5, h * 0.16);
    cairo_line_to(cr, w * 0.5, h * 0.84);
    cairo_move_to(cr, w * 0.16, h * 0.5);
    cairo_line_to(cr, w * 0.84, h * 0.5);
    // Both bars are in one path, so each pass of the glow covers the two together. Stroked one
    // after the other, the second bar's dark edge would cut across the first bar's bright core.
    glowStroke(cr, w * 0.09, gold);
    for (int i = 0; i < 4; ++i) {
        // Rounding turns the tiny remainders of cos and sin at quarter turns into exact 0, 1 or
        // -1, so the heads stand square to the bars.
        double dx = std::round(std::cos(i * M_PI / 2)), dy = std::round(std::sin(i * M_PI / 2));
        arrowHead(cr, w / 2 + dx * w * 0.38, h / 2 + dy * h * 0.38, dx, dy, w * 0.1);
        set(cr, {1, 1, 1, 1});
        cairo_fill_preserve(cr);
        set(cr, {0.3, 0.2, 0.1, 0.7});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

void spiral(cairo_t* cr, double w, double h) {
    // Four thin curved arms whirling out from a clear middle: the creature and the bubble's colour show
    // between them, and the gold arms with their dark edge read in any colour or in grey.
    Rgba gold = hex(0xffd84a);
    // The four arms are the same curve turned by a quarter each time. Each gets its own path and
    // glow, so no line joins one arm's end to the next one's start.
    for (int k = 0; k < 4; ++k) {
        cairo_new_path(cr);
        for (int i = 0; i <= 60; ++i) {
            // As t goes from 0 to 1 the arm turns 198 degrees while its radius grows from 0.26 w
            // to 0.46 w, about 33 to 59 pixels on a 128 canvas. Sixty straight pieces of some 3
            // degrees each pass for a curve.
            double t = i / 60.0, a = k * M_PI / 2 + t * 1.1 * M_PI, r = w * (0.26 + 0.2 * t);
            double x = w / 2 + r * std::cos(a), y = h / 2 + r * std::sin(a);
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        glowStroke(cr, w * 0.05, gold);
    }
}

void twistedStar(cairo_t* cr, double w, double h) {
    // a star whose arms curl, coloured through all four bubble colours
    double cx = w / 2, cy = h / 2, ro = w * 0.47, ri = w * 0.16;
    // The pale yellow glow beneath uses a plain six-armed star with the same radii. It is not
    // twisted, so it follows the curled arms just roughly.
    softShadow(cr, w, h, [&](cairo_t* t) { starPath(t, cx, cy, ro, ri, 6); }, {1, 1, 0.6, 0.9}, 10);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        // Tips are 60 degrees apart with a notch midway between them. The notch is turned a
        // further 0.35 radians, about 20 degrees, and this makes the arms lean.
        double a = -M_PI / 2 + i * M_PI / 3, b = a + M_PI / 6;
        double tx = cx + ro * std::cos(a), ty = cy + ro * std::sin(a);
        double ix = cx + ri * std::cos(b + 0.35), iy = cy + ri * std::sin(b + 0.35);
        // The loop starts at the notch before the first tip. The last step ends at that same notch
        // one full turn later, so the outline meets itself; the 0.35 here must match the one used
        // for the notches.
        if (i == 0) cairo_move_to(cr, cx + ri * std::cos(a - M_PI / 6 + 0.35), cy + ri * std::sin(a - M_PI / 6 + 0.35));
        // One flank bends back by 0.5 radians and the other forward by 0.25. Unequal bends make
        // the arm curl rather than taper evenly.
        cairo_curve_to(cr, cx + ro * 0.6 * std::cos(a - 0.5), cy + ro * 0.6 * std::sin(a - 0.5), tx, ty, tx, ty);
        cairo_curve_to(cr, tx, ty, cx + ro * 0.45 * std::cos(a + 0.25), cy + ro * 0.45 * std::sin(a + 0.25), ix, iy);
    }
    cairo_close_path(cr);
    // The gradient runs from corner to corner, so the four bubble colours lie in diagonal bands
    // across the whole star instead of one to an arm.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    stop(p, 0, bubbleColour(1));
    stop(p, 0.35, bubbleColour(2));
    stop(p, 0.65, bubbleColour(3));
    stop(p, 1, bubbleColour(4));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, w * 0.03);
    set(cr, {1, 1, 1, 1});
    cairo_stroke(cr);
    // A bright disc a little smaller than the notch radius covers the middle, where the colour
    // bands would otherwise meet.
    cairo_arc(cr, cx, cy, ri * 0.9, 0, 2 * M_PI);
    cairo_pattern_t* q = cairo_pattern_create_radial(cx, cy, 0, cx, cy, ri);
    stop(q, 0, {1, 1, 1, 1});
    stop(q, 1, hex(0xfff08a));
    cairo_set_source(cr, q);
    cairo_fill(cr);
    cairo_pattern_destroy(q);
}

// ---- stars
void goldStar(cairo_t* cr, double w, double h, Rgba c, double margin = 0.06) {
    // ro leaves the given margin on the shorter side. As in the starfish, the centre is lowered
    // because the lower tips reach just 0.81 of the radius down. For 64 pixels ro is about 28.2,
    // so the star spans roughly 5.8 to 56.7 in height.
    double cx = w / 2, cy = h * 0.53, ro = std::min(w, h) * (0.5 - margin), ri = ro * 0.48;
    softShadow(cr, w, h, [&](cairo_t* t) { starPath(t, cx, cy, ro, ri, 5); }, {0, 0, 0, 0.35}, w * 0.06, 0,
               h * 0.03);
    // The rim is stroked before the fill, which then covers its inner half, so about half of the
    // 0.05 w line remains visible outside the star.
    starPath(cr, cx, cy, ro, ri, 5);
    set(cr, shade(c, -0.5));
    cairo_set_line_width(cr, w * 0.05);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - ro * 0.2, cy - ro * 0.3, 0, cx, cy, ro);
    stop(p, 0, shade(c, 0.7));
    stop(p, 0.6, c);
    stop(p, 1, shade(c, -0.25));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // facets
    for (int i = 0; i < 5; ++i) {
        // Each triangle goes from the centre to a tip and the notch after it, so one side of every
        // arm is lightened and the star looks folded. All five are filled in one call, which keeps
        // their faint white even.
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + ro * std::cos(a), cy + ro * std::sin(a));
        cairo_line_to(cr, cx + ri * std::cos(a + M_PI / 5), cy + ri * std::sin(a + M_PI / 5));
        cairo_close_path(cr);
    }
    set(cr, {1, 1, 1, 0.18});
    cairo_fill(cr);
}

void glowDot(cairo_t* cr, double w, double h, Rgba c, double core = 0.2) {
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
    // The glow goes from white through a lightened tint to nothing at the edge. core is the
    // fraction of the radius at which the tint takes over and belongs below the fixed stop at 0.6;
    // a small value gives a pinpoint, a larger one a solid dot.
    stop(p, 0, {1, 1, 1, 1});
    stop(p, core, alpha(shade(c, 0.5), 0.95));
    stop(p, 0.6, alpha(c, 0.45));
    stop(p, 1, alpha(c, 0));
    cairo_set_source(cr, p);
    // Paints the whole surface, not just the circle. Beyond the last stop the gradient stays fully
    // transparent, so the corners stay clear and the dot can be drawn into part of a larger
    // picture; an opaque last stop would flood it.
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void sparkleShape(cairo_t* cr, double w, double h, Rgba c) {
    glowDot(cr, w, h, alpha(c, 0.6), 0.08);
    double cx = w / 2, cy = h / 2;
    // The loop below uses only cairo_line_to, which acts as a move when there is no current point.
    // The path must therefore be empty here, or a stray line would lead into the first tip.
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
        double a = i * M_PI / 2;
        // Tips lie on the axes at 0.48 of the size and waists on the diagonals at 0.08, which
        // gives four thin points. The two axes are scaled separately, so a canvas that is not
        // square stretches the sparkle.
        cairo_line_to(cr, cx + 0.48 * w * std::cos(a), cy + 0.48 * h * std::sin(a));
        cairo_line_to(cr, cx + 0.08 * w * std::cos(a + M_PI / 4), cy + 0.08 * h * std::sin(a + M_PI / 4));
    }
    cairo_close_path(cr);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
}

// ---- digits
void digit(cairo_t* cr, double w, double h, int d, int style) {
    // Makes a one-character string by counting on from the character 0, so d has to be from 0 to
    // 9; a larger value would give punctuation.
    std::string s(1, char('0' + d));
    if (style == 1)
        fancyText(cr, s, "Lato", true, false, h * 0.95, w / 2, h / 2, hex(0xfff59a), hex(0xffa41b), hex(0x6a2c00),
                  h * 0.07);
    else
        fancyText(cr, s, "Lato", true, false, h * 0.95, w / 2, h / 2, {1, 1, 1, 1}, hex(0xcdeeff), hex(0x123f8a),
                  h * 0.07);
}

// ---- announcements
void announcement(cairo_t* cr, double w, double h, const std::string& text, Rgba top, Rgba bottom, Rgba rim) {
    // a burst of light behind the word
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // In this space the canvas is two units wide and high, so a unit circle becomes an ellipse
    // touching its edges. The gradient is set under the same scale and is stretched along with it,
    // fading out exactly at the rim.
    cairo_scale(cr, w / 2, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    stop(p, 0, {1, 1, 0.85, 0.55});
    stop(p, 1, {1, 1, 1, 0});
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    fancyText(cr, text, "Lobster Two", true, true, h * 0.62, w / 2, h / 2, top, bottom, rim, h * 0.05, w * 0.92);
    // The seed depends on the length of the text alone. Marvelous! and Completed! both have ten
    // characters and so both get 73, while Bubbly! with seven gets 52.
    Rng rng(uint32_t(text.size() * 7 + 3));
    for (int i = 0; i < 5; ++i) {
        // The three draws are taken in this order for each sparkle, so swapping them or adding one
        // moves all the sparkles after it. Sizes follow the height, as the pictures are much wider
        // than tall.
        double x = rng.range(0.08, 0.92) * w, y = rng.range(0.1, 0.9) * h, r = rng.range(0.06, 0.12) * h;
        cairo_save(cr);
        // sparkleShape draws from the origin into a box of the given size, so the origin is moved
        // to the box's upper left corner to put the sparkle's middle at (x, y).
        cairo_translate(cr, x - r, y - r);
        sparkleShape(cr, 2 * r, 2 * r, hex(0xfff6b0));
        cairo_restore(cr);
    }
}

// ---- board frame pieces: geometry in cell units (u right, v up, origin at the cell centre)
struct Piece {
    // ax is a fraction of the tile counted from the left and ay one counted from the bottom,
    // matching v, which points up. Changing an anchor moves the drawing inside its picture, so
    // whatever places the piece must use the same values.
    double ax, ay; // anchor placed at the cell centre
    double S;      // pixels per tile
    double px(double u) const { return ax * S + u * S; }
    // Turns v, which grows upwards, into a picture row, which grows downwards. With ay = 0.5 and S
    // = 128, v = 0.5 gives row 0 and v = -0.5 gives row 128.
    double py(double v) const { return (1 - ay) * S - v * S; }
};

Rgba rimLight() { return hex(0xfff1c4); }
Rgba rimDark() { return hex(0xb07a3a); }

// Fills an upright strip of rim, shaded across its width from inner at u0 to outer at u1. Keep u0
// below u1 and v0 below v1: the rectangle starts at v1 because that is the upper edge in the
// picture.
void bandV(cairo_t* cr, const Piece& p, double u0, double u1, double v0, double v1, Rgba inner, Rgba outer) {
    cairo_rectangle(cr, p.px(u0), p.py(v1), p.px(u1) - p.px(u0), p.py(v0) - p.py(v1));
    cairo_pattern_t* g = cairo_pattern_create_linear(p.px(u0), 0, p.px(u1), 0);
    stop(g, 0, inner);
    stop(g, 0.55, mix(inner, outer, 0.4));
    stop(g, 1, outer);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void bandH(cairo_t* cr, const Piece& p, double u0, double u1, double v0, double v1, Rgba inner, Rgba outer) {
    cairo_rectangle(cr, p.px(u0), p.py(v1), p.px(u1) - p.px(u0), p.py(v0) - p.py(v1));
    cairo_pattern_t* g = cairo_pattern_create_linear(0, p.py(v0), 0, p.py(v1));
    stop(g, 0, inner);
    stop(g, 0.55, mix(inner, outer, 0.4));
    stop(g, 1, outer);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A quarter disc of the rim around a frame corner (cu, cv), in the quadrant (su, sv).
void outerCorner(cairo_t* cr, const Piece& p, double cu, double cv, int su, int sv, Rgba a, Rgba b) {
    // The corner's radius in cells equals the thickness of the edge bands, which run from 0.5 to
    // 0.7. If one changes the other must follow, or the corner and the bands no longer line up.
    double t = 0.2;
    double x = p.px(cu), y = p.py(cv), r = t * p.S;
    double a0 = std::atan2(-sv, 0), a1 = std::atan2(0, su);
    cairo_move_to(cr, x, y);
    // Picks the quarter of the circle for the wanted quadrant. sv points up while cairo's angles
    // turn clockwise on screen, so up and right (1, 1) starts at minus pi / 2 and ends at 0, and
    // down and right (1, -1) starts at 0.
    double start = su > 0 ? (sv > 0 ? -M_PI / 2 : 0) : (sv > 0 ? M_PI : M_PI / 2);
    cairo_arc(cr, x, y, r, start, start + M_PI / 2);
    cairo_close_path(cr);
    (void)a0;
    (void)a1;
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    stop(g, 0, a);
    stop(g, 0.55, mix(a, b, 0.4));
    stop(g, 1, b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The square where two rim bands cross at an inner corner, rounded towards the hole.
void innerCorner(cairo_t* cr, const Piece& p, double cu, double cv, int su, int sv, Rgba a, Rgba b) {
    double t = 0.2;
    // The square reaches from the given corner one rim thickness along su and sv. Either may be
    // negative, so the drawing below sorts the coordinates with min and abs before making a
    // rectangle.
    double x0 = p.px(cu), y0 = p.py(cv), x1 = p.px(cu + su * t), y1 = p.py(cv + sv * t);
    cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
    // Under the even-odd rule, the square together with a disc centred on its far corner covers
    // what lies in just one of the two. Filling the square again under that clip leaves the square
    // with a rounded quarter taken out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, x1, y1, t * p.S, 0, 2 * M_PI);
    cairo_clip(cr);
    // Clipping used up the path but not the fill rule, so the normal rule is set again before the
    // square is rebuilt.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
    cairo_pattern_t* g = cairo_pattern_create_radial(x1, y1, t * p.S, x1, y1, 0);
    stop(g, 0, a);
    stop(g, 1, b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The clip would otherwise stay and cut off later drawing. This call removes every clip on the
    // context, including one set by a caller.
    cairo_reset_clip(cr);
}

void laser(cairo_t* cr, double w, double h, Rgba c) {
    // Periodic along x so that copies laid end to end join without a seam. The beam runs under the
    // bubbles, so it is bright and nearly opaque across most of its width: a white-hot core, a wide band
    // of the lightened colour and a saturated glow that only fades in the outer tenth.
    for (int x = 0; x < int(w); ++x) {
        double t = x / w * 2 * M_PI;
        // Over the picture t makes one full turn, and sine factors of 3 and 2 complete whole waves
        // in it, which is what makes the ends match; a factor such as 2.5 would leave a visible
        // step. The result stays between 0.7 and 1.
        double pulse = 0.85 + 0.15 * std::sin(t * 3) * std::sin(t * 2 + 0.5);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        stop(p, 0, alpha(c, 0.15));
        stop(p, 0.1, alpha(shade(c, 0.1), 0.8 * pulse));
        stop(p, 0.28, alpha(shade(c, 0.5), 1));
        stop(p, 0.42, {1, 1, 1, 1});
        stop(p, 0.58, {1, 1, 1, 1});
        stop(p, 0.72, alpha(shade(c, 0.5), 1));
        stop(p, 0.9, alpha(shade(c, 0.1), 0.8 * pulse));
        stop(p, 1, alpha(c, 0.15));
        cairo_rectangle(cr, x, 0, 1, h);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    for (int i = 0; i < 4; ++i) {
        // Half a step of margin at each end keeps the bright spots evenly spaced over the seam: at
        // 256 pixels they sit at 32, 96, 160 and 224, and the next copy's first is again 64
        // further on.
        double x = (i + 0.5) * w / 4;
        cairo_save(cr);
        cairo_translate(cr, x, h / 2);
        cairo_scale(cr, w * 0.05, h * 0.22);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set(cr, alpha(shade(c, 0.75), 0.9));
        cairo_fill(cr);
    }
}

void hand(cairo_t* cr, double w, double h, bool pressed) {
    // a cartoon hand pointing up with its index finger
    double s = w / 128;
    cairo_save(cr);
    // The hand is drawn on a grid of 128 by 160 units, the proportions of its registered pictures.
    cairo_scale(cr, s, h / 160);
    // Top of the index finger: pressing lowers it by 20 units. The height given below makes up for
    // this, so the finger's lower end stays at 110 inside the palm in both poses.
    double fy = pressed ? 30 : 10;
    auto shape = [&](cairo_t* t) {
        roundRect(t, 50, fy, 26, 90 - fy + 20, 13);                  // index finger
        roundRect(t, 36, 70, 72, 70, 24);                            // palm
        roundRect(t, 14, 82, 40, 24, 12);                            // thumb
        for (int i = 0; i < 3; ++i) roundRect(t, 74 + i * 0, 64 + i * 18, 40, 20, 10); // folded fingers
    };
    cairo_save(cr);
    // Takes the grid scale off again, since softShadow is handed the size in pixels and the lambda
    // applies the scale itself. Without this the shadow's shape would be scaled twice.
    cairo_scale(cr, 1 / s, 160 / h);
    softShadow(cr, w, h, [&](cairo_t* t) { cairo_scale(t, s, h / 160); shape(t); }, {0, 0, 0, 0.35}, 8, 3, 5);
    cairo_restore(cr);
    shape(cr);
    set(cr, hex(0x7a4a2a));
    cairo_set_line_width(cr, 7);
    // The parts overlap, so this stroke also draws lines inside the hand. The skin fill that
    // follows covers them and the inner half of the stroke, leaving one outline around the whole
    // hand.
    cairo_stroke_preserve(cr);
    fillV(cr, 10, 140, hex(0xffe2c6), hex(0xf2b38a));
    shape(cr);
    cairo_new_path(cr);
    roundRect(cr, 55, fy + 5, 8, 30, 4);
    set(cr, {1, 1, 1, 0.5});
    cairo_fill(cr);
    // sleeve cuff
    roundRect(cr, 40, 134, 66, 22, 8);
    set(cr, hex(0x2f8cff));
    // The cuff is drawn last of the parts and overlaps the palm, which ends at 140, so it hides
    // the wrist's lower edge.
    cairo_fill_preserve(cr);
    set(cr, hex(0x14427a));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    if (pressed) {
        // A ring marks the press. It is centred over the finger at x = 63 and ends at 28 with its
        // line width, just above the lowered fingertip at 30.
        cairo_arc(cr, 63, 14, 12, 0, 2 * M_PI);
        set(cr, {1, 1, 1, 0.7});
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void panelBox(cairo_t* cr, double x, double y, double w, double h, double r, Rgba fillTop, Rgba fillBottom,
              Rgba rim, double rimW) {
    // The rim is a full box under the panel, not a stroke, so a translucent fill lets some of the
    // rim's colour through.
    roundRect(cr, x, y, w, h, r);
    set(cr, rim);
    cairo_fill(cr);
    // The inner radius is reduced by the rim width, so the two corners share a centre and the rim
    // stays even: 30 with a rim of 7 gives 23. The floor of 2 keeps the radius positive when the
    // rim is thicker than the corner.
    roundRect(cr, x + rimW, y + rimW, w - 2 * rimW, h - 2 * rimW, std::max(2.0, r - rimW));
    fillV(cr, y + rimW, y + h - rimW, fillTop, fillBottom);
}

} // namespace

// Draws bubble k into a square canvas (used by other families too).
void paintBubble(cairo_t* cr, double w, double h, int k) { bubbleBall(cr, w / 2, h / 2, w * 0.47, bubbleColour(k)); }
// Draws the creature of colour k.
void paintCreature(cairo_t* cr, double w, double h, int k) { creature(cr, w, h, k); }
// Draws a gold star filling the canvas.
void paintStar(cairo_t* cr, double w, double h, Rgba c) { goldStar(cr, w, h, c); }
// Draws a pointing hand.
void paintHand(cairo_t* cr, double w, double h, bool pressed) { hand(cr, w, h, pressed); }
// Draws a sparkle of colour c.
void paintSparkle(cairo_t* cr, double w, double h, Rgba c) { sparkleShape(cr, w, h, c); }
// Draws the overlay of a special type (2 stripes, 4 cross, 5 spiral, 6 twisted star).
void paintOverlay(cairo_t* cr, double w, double h, int type) {
    // Types 2 and 3 share one picture, drawn with upright stripes; nothing is turned here. Any
    // type not named in this chain gets the twisted star.
    if (type == 2 || type == 3) stripes(cr, w, h);
    else if (type == 4) crossOverlay(cr, w, h);
    else if (type == 5) spiral(cr, w, h);
    else twistedStar(cr, w, h);
}

// Fills the registry with the painters of all board pictures; nothing is drawn here. The names are
// the keys under which the pictures are filed, and the sizes are those the painters are meant to
// be run at. Most measures are fractions of the canvas, but some are plain pixels, so check a
// painter before changing its size.
void registerBoardArt() {
    // Colour numbers start at 1, and the file names carry the same number that the painters use to
    // pick a colour and a creature.
    for (int k = 1; k <= 4; ++k) {
        std::string n = std::to_string(k);
        reg("b" + n + ".png", 128, 128, [k](cairo_t* cr, double w, double h) { paintBubble(cr, w, h, k); });
        reg("c" + n + ".png", 128, 128, [k](cairo_t* cr, double w, double h) { creature(cr, w, h, k); });
        // The menu's bubble blocks set their bubbles 0.6 of the picture apart, so each bubble fills
        // a little under 0.6 of its picture and neighbours just touch.
        reg("mainmenu/bubbles/b" + n + ".png", 96, 96, [k](cairo_t* cr, double w, double h) {
            cairo_save(cr);
            // A margin of 0.225 on each side and a scale of 0.55 add up to 1, so the bubble stays
            // centred. Its diameter becomes 0.94 times 0.55, about 0.52 of the picture or 50 of 96
            // pixels.
            cairo_translate(cr, 0.225 * w, 0.225 * h);
            cairo_scale(cr, 0.55, 0.55);
            // The creature goes first and the ball is drawn over it, so it appears to be inside
            // the bubble.
            creature(cr, w, h, k);
            bubbleBall(cr, w / 2, h / 2, w * 0.47, bubbleColour(k), 0.35);
            cairo_restore(cr);
        });
        Rgba c = bubbleColour(k);
        reg("Motion Streak/motion_head_b" + n + ".png", 64, 64,
            [c](cairo_t* cr, double w, double h) { glowDot(cr, w, h, c, 0.25); });
        reg("Motion Streak/motion_tail_b" + n + ".png", 64, 64, [c](cairo_t* cr, double w, double h) {
            // The streak varies across its height only. All columns are alike, so it can be
            // stretched lengthwise without changing its look.
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
            stop(p, 0, alpha(c, 0));
            stop(p, 0.3, alpha(c, 0.6));
            stop(p, 0.5, {1, 1, 1, 0.95});
            stop(p, 0.7, alpha(c, 0.6));
            stop(p, 1, alpha(c, 0));
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            (void)w;
        });
    }
    reg("WhiteOutline.png", 128, 128, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2, w * 0.45, 0, 2 * M_PI);
        cairo_set_line_width(cr, w * 0.07);
        set(cr, {1, 1, 1, 1});
        cairo_stroke(cr);
        // The first stroke used up the path, so the circle is made again. This wider, faint stroke
        // leaves a soft fringe on both sides of the solid ring.
        cairo_arc(cr, w / 2, h / 2, w * 0.45, 0, 2 * M_PI);
        cairo_set_line_width(cr, w * 0.12);
        set(cr, {1, 1, 1, 0.3});
        cairo_stroke(cr);
    });
    // A halo around the bubble's rim with short rays outside it; the middle stays clear so the
    // tinted shine never hides the creature.
    reg("Shine.png", 128, 128, [](cairo_t* cr, double w, double h) {
        // The halo is strongest at 0.8 of the radius and falls to nothing at the edge of the
        // canvas, so it is not cut off there.
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
        stop(p, 0, {1, 1, 1, 0});
        stop(p, 0.6, {1, 1, 1, 0.04});
        stop(p, 0.8, {1, 1, 1, 0.75});
        stop(p, 0.88, {1, 1, 1, 0.55});
        stop(p, 1, {1, 1, 1, 0});
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_translate(cr, w / 2, h / 2);
            // Turning about the centre by an extra half step of 22.5 degrees puts the eight rays
            // between the axes, so none points straight up or sideways.
            cairo_rotate(cr, i * M_PI / 4 + M_PI / 8);
            cairo_move_to(cr, w * 0.36, -w * 0.035);
            cairo_line_to(cr, w * 0.5, 0);
            cairo_line_to(cr, w * 0.36, w * 0.035);
            cairo_close_path(cr);
            set(cr, {1, 1, 1, 0.5});
            cairo_fill(cr);
            cairo_restore(cr);
        }
    });
    auto radial = [](cairo_t* cr, double w, double h) {
        // Moves the origin to the centre and leaves it there: the spokes and the glow after them
        // are all measured from this point.
        cairo_translate(cr, w / 2, h / 2);
        for (int i = 0; i < 16; ++i) {
            cairo_save(cr);
            // Sixteen spokes stand 22.5 degrees apart. Each opens to about 13.7 degrees, so gaps
            // of nearly 9 degrees remain between them.
            cairo_rotate(cr, i * M_PI / 8);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, w * 0.5, -w * 0.06);
            cairo_line_to(cr, w * 0.5, w * 0.06);
            cairo_close_path(cr);
            // The gradient is made after the turn, so it follows the spoke outwards. It is
            // therefore needed anew for each spoke.
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w * 0.5, 0);
            stop(p, 0, {1, 1, 0.9, 0.9});
            stop(p, 1, {1, 1, 0.9, 0});
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
        }
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, w * 0.5);
        stop(g, 0, {1, 1, 1, 0.9});
        stop(g, 0.5, {1, 1, 0.8, 0.25});
        stop(g, 1, {1, 1, 0.8, 0});
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    };
    // One painter serves two sizes because all its measures are fractions of the canvas; a length
    // in plain pixels would make the two pictures differ.
    reg("radiallight.png", 128, 128, radial);
    reg("window/radiallight.png", 512, 512, radial);
    reg("sparkle.png", 64, 64, [](cairo_t* cr, double w, double h) { sparkleShape(cr, w, h, hex(0xfff3a0)); });
    reg("Stripes.png", 128, 128, stripes);
    reg("cross.png", 128, 128, crossOverlay);
    reg("Spiral.png", 128, 128, spiral);
    reg("TwistedStar.png", 128, 128, twistedStar);
    reg("Pearl.png", 128, 128, [](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h * 0.52, r = w * 0.4;
        softShadow(cr, w, h, [&](cairo_t* t) { cairo_arc(t, cx, cy + 5, r, 0, 2 * M_PI); }, {0, 0, 0.2, 0.4}, 10);
        // The gradient's bright start lies up and to the left of the centre while its outer circle
        // is the pearl itself, which makes the flat disc look like a ball lit from there.
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r);
        stop(p, 0, {1, 1, 1, 1});
        stop(p, 0.45, hex(0xf6eef8));
        stop(p, 0.8, hex(0xe0cfe8));
        stop(p, 1, hex(0xb49cc4));
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // iridescent sheen
        cairo_pattern_t* q = cairo_pattern_create_linear(cx - r, cy + r, cx + r, cy - r);
        // The sheen is clear halfway, so it tints only the lower left in pink and the upper right
        // in green, with the pearl's own colour in between.
        stop(q, 0, hex(0xff9ad5, 0.35));
        stop(q, 0.5, hex(0x9ee7ff, 0.0));
        stop(q, 1, hex(0xa8ffcf, 0.3));
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source(cr, q);
        cairo_fill(cr);
        cairo_pattern_destroy(q);
        highlight(cr, cx, cy, r, 0.95);
    });
    reg("goopy.png", 128, 128, [](cairo_t* cr, double w, double h) {
        // a round time bomb with a burning fuse; the counter is drawn over its body
        double cx = w * 0.44, cy = h * 0.56, r = w * 0.36;
        // The body is set left and low to leave room for the fuse: on 128 pixels the ball is
        // centred at about (56, 72) with radius 46, and the fuse ends near (114, 9.5).
        softShadow(cr, w, h, [&](cairo_t* t) { cairo_arc(t, cx, cy + 4, r, 0, 2 * M_PI); }, {0, 0, 0, 0.45}, 10);
        cairo_save(cr);
        // The neck and fuse are drawn before the ball, which then covers the neck's lower end. The
        // turn of 0.75 radians, about 43 degrees, tilts the neck along the line from the ball's
        // centre.
        cairo_translate(cr, cx + r * 0.55, cy - r * 0.75);
        cairo_rotate(cr, 0.75);
        roundRect(cr, -r * 0.22, -r * 0.2, r * 0.44, r * 0.4, 4);
        set(cr, hex(0x8a8f9a));
        cairo_fill_preserve(cr);
        set(cr, hex(0x3a3d44));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_restore(cr);
        cairo_move_to(cr, cx + r * 0.72, cy - r * 0.92);
        cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.3, cx + r * 1.2, cy - r * 1.1, cx + r * 1.25, cy - r * 1.35);
        cairo_set_line_width(cr, w * 0.035);
        set(cr, hex(0x8a5a2a));
        cairo_stroke(cr);
        cairo_save(cr);
        // The spark's box is 0.18 w wide, so going back by half of that centres it on the end of
        // the fuse. The factors 1.25 and 1.35 must match the curve's last point.
        cairo_translate(cr, cx + r * 1.25 - w * 0.09, cy - r * 1.35 - w * 0.09);
        sparkleShape(cr, w * 0.18, w * 0.18, hex(0xffa020));
        cairo_restore(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r);
        stop(p, 0, hex(0x9a7ad8));
        stop(p, 0.5, hex(0x4a2f82));
        stop(p, 1, hex(0x1b1034));
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // a light dial for the counter
        cairo_arc(cr, cx, cy, r * 0.58, 0, 2 * M_PI);
        set(cr, hex(0xfff4d8, 0.9));
        cairo_fill_preserve(cr);
        set(cr, hex(0xc83232));
        cairo_set_line_width(cr, w * 0.025);
        cairo_stroke(cr);
        highlight(cr, cx, cy, r, 0.6);
    });
    const std::pair<const char*, int> lasers[] = {
        {"laser_r.png", 4}, {"laser_b.png", 1}, {"laser_p.png", 3}, {"laser_g.png", 2}};
    for (auto [n, k] : lasers) {
        Rgba c = bubbleColour(k);
        // The colour is looked up once here and kept in the lambda by value, since c is gone after
        // each turn of the loop.
        reg(n, 256, 64, [c](cairo_t* cr, double w, double h) { laser(cr, w, h, c); });
    }
    // announcements
    reg("Bubbly.png", 420, 150, [](cairo_t* cr, double w, double h) {
        announcement(cr, w, h, "Bubbly!", hex(0xfffb9a), hex(0xffa21e), hex(0x6a1b6e));
    });
    reg("Marvelous.png", 480, 150, [](cairo_t* cr, double w, double h) {
        announcement(cr, w, h, "Marvelous!", hex(0xd4ffcf), hex(0x2fc94a), hex(0x0b4a2a));
    });
    reg("Sensiontional.png", 520, 150, [](cairo_t* cr, double w, double h) {
        announcement(cr, w, h, "Sensational!", hex(0xffd6f4), hex(0xe63fb0), hex(0x4a0b52));
    });
    reg("BubbleBlast.png", 500, 170, [](cairo_t* cr, double w, double h) {
        announcement(cr, w, h, "Bubble Blast!", hex(0xcff4ff), hex(0x2f8cff), hex(0x0b2a6e));
    });
    reg("LevelCompleted.png", 520, 220, [](cairo_t* cr, double w, double h) {
        // The picture is split between two words. The first takes the upper 0.55 of the height;
        // the second starts at 0.42 and takes 0.58, ending exactly at the bottom. With 220 pixels
        // that is 0 to 121 and 92.4 to 220, so the bursts of light overlap and leave no gap.
        announcement(cr, w, h * 0.55, "Level", hex(0xfffb9a), hex(0xffa21e), hex(0x6a1b6e));
        cairo_translate(cr, 0, h * 0.42);
        announcement(cr, w, h * 0.58, "Completed!", hex(0xfffb9a), hex(0xffa21e), hex(0x6a1b6e));
    });
    // digits in two styles
    for (int s = 1; s <= 2; ++s)
        for (int d = 0; d <= 9; ++d)
            // style 1 (scores) is enlarged 2.25 times on the win window's score holder, so it is
            // drawn smaller than style 2 (level numbers on the map)
            reg("num" + std::to_string(d) + "_" + std::to_string(s) + ".png", s == 1 ? 34 : 56, s == 1 ? 46 : 76,
                [d, s](cairo_t* cr, double w, double h) { digit(cr, w, h, d, s); });
    // Rims laid under the score digits where they fly over the board: a light band edged in navy, on
    // a canvas a little larger than the digit's with the digit at its centre.
    for (int d = 0; d <= 9; ++d)
        reg("num" + std::to_string(d) + "_1_rim.png", 44, 56, [d](cairo_t* cr, double w, double h) {
            // This is the canvas height of the style 1 digits, not of this picture. The text size
            // of 0.95 times it must equal the one in digit, or the rim no longer fits around the
            // figure; the canvas adds 5 pixels on every side.
            const double digitH = 46;
            textRim(cr, std::string(1, char('0' + d)), "Lato", true, digitH * 0.95, w / 2, h / 2, hex(0xfdfdf2),
                    digitH * 0.07 + 2.6, hex(0x0b1f45, 0.9), digitH * 0.07 + 4.2);
        });
    // stars: the dashboard's three stars take the star colours yellow, magenta and green
    const Rgba starColours[3] = {hex(0xffd21f), hex(0xff4fd8), hex(0x43e05a)};
    for (int i = 1; i <= 3; ++i) {
        // The list counts from 0 while the file names count from 1. Only this first picture takes
        // its colour from the list; the win and map stars are gold for all three numbers.
        Rgba c = starColours[i - 1];
        reg("star_" + std::to_string(i) + ".png", 64, 64, [c](cairo_t* cr, double w, double h) { goldStar(cr, w, h, c); });
        reg("star_win_" + std::to_string(i) + ".png", 160, 160,
            [](cairo_t* cr, double w, double h) { goldStar(cr, w, h, hex(0xffcc1a)); });
        reg("maps/newmap/star_" + std::to_string(i) + ".png", 256, 256,
            [](cairo_t* cr, double w, double h) { goldStar(cr, w, h, hex(0xffcc1a)); });
        reg("ParticleEffects/particle_star_" + std::to_string(i) + ".png", 64, 64, [i](cairo_t* cr, double w, double h) {
            // The number selects a shape, not a colour: 1 is a star on a faint glow, 2 a sparkle
            // and 3 a plain soft dot.
            if (i == 1) {
                glowDot(cr, w, h, {1, 1, 1, 0.5}, 0.05);
                starPath(cr, w / 2, h / 2, w * 0.46, w * 0.2, 5);
                set(cr, {1, 1, 1, 1});
                cairo_fill(cr);
            } else if (i == 2) {
                sparkleShape(cr, w, h, {1, 1, 1, 1});
            } else {
                glowDot(cr, w, h, {1, 1, 1, 1}, 0.3);
            }
        });
    }
    reg("window/particle_star_1.png", 64, 64, [](cairo_t* cr, double w, double h) {
        // Repeats the drawing of the first star particle above under a second path, so a change to
        // one has to be made in both to keep them alike.
        glowDot(cr, w, h, {1, 1, 1, 0.5}, 0.05);
        starPath(cr, w / 2, h / 2, w * 0.46, w * 0.2, 5);
        set(cr, {1, 1, 1, 1});
        cairo_fill(cr);
    });
    reg("starholder.png", 48, 48, [](cairo_t* cr, double w, double h) {
        // The holder uses the same lowered centre of 0.53 h as goldStar, so its outline lies in
        // line with a star drawn at the same size.
        starPath(cr, w / 2, h * 0.53, w * 0.46, w * 0.22, 5);
        set(cr, {0.05, 0.15, 0.3, 0.55});
        cairo_fill_preserve(cr);
        set(cr, {1, 1, 1, 0.85});
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    });
    reg("cell divider.png", 48, 48, [](cairo_t* cr, double w, double h) {
        // Four arms with an inner radius of a quarter of the outer one give a slim pointed star.
        // It nearly fills the canvas, so the outline is kept to one pixel.
        starPath(cr, w / 2, h / 2, w * 0.48, w * 0.12, 4);
        set(cr, rimLight());
        cairo_fill_preserve(cr);
        set(cr, alpha(rimDark(), 0.8));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
    // particle textures
    reg("ParticleEffects/bubble_remove.png", 64, 64, [](cairo_t* cr, double w, double h) {
        bubbleBall(cr, w / 2, h / 2, w * 0.45, {1, 1, 1, 1}, 0.2);
    });
    reg("ParticleEffects/WB.png", 64, 64, [](cairo_t* cr, double w, double h) { glowDot(cr, w, h, {1, 1, 1, 1}, 0.35); });
    reg("ParticleEffects/SparkleParticle.png", 64, 64,
        [](cairo_t* cr, double w, double h) { sparkleShape(cr, w, h, {1, 1, 1, 1}); });
    reg("Motion Streak/BombTarHead.png", 64, 64, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.38, 0, w / 2, h / 2, w * 0.46);
        stop(p, 0, hex(0x8a6ad0));
        stop(p, 0.5, hex(0x3a2166));
        stop(p, 0.9, hex(0x140a26));
        // The same colour fades to transparent in the last tenth of the radius, which softens the
        // head's edge. Keeping the colour avoids a dark or light fringe in the fade.
        stop(p, 1, hex(0x140a26, 0));
        cairo_arc(cr, w / 2, h / 2, w * 0.46, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        highlight(cr, w / 2, h / 2, w * 0.4, 0.5);
    });
    reg("Motion Streak/BombTarTail.png", 64, 64, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        stop(p, 0, hex(0x2a1646, 0));
        stop(p, 0.3, hex(0x3a2166, 0.8));
        stop(p, 0.5, hex(0x5a3a96, 0.95));
        stop(p, 0.7, hex(0x3a2166, 0.8));
        stop(p, 1, hex(0x2a1646, 0));
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        (void)w;
    });
    // board background pieces: every piece is one tile square in size
    const double S = 128;
    reg("BackgroundBoard/center.png", 128, 128, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        // The outer circle of 0.75 w lies just beyond the corners, which are 0.71 w away, so the
        // shading runs on right into them. Both colours are translucent, so what lies behind the
        // board shows through.
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, w * 0.1, w / 2, h / 2, w * 0.75);
        stop(p, 0, hex(0x1d4f86, 0.62));
        stop(p, 1, hex(0x0e2c5a, 0.72));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // The faint line is set 3 pixels in, so neighbouring tiles show a pair of rounded outlines
        // that marks the grid.
        roundRect(cr, 3, 3, w - 6, h - 6, 14);
        set(cr, {1, 1, 1, 0.07});
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    // Inner and outer colours of the light and the dark rim. The painters below copy them with
    // their capture, as these variables are gone by the time a picture is drawn.
    Rgba lightIn = rimLight(), lightOut = hex(0xe8c98a), darkIn = hex(0xd9a864), darkOut = hex(0x8a5a26);
    reg("BackgroundBoard/edgeb.png", 128, 128, [=](cairo_t* cr, double, double) {
        Piece p{0.3, 0.5, S};
        // The anchor of 0.3 moves the strip to the right end of the tile: u from 0.5 to 0.7
        // becomes 102.4 to 128 pixels, over the full height. A larger anchor would push part of
        // the rim off the picture.
        bandV(cr, p, 0.5, 0.7, -0.5, 0.5, darkIn, darkOut);
    });
    reg("BackgroundBoard/edgew.png", 128, 128, [=](cairo_t* cr, double, double) {
        Piece p{0.5, 0.3, S};
        // Works like the edge above, along the top: v = 0.7 falls on row 0 and v = 0.5 on row
        // 25.6, so the strip fills the upper fifth and is darkest on the outside.
        bandH(cr, p, -0.5, 0.5, 0.5, 0.7, lightIn, lightOut);
    });
    reg("BackgroundBoard/bbo.png", 128, 128, [=](cairo_t* cr, double, double) {
        // The disc's centre falls near (101, 100) and it extends 25.6 pixels right and down,
        // ending just inside the tile. The anchor is given to a hundredth here, so the corner is
        // not flush with the picture's edges as the bands are.
        outerCorner(cr, Piece{0.29, 0.72, S}, 0.5, -0.5, 1, -1, darkIn, darkOut);
    });
    reg("BackgroundBoard/wwo.png", 128, 128, [=](cairo_t* cr, double, double) {
        outerCorner(cr, Piece{0.703, 0.3, S}, -0.5, 0.5, -1, 1, lightIn, lightOut);
    });
    reg("BackgroundBoard/wbo.png", 128, 128, [=](cairo_t* cr, double, double) {
        // Here a light and a dark side meet, so both colours are mixed half and half to soften the
        // change from one rim to the other.
        outerCorner(cr, Piece{0.3, 0.29, S}, 0.5, 0.5, 1, 1, mix(lightIn, darkIn, 0.5), mix(lightOut, darkOut, 0.5));
    });
    reg("BackgroundBoard/wbi.png", 128, 128, [=](cairo_t* cr, double, double) {
        // The square lies from about 92 to 118 across and 8 to 33 down. It starts at the same cell
        // corner (0.5, 0.5) as the outer piece, and only its shape and anchor differ.
        innerCorner(cr, Piece{0.22, 0.24, S}, 0.5, 0.5, 1, 1, mix(lightIn, darkIn, 0.5), mix(lightOut, darkOut, 0.5));
    });
    reg("BackgroundBoard/bbi.png", 128, 128, [=](cairo_t* cr, double, double) {
        innerCorner(cr, Piece{0.225, 0.77, S}, 0.5, -0.5, 1, -1, darkIn, darkOut);
    });
    reg("BackgroundBoard/wwi.png", 128, 128, [=](cairo_t* cr, double, double) {
        innerCorner(cr, Piece{0.74, 0.265, S}, -0.5, 0.5, -1, 1, lightIn, lightOut);
    });
    // tinted regions
    reg("AuxiliarySprites/WhiteRegion.png", 128, 128, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 4, 4, w - 8, h - 8, 18);
        // The region is more see-through in the middle, 0.55, than towards its edges, so what is
        // inside stays visible while the border of the area reads clearly.
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w * 0.7);
        stop(p, 0, {1, 1, 1, 0.55});
        stop(p, 1, {1, 1, 1, 0.95});
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        roundRect(cr, 10, 10, w - 20, h - 20, 12);
        set(cr, {1, 1, 1, 0.9});
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    reg("AuxiliarySprites/WhiteBorder.png", 128, 128, [](cairo_t* cr, double w, double h) {
        // The picture is tinted by the region's colour, so its white parts take that colour and its
        // dark parts stay dark: a coloured band between two dark edges, with a light wash of the
        // colour inside, reads even where the colour is close to the board's own blue.
        roundRect(cr, 3, 3, w - 6, h - 6, 18);
        set(cr, {0.02, 0.02, 0.08, 0.9});
        cairo_fill(cr);
        // The boxes are nested: the dark one starts at 3, the white at 6 and the inside at 16, so
        // 3 pixels of dark edge and a 10-pixel white band remain.
        roundRect(cr, 6, 6, w - 12, h - 12, 16);
        set(cr, {1, 1, 1, 1});
        cairo_fill(cr);
        roundRect(cr, 16, 16, w - 32, h - 32, 9);
        set(cr, {0, 0, 0, 1});
        // This operator replaces what is there instead of blending with it. Under the normal one
        // the opaque white below would stay, and the inside could not become nearly transparent.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_fill(cr);
        roundRect(cr, 16, 16, w - 32, h - 32, 9);
        set(cr, {1, 1, 1, 0.22});
        cairo_fill(cr);
        // Back to normal blending for the thin inner edge, which has to lie over the band and the
        // wash rather than replace them.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        roundRect(cr, 16, 16, w - 32, h - 32, 9);
        set(cr, {0.02, 0.02, 0.08, 0.7});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    reg("AuxiliarySprites/BlackRegion.png", 16, 16, [](cairo_t* cr, double, double) {
        set(cr, {0, 0, 0, 1});
        cairo_paint(cr);
    });
    reg("AuxiliarySprites/circle.png", 64, 64, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2, w * 0.46, 0, 2 * M_PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 0, w / 2, h / 2, w * 0.46);
        stop(p, 0, {1, 1, 1, 1});
        stop(p, 1, {0.85, 0.85, 0.85, 1});
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    // locks: each quarter holds one arm of a metal clasp from the centre to its corner; four quarters
    // make a lock of 100 units, the size of the bubble it is laid over, so it stays inside its cell
    const std::pair<const char*, std::pair<int, int>> locks[] = {
        {"lock/ul.png", {-1, -1}}, {"lock/ur.png", {1, -1}}, {"lock/bl.png", {-1, 1}}, {"lock/br.png", {1, 1}}};
    for (auto [n, d] : locks) {
        // The pair is copied into plain integers because a lambda cannot capture the names of a
        // structured binding before C++20. They hold the direction from the lock's centre to this
        // quarter's corner.
        int sx = d.first, sy = d.second;
        reg(n, 50, 50, [sx, sy](cairo_t* cr, double w, double h) {
            double ox = sx < 0 ? w : 0, oy = sy < 0 ? h : 0; // the lock's centre is this corner
            // two chain links running from the centre towards the corner, ending in a gold bolt
            double dx = sx * w, dy = sy * h;
            for (int i = 0; i < 2; ++i) {
                // The links cover 0.06 to 0.42 and 0.36 to 0.72 of the way, so they overlap by
                // 0.06 and look joined. For the lower right quarter of 50 pixels they run from 3
                // to 21 and from 18 to 36 on both axes.
                double t0 = 0.06 + i * 0.3, t1 = t0 + 0.36;
                double x0 = ox + dx * t0, y0 = oy + dy * t0, x1 = ox + dx * t1, y1 = oy + dy * t1;
                cairo_save(cr);
                // The origin goes to the link's middle before the turn, so the rounded box can be
                // drawn lying flat around 0 and still comes out along the diagonal.
                cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
                cairo_rotate(cr, std::atan2(y1 - y0, x1 - x0));
                double len = std::hypot(x1 - x0, y1 - y0);
                roundRect(cr, -len / 2, -w * 0.1, len, w * 0.2, w * 0.1);
                cairo_set_line_width(cr, w * 0.11);
                set(cr, hex(0x2b2f3a));
                // A dark stroke of 0.11 w under a metal one of 0.065 w leaves a dark line along
                // both edges. The box is not filled, so the link stays open in the middle.
                cairo_stroke_preserve(cr);
                cairo_set_line_width(cr, w * 0.065);
                cairo_pattern_t* p = cairo_pattern_create_linear(0, -w * 0.15, 0, w * 0.15);
                stop(p, 0, hex(0xeef3f8));
                stop(p, 0.5, hex(0xa8b4c4));
                stop(p, 1, hex(0x6a7688));
                cairo_set_source(cr, p);
                cairo_stroke(cr);
                cairo_pattern_destroy(p);
                cairo_restore(cr);
            }
            // The bolt's centre is just past the second link's end at 0.72, so it covers that end.
            // On 50 pixels it reaches 43.5 plus its outline, still inside the quarter.
            double ex = ox + dx * 0.74, ey = oy + dy * 0.74;
            cairo_arc(cr, ex, ey, w * 0.13, 0, 2 * M_PI);
            cairo_pattern_t* g = cairo_pattern_create_radial(ex - 2, ey - 2, 1, ex, ey, w * 0.13);
            stop(g, 0, hex(0xfff2a0));
            stop(g, 1, hex(0xe09a00));
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            set(cr, hex(0x7a4a00));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        });
    }
    // dashboard
    // The dashboard fills the strip above the board exactly: 0.26 of the screen width tall, so no
    // part of it runs off the top of the screen.
    reg("dashboard.png", 540, 141, [](cairo_t* cr, double w, double h) {
        // The shadow is drawn before the panel and its last value is negative, unlike the other
        // shadows here, which shift downwards.
        softShadow(cr, w, h, [&](cairo_t* t) { roundRect(t, 6, 2, w - 12, h - 2, 30); }, {0, 0, 0, 0.4}, 12, 0, -4);
        panelBox(cr, 6, 2, w - 12, h - 4, 30, hex(0x3ec6e8, 0.96), hex(0x1a6fb8, 0.96), hex(0xfff1c4), 7);
        // inner plates for the target (left), score bar (middle) and moves (right)
        panelBox(cr, 22, 12, 118, h - 26, 22, hex(0xe9fbff, 0.9), hex(0xb6e6f7, 0.9), hex(0x0f4c86, 0.5), 3);
        panelBox(cr, 400, 12, 122, h - 26, 22, hex(0xe9fbff, 0.9), hex(0xb6e6f7, 0.9), hex(0x0f4c86, 0.5), 3);
        Rng rng(7);
        // The rings are confined to the score area between the plates, which end at 140 and start
        // at 400. Centres from 160 to 380 with a radius of at most 7 keep clear of both, and the
        // fixed seed belongs to this layout.
        for (int i = 0; i < 16; ++i) {
            double x = rng.range(160, 380), y = rng.range(14, h - 14), r = rng.range(2, 7);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            set(cr, {1, 1, 1, 0.25});
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        // A strip of gloss that fades to nothing over its 20 pixels. It is drawn last and so
        // passes over the upper ends of both plates as well.
        roundRect(cr, 20, 7, w - 40, 20, 10);
        fillV(cr, 7, 27, {1, 1, 1, 0.35}, {1, 1, 1, 0});
    });
    reg("frame_clear.png", 200, 44, [](cairo_t* cr, double w, double h) {
        // Nothing fills the middle, so a bar beneath this frame shows through. The inset of 1.5 is
        // half the line width, which lets the line's outer edge touch the canvas without being
        // cut.
        roundRect(cr, 1.5, 1.5, w - 3, h - 3, h / 2 - 1.5);
        set(cr, hex(0xfff1c4));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Inset and radius change together: 5 pixels further in, the radius is 17 of the original
        // 22, so the ends remain half circles.
        roundRect(cr, 5, 5, w - 10, h - 10, h / 2 - 5);
        set(cr, hex(0x0f4c86, 0.8));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundRect(cr, 12, 7, w - 24, h * 0.28, h * 0.14);
        set(cr, {1, 1, 1, 0.4});
        cairo_fill(cr);
    });
    reg("ScoreBarBG.png", 190, 36, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 0, 0, w, h, h / 2);
        fillV(cr, 0, h, hex(0x0a2a4e, 0.85), hex(0x14487a, 0.85));
    });
    reg("ScoreBar.png", 190, 36, [](cairo_t* cr, double w, double h) {
        // Has the same canvas and rounded shape as the background before it, so the filled bar
        // covers the empty one exactly. Change the two together.
        roundRect(cr, 0, 0, w, h, h / 2);
        fillV(cr, 0, h, hex(0xfff27a), hex(0xff8a1e));
        roundRect(cr, 6, 3, w - 12, h * 0.35, h * 0.18);
        set(cr, {1, 1, 1, 0.5});
        cairo_fill(cr);
    });
    reg("Target.png", 80, 80, [](cairo_t* cr, double w, double h) {
        // A pale target board behind the caption and the score: low-contrast rings with a thin rose
        // rim, so the dark digits and the outlined caption read on every part of it.
        const Rgba ring[4] = {hex(0xffe3e6, 0.85), hex(0xffffff, 0.6), hex(0xffeef0, 0.7), hex(0xffffff, 0.6)};
        // Discs are laid from large to small with radii of 36.8, 28.8, 20.8 and 12.8 on an
        // 80-pixel canvas. They are translucent, so the colours add up towards the middle, and the
        // order matters.
        for (int i = 0; i < 4; ++i) {
            cairo_arc(cr, w / 2, h / 2, w * (0.46 - i * 0.1), 0, 2 * M_PI);
            set(cr, ring[i]);
            cairo_fill(cr);
        }
        cairo_arc(cr, w / 2, h / 2, w * 0.455, 0, 2 * M_PI);
        set(cr, hex(0xf07a84, 0.55));
        cairo_set_line_width(cr, w * 0.02);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h / 2, w * 0.255, 0, 2 * M_PI);
        set(cr, hex(0xf07a84, 0.3));
        cairo_set_line_width(cr, w * 0.012);
        cairo_stroke(cr);
    });
    reg("PearlHolder.png", 80, 80, [](cairo_t* cr, double w, double h) {
        // an open scallop shell holding a pearl
        cairo_move_to(cr, w * 0.08, h * 0.62);
        cairo_curve_to(cr, w * 0.1, h * 0.18, w * 0.9, h * 0.18, w * 0.92, h * 0.62);
        cairo_curve_to(cr, w * 0.7, h * 0.9, w * 0.3, h * 0.9, w * 0.08, h * 0.62);
        cairo_close_path(cr);
        fillV(cr, h * 0.2, h * 0.9, hex(0xffd9e6), hex(0xf28ab2));
        // Five ribs fan out from one point at the base to evenly spaced ends between about 0.23
        // and 0.77 of the width. They are collected in one path and stroked once, so the shared
        // point does not grow darker.
        for (int i = 1; i < 6; ++i) {
            cairo_move_to(cr, w / 2, h * 0.84);
            cairo_line_to(cr, w * (0.1 + i * 0.8 / 6), h * 0.3);
        }
        set(cr, hex(0xc04a7a, 0.6));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The pearl comes last and covers the middle of the ribs, so it appears to lie in the
        // shell.
        cairo_arc(cr, w / 2, h * 0.58, w * 0.17, 0, 2 * M_PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.45, h * 0.52, 0, w / 2, h * 0.58, w * 0.17);
        stop(p, 0, {1, 1, 1, 1});
        stop(p, 1, hex(0xd8c8e8));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    reg("fingerpoint.png", 128, 160, [](cairo_t* cr, double w, double h) { hand(cr, w, h, false); });
    reg("fingerpointDown.png", 128, 160, [](cairo_t* cr, double w, double h) { hand(cr, w, h, true); });
    reg("ChanceWheel/fingerpoint.png", 128, 160, [](cairo_t* cr, double w, double h) { hand(cr, w, h, false); });
    reg("Arrow.png", 128, 96, [](cairo_t* cr, double w, double h) {
        // The outline is a lambda taking a context, because it is needed twice: on the one
        // softShadow supplies and on the picture's own. Capturing by reference works as it is used
        // only while this painter runs.
        auto shape = [&](cairo_t* t) {
            cairo_move_to(t, 8, h * 0.34);
            cairo_line_to(t, w * 0.55, h * 0.34);
            cairo_line_to(t, w * 0.55, h * 0.08);
            cairo_line_to(t, w - 6, h * 0.5);
            cairo_line_to(t, w * 0.55, h * 0.92);
            cairo_line_to(t, w * 0.55, h * 0.66);
            cairo_line_to(t, 8, h * 0.66);
            cairo_close_path(t);
        };
        softShadow(cr, w, h, shape, {0, 0, 0, 0.35}, 6, 2, 3);
        shape(cr);
        set(cr, {1, 1, 1, 1});
        cairo_set_line_width(cr, 7);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The white stroke goes under the fill, which hides its inner half, so a border of 3.5
        // pixels is left around the arrow. The outline keeps at least 6 pixels from the canvas
        // edge to make room for it.
        cairo_stroke_preserve(cr);
        fillV(cr, 0, h, hex(0xffd23c), hex(0xff7a1a));
    });
    reg("TutorialDialogBox.png", 230, 230, [](cairo_t* cr, double w, double h) {
        // a 23-pixel border around a plain 184 x 184 centre
        roundRect(cr, 1, 1, w - 2, h - 2, 22);
        set(cr, hex(0x1a6fb8));
        cairo_fill(cr);
        roundRect(cr, 6, 6, w - 12, h - 12, 18);
        set(cr, hex(0x7fd3f5));
        cairo_fill(cr);
        roundRect(cr, 14, 14, w - 28, h - 28, 10);
        set(cr, hex(0xfffaf0));
        cairo_fill(cr);
        // The square from 23 to 207 is one flat colour, so the middle can be stretched without
        // showing; the coloured bands all lie in the border outside it.
        cairo_rectangle(cr, 23, 23, 184, 184);
        set(cr, hex(0xfffaf0));
        cairo_fill(cr);
    });
    reg("SpecialBubbleTutorial.png", 420, 300, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 4, 4, w - 8, h - 8, 24);
        set(cr, hex(0xe9fbff));
        cairo_fill_preserve(cr);
        set(cr, hex(0x1a6fb8));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // four in a row make a striped bubble; a long row makes the colour killer
        for (int row = 0; row < 2; ++row) {
            // The first row has four bubbles of colour 1 and the second five of colour 4. The
            // conditions on row below must agree, so that the result on the right matches its row.
            int n = row == 0 ? 4 : 5;
            double y = 40 + row * 130, size = 56;
            for (int i = 0; i < n; ++i) {
                cairo_save(cr);
                // The step is the size plus 2. The longer row thus ends at 304, which leaves room
                // for the arrow before the result at 342.
                cairo_translate(cr, 16 + i * (size + 2), y);
                creature(cr, size, size, row == 0 ? 1 : 4);
                paintBubble(cr, size, size, row == 0 ? 1 : 4);
                cairo_restore(cr);
            }
            // The shaft starts 6 past the row's last step, at 254 for four bubbles and 312 for
            // five, and ends at 326 in both rows. A sixth bubble would start it beyond its own
            // end.
            double ax = 16 + n * (size + 2) + 6;
            cairo_move_to(cr, ax, y + size / 2);
            cairo_line_to(cr, 326, y + size / 2);
            set(cr, hex(0xff8a1e));
            cairo_set_line_width(cr, 8);
            cairo_stroke(cr);
            // The head's base at 330 lies past the end of the shaft, whose square end was already
            // painted. The fill uses the orange set for the shaft.
            arrowHead(cr, 330, y + size / 2, 1, 0, 16);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, 342, y - 6);
            creature(cr, 70, 70, row == 0 ? 1 : 4);
            paintBubble(cr, 70, 70, row == 0 ? 1 : 4);
            // Overlay 3 puts stripes on the first result and 6 the twisted star on the second. It
            // is drawn last because overlays belong on top of the bubble.
            paintOverlay(cr, 70, 70, row == 0 ? 3 : 6);
            cairo_restore(cr);
        }
    });
    auto ray = [](cairo_t* cr, double w, double h) {
        // The beam opens from a point at 0.59 of the left edge to the full height of the right
        // edge, fading as it widens. The point is below the middle, so the beam is not symmetric
        // and a mirrored copy looks different.
        cairo_move_to(cr, 0, h * 0.59);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        stop(p, 0, {1, 1, 0.85, 0.95});
        stop(p, 1, {1, 1, 0.85, 0});
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
    reg("ray.png", 320, 90, ray);
    reg("window/ray.png", 320, 90, ray);
}

} // namespace art
