// Pictures of the interface: buttons, windows, the mascot, the chance wheel, the shop, radar and
// social placeholders.
#include <string>

#include "draw.h"

namespace art {

void paintBubble(cairo_t* cr, double w, double h, int k);
void paintCreature(cairo_t* cr, double w, double h, int k);
void paintStar(cairo_t* cr, double w, double h, Rgba c);
void paintHand(cairo_t* cr, double w, double h, bool pressed);
void paintSparkle(cairo_t* cr, double w, double h, Rgba c);
void paintOverlay(cairo_t* cr, double w, double h, int type);

namespace {

// Nothing is painted here. The size and the painter are stored under the name, and a later call
// with the same name replaces the earlier entry. The painter may run long after this call, so
// whatever it captures has to be captured by value.
void reg(const std::string& name, int w, int h, Painter p) { registry()[name] = {w, h, std::move(p)}; }

// These sit at namespace scope so that painters with an empty capture list can name them. Colours
// that are local to registerUiArt, such as cream and sea, have to be captured instead.
const Rgba kGreen = hex(0x3cc85a), kOrange = hex(0xff9a1e), kRed = hex(0xf04a4a), kBlue = hex(0x2f8cff),
           kGold = hex(0xffc21e), kGrey = hex(0x7a8aa0), kPurple = hex(0xa453e6);

// ---- icons drawn in white on buttons
void iconStroke(cairo_t* cr, double lw) {
    // Strokes the path the caller has just built, twice: first wide in translucent black, then
    // narrower in white. The extra 4 units leave a dark rim of 2 on either side of the white,
    // whatever lw is. The cap, join and width stay set on the context afterwards.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, lw + 4);
    set(cr, {0, 0, 0, 0.25});
    // The preserving form keeps the path for the white pass. The plain stroke at the end then
    // clears it, so the next icon part starts from an empty path.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, lw);
    set(cr, {1, 1, 1, 1});
    cairo_stroke(cr);
}

void speaker(cairo_t* cr, double cx, double cy, double s, bool muted) {
    cairo_move_to(cr, cx - 0.5 * s, cy - 0.18 * s);
    cairo_line_to(cr, cx - 0.25 * s, cy - 0.18 * s);
    cairo_line_to(cr, cx + 0.05 * s, cy - 0.45 * s);
    cairo_line_to(cr, cx + 0.05 * s, cy + 0.45 * s);
    cairo_line_to(cr, cx - 0.25 * s, cy + 0.18 * s);
    cairo_line_to(cr, cx - 0.5 * s, cy + 0.18 * s);
    cairo_close_path(cr);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
    if (!muted) {
        for (int i = 1; i <= 2; ++i) {
            // Without a new sub-path cairo_arc would draw a line from the end of the first wave to
            // the start of the second. The radii are 0.22 s and 0.44 s, about 14 and 28 for s =
            // 64, and each wave spans 54 degrees above and below the axis.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + 0.05 * s, cy, 0.22 * s * i, -0.3 * M_PI, 0.3 * M_PI);
        }
        iconStroke(cr, 0.09 * s);
    } else {
        // Both bars of the cross go into one path before the stroke. Stroked one by one, the dark
        // rim of the second bar would cut across the white of the first.
        cairo_move_to(cr, cx + 0.2 * s, cy - 0.25 * s);
        cairo_line_to(cr, cx + 0.55 * s, cy + 0.25 * s);
        cairo_move_to(cr, cx + 0.55 * s, cy - 0.25 * s);
        cairo_line_to(cr, cx + 0.2 * s, cy + 0.25 * s);
        iconStroke(cr, 0.1 * s);
    }
}

// Two elliptical heads are filled first, then stems and beam are stroked as one open line over
// them. The stems stand at -0.15 s and 0.4 s, just inside the right edges of the heads at -0.13 s
// and 0.42 s, so heads and stems join without a gap.
void note(cairo_t* cr, double cx, double cy, double s, bool muted) {
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx + (i ? 0.25 : -0.3) * s, cy + (i ? 0.2 : 0.3) * s);
        cairo_scale(cr, 0.17 * s, 0.13 * s);
        // The second arc is linked to the first by a straight segment, because the path still has
        // a current point. This doesn't show: the link and the implicit closing line run along the
        // same track and enclose no area when filled.
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    }
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
    cairo_move_to(cr, cx - 0.15 * s, cy + 0.3 * s);
    cairo_line_to(cr, cx - 0.15 * s, cy - 0.4 * s);
    cairo_line_to(cr, cx + 0.4 * s, cy - 0.5 * s);
    cairo_line_to(cr, cx + 0.4 * s, cy + 0.2 * s);
    iconStroke(cr, 0.09 * s);
    if (muted) {
        // The slash is stroked directly in red, without the dark rim that iconStroke would add.
        // Its round ends come from the line cap which the iconStroke call above left set.
        cairo_move_to(cr, cx - 0.5 * s, cy - 0.5 * s);
        cairo_line_to(cr, cx + 0.5 * s, cy + 0.5 * s);
        set(cr, kRed);
        cairo_set_line_width(cr, 0.12 * s);
        cairo_stroke(cr);
    }
}

void gear(cairo_t* cr, double cx, double cy, double s) {
    // Clears leftovers so that the first line_to acts as a move_to. With a current point still
    // present, a stray edge would run from it to the first tooth.
    cairo_new_path(cr);
    for (int i = 0; i < 32; ++i) {
        // The 32 points lie 11.25 degrees apart and change radius in pairs: i = 0 and 1 are at
        // 0.45 s, i = 2 and 3 at 0.32 s, i = 4 and 5 at 0.45 s again. That makes eight teeth with
        // flat tops. The point count must stay a multiple of four, or the pattern breaks where the
        // outline closes.
        double a = i * M_PI / 16, r = (i / 2) % 2 ? 0.32 * s : 0.45 * s;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_arc_negative(cr, cx + 0.14 * s, cy, 0.14 * s, 0, -2 * M_PI);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
}

// The curved shaft is stroked first and the head is filled over it. The shaft ends at -0.3 s, in
// the middle of a head that reaches from -0.45 s to -0.15 s, so the head hides the round end of
// the line and its dark rim.
void backArrow(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx + 0.35 * s, cy + 0.25 * s);
    cairo_curve_to(cr, cx + 0.35 * s, cy - 0.25 * s, cx - 0.05 * s, cy - 0.2 * s, cx - 0.3 * s, cy - 0.2 * s);
    iconStroke(cr, 0.12 * s);
    cairo_move_to(cr, cx - 0.45 * s, cy - 0.2 * s);
    cairo_line_to(cr, cx - 0.15 * s, cy - 0.45 * s);
    cairo_line_to(cr, cx - 0.15 * s, cy + 0.05 * s);
    cairo_close_path(cr);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
}

// Draws two arcs of 135 degrees, half a turn apart, each with an arrowhead at its far end. The 45
// degrees left between them make room for the heads. For s = 112 the radius is 35.84, the line is
// 13.44 wide and a head is 31.36 wide.
void refreshIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    for (int i = 0; i < 2; ++i) {
        double a0 = i * M_PI + 0.2, a1 = a0 + M_PI * 0.75;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 0.32 * s, a0, a1);
        cairo_set_line_width(cr, 0.12 * s);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        set(cr, c);
        cairo_stroke(cr);
        double ex = cx + 0.32 * s * std::cos(a1), ey = cy + 0.32 * s * std::sin(a1);
        // (tx, ty) is the unit tangent in the direction of growing angle, which is clockwise on
        // screen since y points down. (-ty, tx) is perpendicular to it. The head puts its tip 0.16
        // s ahead along the tangent and its two base corners 0.14 s to either side of the arc's
        // end.
        double tx = -std::sin(a1), ty = std::cos(a1);
        cairo_move_to(cr, ex + tx * 0.16 * s, ey + ty * 0.16 * s);
        cairo_line_to(cr, ex - ty * 0.14 * s, ey + tx * 0.14 * s);
        cairo_line_to(cr, ex + ty * 0.14 * s, ey - tx * 0.14 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// Paints around a translated origin, so the gradient and the rings below use coordinates relative
// to the coin's centre. A squash under 1 narrows the coin horizontally, as if it were turning; the
// calls here leave it at 1.
void coin(cairo_t* cr, double cx, double cy, double r, double squash = 1) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The floor of 0.08 also catches zero and negative values. Scaling by zero would make the
    // matrix non-invertible, which puts the cairo context into an error state and stops all
    // further drawing on it.
    cairo_scale(cr, std::max(0.08, squash), 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    set(cr, hex(0xb87800));
    cairo_fill(cr);
    // The full disc is painted dark, then this one at 90 % of the radius covers it, leaving a dark
    // rim a tenth of the radius wide.
    cairo_arc(cr, 0, 0, r * 0.9, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(-r * 0.3, -r * 0.35, 0, 0, 0, r);
    stop(p, 0, hex(0xfff6a8));
    stop(p, 0.6, hex(0xffcc1a));
    stop(p, 1, hex(0xe09a00));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so the local one can be released
    // as soon as the pattern is set. Each pattern created in these painters needs its matching
    // destroy, or it leaks.
    cairo_pattern_destroy(p);
    cairo_arc(cr, 0, 0, r * 0.66, 0, 2 * M_PI);
    set(cr, hex(0xc88a00, 0.8));
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    starPath(cr, 0, r * 0.03, r * 0.42, r * 0.18, 5);
    set(cr, hex(0xfff2a0));
    cairo_fill(cr);
    cairo_restore(cr);
}

void heart(cairo_t* cr, double w, double h, Rgba c) {
    double cx = w / 2, cy = h * 0.52, hw = w * 0.9;
    // The shadow must be painted before the heart, which then covers it except where it sticks
    // out. Its outline is the same heart moved 4 down. The lambda has to draw on the context it is
    // handed, not on cr.
    softShadow(cr, w, h, [&](cairo_t* t) { heartPath(t, cx, cy + 4, hw); }, {0, 0, 0, 0.35}, w * 0.05);
    heartPath(cr, cx, cy, hw);
    set(cr, shade(c, -0.5));
    cairo_set_line_width(cr, w * 0.035);
    // The outline is stroked before the fill, and the fill then hides the inner half of the line.
    // At w = 280 the line is 9.8 wide and 4.9 of it remains visible around the heart.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - w * 0.2, cy - h * 0.25, 0, cx, cy, w * 0.55);
    stop(p, 0, shade(c, 0.55));
    stop(p, 0.6, c);
    stop(p, 1, shade(c, -0.3));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    // A tilted gloss spot at the upper left. For a 280 x 250 picture its centre is at (78.4, 80)
    // and its half-axes are 28 and 14. The transform is restored before filling, which is fine
    // because the path already holds the transformed points.
    cairo_translate(cr, cx - w * 0.22, cy - h * 0.2);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, w * 0.1, w * 0.05);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    set(cr, {1, 1, 1, 0.6});
    cairo_fill(cr);
}

// A window frame picture: a rounded frame whose top-left corner fills a x b pixels, followed by
// uniform edge strips and fill (so that the nine-part cut can stretch them).
void frameCorner(cairo_t* cr, double w, double h, double a, double b, Rgba rim, Rgba rimDark, Rgba inner,
                 bool transparent, bool bevel) {
    // Both measures follow from the smaller corner side. For 340 x 340 the rim is 122.4 thick, the
    // outer radius 255 and the inner radius 132.6. The calls here use a canvas 32 larger than the
    // corner (372 for 340, 162 for 130, 112 for 80), and those 32 pixels hold the straight strips.
    double bw = std::min(a, b) * 0.36; // rim thickness
    double r = std::min(a, b) * 0.75;
    // everything is drawn as the top-left of a frame that extends far to the right and down
    auto outer = [&](cairo_t* t) { roundRect(t, 2, 2, w * 3, h * 3, r); };
    // Since the shape is three times the canvas size, its right and bottom edges fall outside the
    // picture, and so do their shadows. Just the top-left corner and the two edges leaving it are
    // seen.
    softShadow(cr, w, h, outer, {0, 0, 0, 0.25}, bw * 0.4, 0, 0);
    outer(cr);
    // The gradient runs along the diagonal and keeps its last colour beyond its end. On the top
    // edge it is finished at x = 2 * bw, which is 244.8 for a 340 corner. The strips past the
    // corner are therefore one even colour lengthwise; a longer gradient would show up when they
    // are stretched.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, bw, bw);
    stop(p, 0, shade(rim, 0.35));
    stop(p, 1, rim);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    if (bevel) {
        // Reducing the radius by the same amount as the inset keeps this line roughly parallel to
        // the outer edge through the bend.
        roundRect(cr, bw * 0.45, bw * 0.45, w * 3, h * 3, r - bw * 0.45);
        set(cr, rimDark);
        cairo_set_line_width(cr, bw * 0.18);
        cairo_stroke(cr);
    }
    roundRect(cr, bw, bw, w * 3, h * 3, std::max(4.0, r - bw));
    if (transparent) {
        // SOURCE replaces the rim pixels, alpha included. With the usual OVER a translucent inner
        // colour would be blended onto the opaque rim beneath, and the window would not be
        // see-through.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        set(cr, inner);
        cairo_fill(cr);
        // Back to OVER, or the translucent edge line below would overwrite the pixels under it
        // instead of blending with them.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else {
        set(cr, inner);
        cairo_fill(cr);
    }
    // The fill above consumed the path, so the same inner outline is built again for the dark line
    // along it.
    roundRect(cr, bw, bw, w * 3, h * 3, std::max(4.0, r - bw));
    set(cr, alpha(rimDark, 0.7));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Draws one named part in a fixed 320 x 320 space that is scaled to the requested size. An unknown
// name paints nothing and reports nothing. Stacking is up to the caller, since a part doesn't know
// what lies under it.
void mascotPart(cairo_t* cr, double w, double h, const std::string& part) {
    // all parts share one canvas; the body is centred
    double s = w / 320;
    cairo_save(cr);
    // Line widths are scaled along with the shapes. On a 256 pixel canvas the factor is 0.8: the
    // body centre (165, 175) lands at (132, 140) and its outline of 6 becomes 4.8.
    cairo_scale(cr, s, h / 320);
    Rgba body = hex(0xff9a2e), bodyDark = hex(0xc05a10), fin = hex(0xff5a7a);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Fills the current path with a vertical gradient from y0 to y1, then strokes it and leaves
    // the path empty. y0 and y1 are read in the transform active at the call, so inside the
    // rotated hands the gradient turns with the hand.
    auto outlined = [&](Rgba top, Rgba bottom, double y0, double y1, Rgba line, double lw) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
        stop(p, 0, top);
        stop(p, 1, bottom);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        set(cr, line);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
    };
    if (part == "Body") {
        cairo_save(cr);
        cairo_translate(cr, 165, 175);
        cairo_scale(cr, 105, 92);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The unit circle becomes an ellipse through the scale, and the scale is undone before the
        // stroke. The path keeps its shape, as it isn't part of the saved state, while the pen
        // stays round; otherwise a width of 6 would be multiplied by 105 and 92.
        cairo_restore(cr);
        outlined(shade(body, 0.35), shade(body, -0.1), 85, 265, bodyDark, 6);
        // belly and stripes
        cairo_save(cr);
        cairo_translate(cr, 170, 215);
        cairo_scale(cr, 70, 42);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set(cr, hex(0xfff0d0, 0.9));
        cairo_fill(cr);
        // two clownfish bands, clipped to the body
        cairo_save(cr);
        cairo_translate(cr, 165, 175);
        // Half-axes of 102 and 89 are 3 less than the body's 105 and 92. That is half of the 6
        // wide outline, so the bands stop at its inner edge and don't paint over it.
        cairo_scale(cr, 102, 89);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_clip(cr);
        for (int i = 0; i < 2; ++i) {
            double x = i ? 262 : 118;
            // A band is 24 wide and bulges to the left. It runs from y = 60 to 290, beyond the
            // clip ellipse at both ends, so the ellipse shapes the ends of the band and its short
            // closing edges stay hidden.
            cairo_move_to(cr, x - 12, 60);
            cairo_curve_to(cr, x - 24, 140, x - 24, 210, x - 12, 290);
            cairo_line_to(cr, x + 12, 290);
            cairo_curve_to(cr, x, 210, x, 140, x + 12, 60);
            cairo_close_path(cr);
            set(cr, {1, 1, 1, 0.92});
            cairo_fill_preserve(cr);
            set(cr, alpha(bodyDark, 0.8));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        // The clip was set after the inner restore, so it would last until the end of the part and
        // cut the gloss spot too. reset_clip drops every clip on the context, including one set by
        // a caller, so a mascot can't be confined to a region by clipping around this call.
        cairo_reset_clip(cr);
        cairo_save(cr);
        cairo_translate(cr, 130, 120);
        cairo_rotate(cr, -0.5);
        cairo_scale(cr, 34, 14);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set(cr, {1, 1, 1, 0.45});
        cairo_fill(cr);
    } else if (part == "Fin") {
        // the tail, behind the body on the left
        cairo_move_to(cr, 75, 175);
        // The root of the tail at x = 75 lies 15 inside the body, whose left edge is at x = 60 at
        // this height. The tail has to be painted before the body so that the joint is covered.
        cairo_curve_to(cr, 40, 130, 20, 110, 8, 105);
        cairo_curve_to(cr, 28, 150, 28, 200, 8, 245);
        cairo_curve_to(cr, 20, 240, 40, 220, 75, 175);
        cairo_close_path(cr);
        outlined(shade(fin, 0.3), shade(fin, -0.2), 105, 245, shade(fin, -0.5), 5);
    } else if (part == "Hair") {
        for (int i = 0; i < 3; ++i) {
            // Three tufts 22 apart. The tips rise by 4 from one to the next: (170, 30), (192, 26)
            // and (214, 22).
            double x = 150 + i * 22;
            cairo_move_to(cr, x - 14, 92);
            cairo_curve_to(cr, x - 20, 60, x + 10 - i * 4, 40 - i * 6, x + 20, 30 - i * 4);
            cairo_curve_to(cr, x + 8, 55, x + 12, 75, x + 14, 90);
            cairo_close_path(cr);
            outlined(shade(fin, 0.35), fin, 30, 92, shade(fin, -0.5), 4);
        }
    } else if (part == "Eyes") {
        for (int i = 0; i < 2; ++i) {
            // The eyes are centred at x = 170 and 232. White, iris, pupil and glint are painted
            // from back to front, and their offsets are the same for both eyes rather than
            // mirrored, so the two look in one direction.
            double x = 170 + i * 62, y = 150;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, 27, 32);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            set(cr, {1, 1, 1, 1});
            cairo_fill_preserve(cr);
            set(cr, hex(0x3a2a20));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            cairo_arc(cr, x + 6, y + 4, 15, 0, 2 * M_PI);
            set(cr, hex(0x2a5aa8));
            cairo_fill(cr);
            cairo_arc(cr, x + 7, y + 5, 9, 0, 2 * M_PI);
            set(cr, hex(0x101018));
            cairo_fill(cr);
            cairo_arc(cr, x + 1, y - 3, 5, 0, 2 * M_PI);
            set(cr, {1, 1, 1, 1});
            cairo_fill(cr);
        }
    } else if (part == "EyeBrow" || part == "EyeBrow_Sad") {
        bool sad = part == "EyeBrow_Sad";
        for (int i = 0; i < 2; ++i) {
            // dir mirrors the second brow. The ends facing each other, at x = 192 and 210, take
            // the height outerY, and the far ends at 148 and 254 take inner. As y grows downwards,
            // the plain brow is higher between the eyes (104 against 114) and the sad one is lower
            // there (118 against 104).
            double x = 170 + i * 62, dir = i ? 1 : -1;
            double inner = sad ? 104 : 114, outerY = sad ? 118 : 104;
            cairo_move_to(cr, x - dir * 22, outerY);
            cairo_curve_to(cr, x - dir * 6, (outerY + inner) / 2 - 8, x + dir * 10, inner - 4, x + dir * 22, inner);
            set(cr, hex(0x5a2a10));
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
        }
    } else if (part.rfind("LeftHand", 0) == 0 || part.rfind("RightHand", 0) == 0) {
        // The branch accepts whatever starts with LeftHand or RightHand, so the first letter is
        // enough to tell the side. A suffix containing Sad lowers the hand; a different suffix, or
        // none, gives the raised pose.
        bool left = part[0] == 'L', sad = part.find("Sad") != std::string::npos;
        double x = left ? 95 : 255, y = 215;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Positive angles turn clockwise on screen. The left hand points towards negative x, so
        // +0.5 lifts it and -0.9 drops it; the right hand needs the opposite signs. The origin is
        // moved to the root of the hand first, which makes that the pivot.
        cairo_rotate(cr, (left ? -1 : 1) * (sad ? 0.9 : -0.5));
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, (left ? -1 : 1) * 30, -30, (left ? -1 : 1) * 60, -10, (left ? -1 : 1) * 58, 14);
        cairo_curve_to(cr, (left ? -1 : 1) * 40, 28, (left ? -1 : 1) * 15, 25, 0, 0);
        cairo_close_path(cr);
        outlined(shade(fin, 0.35), fin, -30, 30, shade(fin, -0.5), 4);
        cairo_restore(cr);
    } else if (part == "Mouth_Happy") {
        cairo_move_to(cr, 175, 195);
        cairo_curve_to(cr, 185, 235, 235, 235, 245, 195);
        cairo_close_path(cr);
        set(cr, hex(0x7a1a2a));
        cairo_fill_preserve(cr);
        set(cr, hex(0x3a1010));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_arc(cr, 210, 222, 12, 0, M_PI);
        set(cr, hex(0xff7a8a));
        cairo_fill(cr);
    } else if (part == "Mouth_Sad") {
        cairo_move_to(cr, 180, 225);
        // The control points lie above the ends, so the open curve arches upwards: the ends are at
        // y = 225 and the middle at about 206.
        cairo_curve_to(cr, 190, 200, 230, 200, 240, 225);
        set(cr, hex(0x3a1010));
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void mascotWhole(cairo_t* cr, double w, double h, bool happy) {
    const char* parts[] = {"Fin", "Body", "Hair", "Eyes", nullptr, nullptr, nullptr, nullptr};
    // The parts are painted back to front with the same w and h, which keeps them aligned. Fin
    // must precede Body, which covers its root, while hair, eyes, brows and hands go on top of the
    // body.
    for (int i = 0; i < 4; ++i) mascotPart(cr, w, h, parts[i]);
    mascotPart(cr, w, h, happy ? "EyeBrow" : "EyeBrow_Sad");
    mascotPart(cr, w, h, happy ? "LeftHand_Happy" : "LeftHand_Sad");
    mascotPart(cr, w, h, happy ? "RightHand_Happy" : "RightHand_Sad");
    if (happy) {
        mascotPart(cr, w, h, "Mouth_Happy");
    } else {
        // a round shocked mouth
        double s = w / 320;
        // This mouth is drawn outside mascotPart, so the 320-unit scaling isn't active and the
        // measures are multiplied by s by hand. At 256 pixels its centre is (168, 169.6). s comes
        // from the width alone, which suits the square pictures registered below.
        cairo_save(cr);
        cairo_translate(cr, 210 * s, 212 * s);
        cairo_scale(cr, 17 * s, 22 * s);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set(cr, hex(0x7a1a2a));
        cairo_fill_preserve(cr);
        set(cr, hex(0x3a1010));
        cairo_set_line_width(cr, 4 * s);
        cairo_stroke(cr);
    }
}

// The rope fills the middle 60 % of the width, shaded across to look round. In a picture 24 wide
// it lies between x = 4.8 and 19.2.
void rope(cairo_t* cr, double w, double h, Rgba c) {
    cairo_rectangle(cr, w * 0.2, 0, w * 0.6, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.2, 0, w * 0.8, 0);
    stop(p, 0, shade(c, -0.35));
    stop(p, 0.4, shade(c, 0.25));
    stop(p, 1, shade(c, -0.4));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The slanted strand lines start above the picture and run on past the bottom, so neither end
    // shows a bare stretch. For w = 24 they are 16.8 apart and drop 10.8 on their way across.
    // Being stroked as one path, the translucent lines don't darken where they touch.
    for (double y = -w; y < h + w; y += w * 0.7) {
        cairo_move_to(cr, w * 0.2, y);
        cairo_line_to(cr, w * 0.8, y + w * 0.45);
    }
    set(cr, alpha(shade(c, -0.5), 0.6));
    cairo_set_line_width(cr, std::max(1.5, w * 0.08));
    cairo_stroke(cr);
}

void avatar(cairo_t* cr, double w, double h, Rgba bg, int creature) {
    cairo_arc(cr, w / 2, h / 2, w * 0.48, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 0, w / 2, h / 2, w * 0.5);
    stop(p, 0, shade(bg, 0.5));
    stop(p, 1, shade(bg, -0.2));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    // paintCreature gets a size but no position, so the origin is moved first. An inset of 12 %
    // and a size of 76 % centre it: on 128 pixels it starts at 15.36 and is 97.28 wide, inside the
    // disc of radius 61.44.
    cairo_translate(cr, w * 0.12, h * 0.12);
    paintCreature(cr, w * 0.76, h * 0.76, creature);
    cairo_restore(cr);
}

void textButton(const std::string& name, int w, int h, Rgba c) {
    // The painter's own w and h are the canvas size at painting time and have nothing to do with
    // the int parameters, which aren't captured. The pill leaves 8 at the sides, 6 above and 12
    // below.
    reg(name, w, h, [c](cairo_t* cr, double w, double h) { pillButton(cr, 8, 6, w - 16, h - 18, c); });
}

} // namespace

// Fills the registry and paints nothing itself. The painters outlive this function, so local
// helpers such as tag and sign, and the loop variables, are captured by value; a reference to them
// would dangle once it returns.
void registerUiArt() {
    // buttons that get their text from the code
    textButton("buttons/btn_play.png", 400, 150, kGreen);
    textButton("buttons/btn_play_window.png", 420, 160, kGreen);
    textButton("buttons/btn_ok.png", 360, 140, kGreen);
    textButton("buttons/btn_next.png", 360, 140, kGreen);
    textButton("buttons/btn_keepgoing.png", 380, 150, kGreen);
    textButton("buttons/btn_keepgoing_move_on.png", 380, 140, kGreen);
    textButton("buttons/btn_retry.png", 360, 140, kOrange);
    textButton("buttons/btn_tryagain.png", 380, 140, kOrange);
    textButton("buttons/btn_end_game.png", 360, 150, kRed);
    textButton("buttons/btn_quit.png", 360, 140, kRed);
    textButton("buttons/btn_no.png", 300, 130, kRed);
    textButton("buttons/btn_share.png", 360, 140, kBlue);
    textButton("buttons/btn_connect.png", 400, 140, kBlue);
    reg("buttons/btn_disconnect.png", 440, 140, [](cairo_t* cr, double w, double h) {
        pillButton(cr, 8, 6, w - 16, h - 18, kGrey);
        // The badge and its cross are placed with h alone, so they stay round and keep their place
        // at the left end if the button is made wider. The cross is centred on the badge at (0.55
        // h, 0.45 h).
        roundButton(cr, h * 0.55, h * 0.45, h * 0.28, kRed);
        cairo_move_to(cr, h * 0.45, h * 0.35);
        cairo_line_to(cr, h * 0.65, h * 0.55);
        cairo_move_to(cr, h * 0.65, h * 0.35);
        cairo_line_to(cr, h * 0.45, h * 0.55);
        set(cr, {1, 1, 1, 1});
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    });
    reg("buttons/btn_rate.png", 440, 140, [](cairo_t* cr, double w, double h) {
        pillButton(cr, 8, 6, w - 16, h - 18, kGold);
        cairo_save(cr);
        // Measured from the right edge: with 440 x 140 the star starts at x = 307 and is 105 wide.
        // It ends at 412, inside the pill's right edge at 432.
        cairo_translate(cr, w - h * 0.95, h * 0.08);
        paintStar(cr, h * 0.75, h * 0.75, hex(0xfff27a));
        cairo_restore(cr);
    });
    reg("buttons/btn_refresh.png", 140, 140, [](cairo_t* cr, double w, double h) {
        roundButton(cr, w / 2, h / 2 - 3, w * 0.44, kBlue);
        refreshIcon(cr, w / 2, h / 2 - 3, w * 0.8, {1, 1, 1, 1});
    });
    reg("buttons/btn_empty_bordered.png", 586, 208, [](cairo_t* cr, double w, double h) {
        pillButton(cr, 10, 10, w - 20, h - 28, kPurple);
        roundRect(cr, 30, 24, w - 60, h - 56, (h - 56) / 2);
        set(cr, {1, 1, 1, 0.8});
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    });
    // round icon buttons
    auto icon = [](const std::string& name, Rgba c, std::function<void(cairo_t*, double, double, double)> f) {
        // f is copied into the painter because the parameter is gone when icon returns. Button and
        // symbol share the centre, raised by 3, and a symbol gets half the canvas width as its
        // size, 64 here.
        reg(name, 128, 128, [c, f](cairo_t* cr, double w, double h) {
            roundButton(cr, w / 2, h / 2 - 3, w * 0.44, c);
            f(cr, w / 2, h / 2 - 3, w * 0.5);
        });
    };
    // backArrow and gear already have the expected parameters and are passed directly. speaker and
    // note take an extra muted flag, so small lambdas fix it to false or true for the two states.
    icon("buttons/back.png", kOrange, backArrow);
    icon("buttons/sound.png", kBlue, [](cairo_t* cr, double x, double y, double s) { speaker(cr, x, y, s, false); });
    icon("buttons/sound_0.png", kGrey, [](cairo_t* cr, double x, double y, double s) { speaker(cr, x, y, s, true); });
    icon("buttons/music.png", kBlue, [](cairo_t* cr, double x, double y, double s) { note(cr, x, y, s, false); });
    icon("buttons/music_0.png", kGrey, [](cairo_t* cr, double x, double y, double s) { note(cr, x, y, s, true); });
    icon("buttons/settings.png", kPurple, gear);
    icon("buttons/question.png", kGreen, [](cairo_t* cr, double x, double y, double s) {
        fancyText(cr, "?", "Lato", true, false, s * 1.2, x, y, {1, 1, 1, 1}, {0.9, 0.95, 1, 1}, {0, 0, 0, 0.2}, 2);
    });
    icon("buttons/popup.png", kGold, [](cairo_t* cr, double x, double y, double s) {
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, x - 0.4 * s, y + i * 0.28 * s);
            cairo_line_to(cr, x + 0.4 * s, y + i * 0.28 * s);
        }
        iconStroke(cr, 0.13 * s);
    });
    reg("buttons/holder.png", 150, 150, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 3, 3, w - 6, h - 6, 36);
        set(cr, hex(0xfff1c4));
        cairo_fill(cr);
        // The second rectangle is inset by 7 more than the first, which leaves a cream border of
        // that width around the blue field.
        roundRect(cr, 10, 10, w - 20, h - 20, 30);
        fillV(cr, 10, h - 10, hex(0x3ec6e8, 0.95), hex(0x1a6fb8, 0.95));
    });
    reg("buttons/heart_board.png", 280, 250, [](cairo_t* cr, double w, double h) { heart(cr, w, h, kRed); });
    reg("buttons/coin_box_board.png", 300, 130, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 40, 22, w - 48, h - 40, (h - 40) / 2);
        set(cr, hex(0xfff1c4));
        cairo_fill(cr);
        roundRect(cr, 46, 28, w - 60, h - 52, (h - 52) / 2);
        fillV(cr, 28, h - 24, hex(0x3ec6e8), hex(0x1a6fb8));
        // Painted last so that it overlaps the left end of the board. At h = 130 the coin spans x
        // from 3.9 to 113.1, while the board begins at 40.
        coin(cr, h * 0.45, h * 0.47, h * 0.42);
    });
    // the special-bubble shop
    const std::pair<const char*, int> shop[] = {{"buttons/game/SPC_spiral.png", 5},
                                                {"buttons/game/SPC_horz.png", 2},
                                                {"buttons/game/SPC_vert.png", 3},
                                                {"buttons/game/SPC_cross.png", 4},
                                                {"buttons/game/SPC_color_killer.png", 6}};
    for (auto [n, t] : shop) {
        // Copied to an ordinary variable because lambdas can't capture a structured binding before
        // C++20.
        int type = t;
        reg(n, 160, 160, [type](cairo_t* cr, double w, double h) {
            roundButton(cr, w / 2, h / 2 - 3, w * 0.45, hex(0xfff1c4));
            // Picks the creature and bubble shown under the overlay. Types 5, 2, 3, 4 and 6 give k
            // = 2, 3, 4, 1 and 3, so the result stays between 1 and 4.
            int k = type == 6 ? 3 : (type % 4) + 1;
            cairo_save(cr);
            cairo_translate(cr, w * 0.15, h * 0.13);
            paintCreature(cr, w * 0.7, w * 0.7, k);
            paintBubble(cr, w * 0.7, w * 0.7, k);
            cairo_save(cr);
            if (type == 2) {
                // Turns the overlay a quarter turn within its own square. After the rotation a
                // point (x, y) lands at (-y, x), which is left of the origin, and the shift by the
                // side length of 112 brings it back to (112 - y, x). The inner save keeps the turn
                // away from the rest.
                cairo_translate(cr, w * 0.7, 0);
                cairo_rotate(cr, M_PI / 2);
            }
            paintOverlay(cr, w * 0.7, w * 0.7, type);
            cairo_restore(cr);
            cairo_restore(cr);
        });
    }
    // a plain tray: the shop lays its buttons along it at spacings of its own
    reg("buttons/game/special_cell_holder.png", 600, 130, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 4, 8, w - 8, h - 12, 28);
        set(cr, hex(0xfff1c4));
        cairo_fill(cr);
        roundRect(cr, 11, 15, w - 22, h - 26, 22);
        fillV(cr, 15, h - 11, hex(0x5ad8f0, 0.95), hex(0x1a6fb8, 0.95));
        roundRect(cr, 20, 20, w - 40, 0.3 * h, 14);
        set(cr, {1, 1, 1, 0.18});
        cairo_fill(cr);
    });
    // a price tag whose body takes the whole height: its text is as tall as the picture
    auto tag = [](cairo_t* cr, double w, double h, Rgba c) {
        // The outline is a rectangle with a pointed left end. At 170 x 60 the slanted part reaches
        // x = 27, and the white hole is centred at x = 25.2 with a radius of 6. The stroke
        // preserves the path because fillV needs it for the body.
        cairo_move_to(cr, 3, h / 2);
        cairo_line_to(cr, h * 0.45, 2);
        cairo_line_to(cr, w - 3, 2);
        cairo_line_to(cr, w - 3, h - 2);
        cairo_line_to(cr, h * 0.45, h - 2);
        cairo_close_path(cr);
        set(cr, shade(c, -0.45));
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        fillV(cr, 0, h, shade(c, 0.4), c);
        cairo_arc(cr, h * 0.42, h / 2, h * 0.1, 0, 2 * M_PI);
        set(cr, {1, 1, 1, 1});
        cairo_fill(cr);
    };
    reg("buttons/game/tag_empty.png", 170, 60, [tag](cairo_t* cr, double w, double h) { tag(cr, w, h, hex(0xfff1a0)); });
    reg("buttons/game/tag_free.png", 170, 60, [tag](cairo_t* cr, double w, double h) { tag(cr, w, h, hex(0x8ff08a)); });
    reg("buttons/game/special_button_particle/particle_texture.png", 64, 64,
        [](cairo_t* cr, double w, double h) { paintSparkle(cr, w, h, hex(0xfff3a0)); });
    // windows
    const Rgba cream = hex(0xfff6e0), sea = hex(0x1f86c8);
    reg("window/box_corner_top_left.png", 372, 372, [=](cairo_t* cr, double w, double h) {
        frameCorner(cr, w, h, 340, 340, hex(0x35b6e6), hex(0x0f4c86), cream, false, true);
    });
    reg("window/box_corner_top_left_transparent.png", 372, 372, [=](cairo_t* cr, double w, double h) {
        frameCorner(cr, w, h, 340, 340, hex(0x35b6e6), hex(0x0f4c86), hex(0xfff6e0, 0.82), true, true);
    });
    reg("window/box_corner_top_left_3d.png", 162, 162, [=](cairo_t* cr, double w, double h) {
        frameCorner(cr, w, h, 130, 130, hex(0xff8ab8), hex(0x9a1a5a), cream, false, true);
    });
    reg("window/box_corner_top_left_3d_khaki.png", 162, 162, [=](cairo_t* cr, double w, double h) {
        frameCorner(cr, w, h, 130, 130, hex(0xd8b878), hex(0x7a5a20), hex(0xfff4d8), false, true);
    });
    reg("window/box_corner_top_left_3d_blue.png", 112, 112, [=](cairo_t* cr, double w, double h) {
        frameCorner(cr, w, h, 80, 80, sea, hex(0x0a3a6a), hex(0xe4f6ff), false, true);
    });
    reg("window/close_button_margined.png", 140, 140, [](cairo_t* cr, double w, double h) {
        // The radius of 0.36 w leaves a margin of almost 20 pixels at the sides of a 140 pixel
        // picture. The cross is centred at 0.48 h = 67.2, which matches the button's centre at 67.
        roundButton(cr, w / 2, h / 2 - 3, w * 0.36, kRed);
        cairo_move_to(cr, w * 0.38, h * 0.36);
        cairo_line_to(cr, w * 0.62, h * 0.6);
        cairo_move_to(cr, w * 0.62, h * 0.36);
        cairo_line_to(cr, w * 0.38, h * 0.6);
        iconStroke(cr, w * 0.07);
    });
    reg("window/tint_filter.png", 16, 16, [](cairo_t* cr, double, double) {
        set(cr, {0.0, 0.05, 0.15, 0.75});
        // cairo_paint covers the whole surface and needs no path. The picture is one flat colour,
        // so it can be enlarged from 16 x 16 without any loss.
        cairo_paint(cr);
    });
    reg("window/white_flash.png", 16, 16, [](cairo_t* cr, double, double) {
        set(cr, {1, 1, 1, 1});
        cairo_paint(cr);
    });
    reg("window/gradient.png", 256, 256, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillV(cr, 0, h, hex(0x8fdcff, 0.55), hex(0xffffff, 0));
    });
    reg("window/dimple.png", 512, 32, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        // A groove made of shading: dark at 45 % of the height turns to light at 55 %, between y =
        // 14.4 and 17.6 for h = 32. Both outer stops have zero alpha, so the strip has no visible
        // edge against its background.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        stop(p, 0, {0, 0, 0, 0});
        stop(p, 0.45, hex(0x0f4c86, 0.35));
        stop(p, 0.55, {1, 1, 1, 0.6});
        stop(p, 1, {1, 1, 1, 0});
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    auto sign = [](cairo_t* cr, double w, double h, bool ok) {
        roundButton(cr, w / 2, h / 2 - 2, w * 0.4, ok ? kGreen : kRed);
        if (ok) {
            // The tick is one open path of three points, so its corner gets the round join set in
            // iconStroke. The cross needs two separate sub-paths.
            cairo_move_to(cr, w * 0.3, h * 0.48);
            cairo_line_to(cr, w * 0.45, h * 0.62);
            cairo_line_to(cr, w * 0.7, h * 0.32);
        } else {
            cairo_move_to(cr, w * 0.34, h * 0.32);
            cairo_line_to(cr, w * 0.66, h * 0.62);
            cairo_move_to(cr, w * 0.66, h * 0.32);
            cairo_line_to(cr, w * 0.34, h * 0.62);
        }
        iconStroke(cr, w * 0.1);
    };
    reg("window/passed_sign.png", 56, 56, [sign](cairo_t* cr, double w, double h) { sign(cr, w, h, true); });
    reg("window/failed_sign.png", 56, 56, [sign](cairo_t* cr, double w, double h) { sign(cr, w, h, false); });
    reg("window/bullet_sign.png", 40, 40, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2, w * 0.34, 0, 2 * M_PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 0, w / 2, h / 2, w * 0.34);
        stop(p, 0, {1, 1, 1, 1});
        stop(p, 1, kBlue);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    reg("window/coins.png", 120, 110, [](cairo_t* cr, double w, double h) {
        // The stack is painted from the bottom up, so a coin covers the one below. Each is 14
        // higher than the last, and i % 2 shifts every second one 8 to the right to make the pile
        // uneven.
        for (int i = 0; i < 4; ++i) coin(cr, w * 0.42 + (i % 2) * 8, h * 0.78 - i * 14, w * 0.3, 1);
        coin(cr, w * 0.72, h * 0.62, w * 0.26);
    });
    reg("window/heart.png", 280, 250, [](cairo_t* cr, double w, double h) { heart(cr, w, h, kRed); });
    reg("window/heart_broken.png", 280, 250, [](cairo_t* cr, double w, double h) {
        for (int side = 0; side < 2; ++side) {
            cairo_save(cr);
            // The whole heart is painted twice, each time clipped to one half. The clip is set
            // before the shift and turn, so the halves of the canvas stay fixed while the heart
            // moves beneath them. The restore drops the clip before the next half and before the
            // crack line.
            cairo_rectangle(cr, side ? w / 2 : 0, 0, w / 2, h);
            cairo_clip(cr);
            cairo_translate(cr, side ? 8 : -8, side ? 6 : 0);
            cairo_rotate(cr, side ? 0.05 : -0.05);
            heart(cr, w, h, kGrey);
            cairo_restore(cr);
        }
        cairo_move_to(cr, w / 2, h * 0.28);
        cairo_line_to(cr, w * 0.44, h * 0.45);
        cairo_line_to(cr, w * 0.56, h * 0.58);
        cairo_line_to(cr, w / 2, h * 0.9);
        set(cr, hex(0x3a3a4a));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    });
    reg("window/lives_particle/particle_texture.png", 64, 64,
        [](cairo_t* cr, double w, double h) { heart(cr, w, h, {1, 1, 1, 1}); });
    reg("window/sparkle_particle.png", 48, 48,
        [](cairo_t* cr, double w, double h) { paintSparkle(cr, w, h, {1, 1, 1, 1}); });
    reg("window/level_holder.png", 420, 200, [](cairo_t* cr, double w, double h) {
        // a ribbon banner with folded ends
        for (int side : {-1, 1}) {
            // x is the outer edge of a tail, and side * -70 leads inwards from it on either side:
            // to 80 on the left and to 340 on the right. The banner painted afterwards spans 50 to
            // 370 and hides the inner 30 pixels of both tails.
            double x = side < 0 ? 10 : w - 10;
            cairo_move_to(cr, x, h * 0.35);
            cairo_line_to(cr, x + side * -70, h * 0.35);
            cairo_line_to(cr, x + side * -70, h * 0.85);
            cairo_line_to(cr, x, h * 0.85);
            cairo_line_to(cr, x + side * -25, h * 0.6);
            cairo_close_path(cr);
            set(cr, hex(0xb02a6a));
            cairo_fill(cr);
        }
        roundRect(cr, 50, 20, w - 100, h * 0.72, 26);
        set(cr, hex(0x7a1a4a));
        cairo_fill(cr);
        roundRect(cr, 56, 26, w - 112, h * 0.72 - 12, 22);
        // The gradient limits match the inner rectangle, which starts at 26 and is 0.72 h - 12
        // high, so it ends at 0.72 h + 14, or 158 for h = 200.
        fillV(cr, 26, h * 0.72 + 14, hex(0xff8ac8), hex(0xe0409a));
        roundRect(cr, 70, 32, w - 140, h * 0.2, 14);
        set(cr, {1, 1, 1, 0.35});
        cairo_fill(cr);
    });
    reg("window/game_banner.png", 540, 220, [](cairo_t* cr, double w, double h) {
        softShadow(cr, w, h, [&](cairo_t* t) { roundRect(t, 20, 30, w - 40, h - 60, 30); }, {0, 0, 0, 0.4}, 14, 0, 6);
        roundRect(cr, 20, 30, w - 40, h - 60, 30);
        set(cr, hex(0xfff1c4));
        cairo_fill(cr);
        roundRect(cr, 28, 38, w - 56, h - 76, 24);
        fillV(cr, 38, h - 38, hex(0xb98aff), hex(0x6a2ab8));
        // The generator is created inside the painter from a constant seed, so painting the banner
        // again gives the same circles. Centres keep 40 from the sides and 50 from top and bottom;
        // with a radius of up to 9 the circles stay within the purple field, which begins at 28
        // and 38.
        Rng rng(11);
        for (int i = 0; i < 12; ++i) {
            cairo_arc(cr, rng.range(40, w - 40), rng.range(50, h - 50), rng.range(3, 9), 0, 2 * M_PI);
            set(cr, {1, 1, 1, 0.25});
            cairo_fill(cr);
        }
    });
    reg("window/refresh.png", 100, 100, [](cairo_t* cr, double w, double h) {
        refreshIcon(cr, w / 2, h / 2, w * 0.95, hex(0x1f86c8));
    });
    reg("window/rope.png", 24, 128, [](cairo_t* cr, double w, double h) { rope(cr, w, h, hex(0xc8965a)); });
    for (int side = 0; side < 2; ++side)
        reg(side ? "window/baloons_right.png" : "window/baloons_left.png", 220, 380, [side](cairo_t* cr, double w,
                                                                                              double h) {
            const Rgba cols[3] = {kRed, kGold, kBlue};
            double bx[3] = {0.35, 0.68, 0.5}, by[3] = {0.22, 0.2, 0.38};
            for (int i = 0; i < 3; ++i) {
                double x = (side ? 1 - bx[i] : bx[i]) * w, y = by[i] * h;
                // The strings are painted in a loop of their own, before any balloon, so no string
                // crosses a neighbouring balloon. A string starts 0.22 w below the centre, and the
                // balloon reaches 0.236 w down, so its top is hidden. They meet at the bottom
                // centre.
                cairo_move_to(cr, x, y + w * 0.22);
                cairo_curve_to(cr, x + 10, h * 0.6, x - 10, h * 0.75, w / 2, h * 0.97);
                set(cr, {1, 1, 1, 0.8});
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
            for (int i = 0; i < 3; ++i) {
                // For the right-hand picture x is mirrored as 1 - bx[i], so 0.35 becomes 0.65. The
                // light spot below is not mirrored and stays at the upper left in both pictures.
                double x = (side ? 1 - bx[i] : bx[i]) * w, y = by[i] * h;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, 1.18);
                cairo_arc(cr, 0, 0, w * 0.2, 0, 2 * M_PI);
                cairo_restore(cr);
                cairo_pattern_t* p = cairo_pattern_create_radial(x - 15, y - 20, 2, x, y, w * 0.25);
                stop(p, 0, shade(cols[i], 0.6));
                stop(p, 0.6, cols[i]);
                stop(p, 1, shade(cols[i], -0.35));
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
            }
        });
    // radar of the connection window
    reg("window/radar/radar_body.png", 160, 160, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w * 0.5, h * 0.6);
        cairo_line_to(cr, w * 0.3, h * 0.95);
        cairo_line_to(cr, w * 0.7, h * 0.95);
        cairo_close_path(cr);
        set(cr, hex(0x5a6a80));
        cairo_fill(cr);
        cairo_save(cr);
        // The dish is the lower half of an ellipse, closed by its straight edge when filled, and
        // tilted by -0.7 radians so that the open side faces the upper right. It goes over the tip
        // of the stand.
        cairo_translate(cr, w * 0.45, h * 0.5);
        cairo_rotate(cr, -0.7);
        cairo_scale(cr, w * 0.42, w * 0.2);
        cairo_arc(cr, 0, 0, 1, 0, M_PI);
        cairo_restore(cr);
        fillV(cr, h * 0.3, h * 0.8, hex(0xe6eef8), hex(0x8a9ab0));
        cairo_arc(cr, w * 0.62, h * 0.32, w * 0.06, 0, 2 * M_PI);
        set(cr, kRed);
        cairo_fill(cr);
    });
    for (int k = 1; k <= 3; ++k)
        for (int g = 0; g < 2; ++g) {
            std::string n = "window/radar/radar_sig" + std::to_string(k) + (g ? "_g" : "") + ".png";
            // The sizes are 60 x 100, 80 x 140 and 100 x 180. The wave is expressed through w and
            // h, so k affects nothing but the canvas and only g has to be captured. The _g suffix
            // marks the green variant.
            reg(n, 40 + 20 * k, 60 + 40 * k, [g](cairo_t* cr, double w, double h) {
                // The arc's centre lies on the left edge, and the wave bulges to the right. Radius
                // and half the line width add up to 0.91 w, so it stays inside the picture.
                cairo_arc(cr, 0, h / 2, w * 0.8, -0.9, 0.9);
                cairo_set_line_width(cr, w * 0.22);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                set(cr, g ? hex(0x43e05a) : hex(0xa8b4c4));
                cairo_stroke(cr);
            });
        }
    // the mascot: parts share one canvas
    for (const char* p : {"Body", "Fin", "Hair", "Eyes", "EyeBrow", "EyeBrow_Sad", "LeftHand_Happy", "RightHand_Happy",
                          "LeftHand_Sad", "RightHand_Sad", "Mouth_Happy", "Mouth_Sad"}) {
        // These names must match the strings mascotPart compares with; a misspelt one would
        // register an empty picture. The canvas is the same for all twelve, so parts laid at the
        // same position fit together without offsets.
        std::string part = p;
        reg("Mascot_" + part + ".png", 320, 320, [part](cairo_t* cr, double w, double h) { mascotPart(cr, w, h, part); });
    }
    reg("MascotHappy.png", 256, 256, [](cairo_t* cr, double w, double h) { mascotWhole(cr, w, h, true); });
    reg("MascotShocked.png", 256, 256, [](cairo_t* cr, double w, double h) { mascotWhole(cr, w, h, false); });
    reg("Mascot_rope.png", 24, 220, [](cairo_t* cr, double w, double h) { rope(cr, w, h, hex(0xc8965a)); });
    reg("Mascot_score_holder.png", 320, 150, [](cairo_t* cr, double w, double h) {
        softShadow(cr, w, h, [&](cairo_t* t) { roundRect(t, 8, 12, w - 16, h - 20, 26); }, {0, 0, 0, 0.4}, 10, 0, 5);
        roundRect(cr, 8, 10, w - 16, h - 20, 26);
        set(cr, hex(0x7a4a1a));
        cairo_fill(cr);
        roundRect(cr, 16, 18, w - 32, h - 36, 20);
        fillV(cr, 18, h - 18, hex(0xe8b070), hex(0xb07a3a));
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 24, 40 + i * 30);
            // The control points are 6 above and 6 below the line's ends, which gives a gentle
            // wave. The three lines, at y = 40, 70 and 100, are collected in one path and stroked
            // together after the loop.
            cairo_curve_to(cr, w / 3, 34 + i * 30, 2 * w / 3, 46 + i * 30, w - 24, 40 + i * 30);
        }
        set(cr, hex(0x7a4a1a, 0.35));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (int side : {-1, 1}) {
            // The two studs mirror each other about the middle: with w = 320 they sit at x = 30
            // and x = 290.
            cairo_arc(cr, w / 2 + side * (w / 2 - 30), 22, 7, 0, 2 * M_PI);
            set(cr, hex(0xd0d8e0));
            cairo_fill(cr);
        }
    });
    // chance wheel
    reg("ChanceWheel/ChanceWheelSector.png", 140, 262, [](cairo_t* cr, double w, double h) {
        // a 30-degree wedge with its tip at the bottom centre (the wheel's pivot)
        cairo_move_to(cr, w / 2, h);
        // The wedge spans 15 degrees to either side of the vertical, so twelve of them close the
        // circle. With h as the radius it is 2 * 262 * sin(15) = 135.6 wide, which is why the
        // canvas is 140. This corner is at y = 8.9, and cairo_arc adds the short line from here to
        // its own start at x = 2.3.
        cairo_line_to(cr, 0, h - h * std::cos(M_PI / 12));
        cairo_arc(cr, w / 2, h, h * 0.999, -M_PI / 2 - M_PI / 12, -M_PI / 2 + M_PI / 12);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h, 0, w / 2, h, h);
        stop(p, 0, {0.92, 0.92, 0.92, 1});
        stop(p, 0.8, {1, 1, 1, 1});
        stop(p, 1, {0.85, 0.85, 0.85, 1});
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        set(cr, {0.55, 0.55, 0.6, 1});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    reg("ChanceWheel/OneSideFade.png", 140, 60, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillV(cr, 0, h, {1, 1, 1, 0.9}, {1, 1, 1, 0});
    });
    reg("ChanceWheel/Coin.png", 128, 128, [](cairo_t* cr, double w, double h) { coin(cr, w / 2, h / 2, w * 0.45); });
    reg("ChanceWheel/Shine.png", 128, 128, [](cairo_t* cr, double w, double h) {
        // The last stop has zero alpha at the radius w / 2 and that value continues outwards, so
        // painting the whole surface leaves the corners transparent.
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        stop(p, 0, {1, 1, 0.85, 1});
        stop(p, 0.35, {1, 0.95, 0.5, 0.6});
        stop(p, 1, {1, 0.9, 0.4, 0});
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
    reg("ChanceWheel/ChanceWheel_Hand.png", 80, 160, [](cairo_t* cr, double w, double h) {
        // the pointer: a hub at 84 % of the height from the bottom and a tip pointing up
        double hy = h * 0.16;
        auto shape = [&](cairo_t* t) {
            cairo_move_to(t, w / 2, 2);
            cairo_line_to(t, w * 0.8, hy);
            cairo_arc(t, w / 2, hy, w * 0.34, 0, M_PI);
            cairo_close_path(t);
        };
        // The long needle points down and is painted first. Its base is 10 below the hub's centre,
        // well inside the hub's radius of 27.2, so the hub covers the blunt end.
        cairo_move_to(cr, w / 2, h - 4);
        cairo_line_to(cr, w / 2 - 10, hy + 10);
        cairo_line_to(cr, w / 2 + 10, hy + 10);
        cairo_close_path(cr);
        fillV(cr, hy, h, hex(0xffd23c), hex(0xe05a10));
        shape(cr);
        set(cr, hex(0x7a1a1a));
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
        fillV(cr, 0, hy + w * 0.34, hex(0xff7a7a), hex(0xc82020));
        cairo_arc(cr, w / 2, hy, w * 0.14, 0, 2 * M_PI);
        set(cr, hex(0xfff1c4));
        cairo_fill(cr);
    });
    reg("ChanceWheel/ChanceWheelIcon.png", 128, 128, [](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2, r = w * 0.44;
        softShadow(cr, w, h, [&](cairo_t* t) { cairo_arc(t, cx, cy + 3, r, 0, 2 * M_PI); }, {0, 0, 0, 0.4}, 8);
        for (int i = 0; i < 12; ++i) {
            // Starting from the centre turns the arc into a slice. Twelve slices of 30 degrees
            // alternate between two colours, and the count has to be even or two neighbours would
            // match where the circle closes. The purple ring drawn next covers their outer edges.
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, r, i * M_PI / 6, (i + 1) * M_PI / 6);
            cairo_close_path(cr);
            set(cr, i % 2 ? hex(0xffe642) : hex(0xffffff));
            cairo_fill(cr);
        }
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        set(cr, hex(0xa453e6));
        cairo_set_line_width(cr, w * 0.07);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r * 0.2, 0, 2 * M_PI);
        set(cr, kRed);
        cairo_fill(cr);
        highlight(cr, cx, cy, r, 0.5);
    });
    // social placeholders
    reg("social/main_user.png", 128, 128, [](cairo_t* cr, double w, double h) { avatar(cr, w, h, hex(0xffb84a), 1); });
    reg("social/facebookpicture.png", 128, 128, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillV(cr, 0, h, hex(0xc8d4e4), hex(0x9aa8bc));
        cairo_arc(cr, w / 2, h * 0.4, w * 0.2, 0, 2 * M_PI);
        set(cr, {1, 1, 1, 0.9});
        cairo_fill(cr);
        // The shoulders are the upper half of a circle centred just below the bottom edge, so the
        // canvas cuts them off. The fill reuses the white set for the head.
        cairo_arc(cr, w / 2, h * 1.02, w * 0.38, M_PI, 2 * M_PI);
        cairo_fill(cr);
    });
    reg("social/frame.png", 128, 128, [](cairo_t* cr, double w, double h) {
        // A ring and not a disc: radius 0.44 w with a line of 0.1 w covers 0.39 w to 0.49 w, about
        // 50 to 63 pixels. The middle stays transparent. The thin dark line that follows runs
        // along the outer edge.
        cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
        cairo_set_line_width(cr, w * 0.1);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
        stop(p, 0, hex(0xfff2a0));
        stop(p, 0.5, hex(0xffc21e));
        stop(p, 1, hex(0xc07800));
        cairo_set_source(cr, p);
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, w / 2, h / 2, w * 0.49, 0, 2 * M_PI);
        set(cr, hex(0x7a4a00, 0.8));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    const std::pair<const char*, std::pair<uint32_t, int>> friends[] = {
        {"social/fake_pictures/0001.png", {0x7fd3f5, 2}},
        {"social/fake_pictures/0003.png", {0xff9ad5, 3}},
        {"social/fake_pictures/0004.png", {0xb8f08a, 4}}};
    for (auto [n, v] : friends) {
        // The pair holds the background colour and the creature number. Both are copied into plain
        // variables so that the painter can capture them and doesn't depend on the local array.
        Rgba bg = hex(v.first);
        int k = v.second;
        reg(n, 128, 128, [bg, k](cairo_t* cr, double w, double h) { avatar(cr, w, h, bg, k); });
    }
}

} // namespace art
