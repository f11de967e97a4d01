// Large pictures: the level backgrounds, the main menu, the splash screen and the level map with
// its six stages.
#include <algorithm>
#include <cstdio>
#include <string>

#include "draw.h"

namespace art {

// These three are declared outside the unnamed namespace below because they live elsewhere in art.
// Declared inside it, they would be new local functions and the link would fail.
void paintBubble(cairo_t* cr, double w, double h, int k);
void paintCreature(cairo_t* cr, double w, double h, int k);
void paintStar(cairo_t* cr, double w, double h, Rgba c);

namespace {

// Stores the painter under its picture name without running it. A name registered twice keeps only
// the later entry, so names must stay unique.
void reg(const std::string& name, int w, int h, Painter p) { registry()[name] = {w, h, std::move(p)}; }

// Colours of one underwater scene.
struct Palette {
    // The top and bottom colours form the vertical water gradient, and sand and sandDark the floor
    // gradient. The plant and rock colours are passed through shade, mix or alpha for their
    // variations.
    Rgba top, bottom, sand, sandDark, plant, rock;
};

// Indexed directly and without a range check: the world backgrounds f1 to f5 use entries 0 to 4,
// the map stages use 0 to 5, and the main menu uses 0. Reordering the rows recolours all of them.
const Palette kPalettes[6] = {
    {hex(0x7fe6f2), hex(0x1778c0), hex(0xf6d89a), hex(0xd2a660), hex(0x3fbf6a), hex(0x4a6a8a)}, // reef
    {hex(0x5cc8f0), hex(0x0f3f8a), hex(0xe8cf9a), hex(0xb8925a), hex(0x2f9f7a), hex(0x3a5070)}, // deep blue
    {hex(0xb89af0), hex(0x3a1f7a), hex(0xe6c8d8), hex(0xb08aa8), hex(0xd05aa0), hex(0x4a3a6a)}, // twilight
    {hex(0x9af0c0), hex(0x0f6a5a), hex(0xe8e0a0), hex(0xb8aa60), hex(0x6ad04a), hex(0x3a5a4a)}, // kelp forest
    {hex(0xffc0a8), hex(0x8a2a6a), hex(0xffe0b0), hex(0xd8a070), hex(0xff7a5a), hex(0x6a3a5a)}, // coral sunset
    {hex(0x6ad0e0), hex(0x0a2a5a), hex(0xd8d0b0), hex(0xa89a70), hex(0x4ab0a0), hex(0x2a3a5a)}, // abyss
};

// Draws n translucent white beams that start at the top edge and fade out at h. Callers pass a
// reduced h, as seaScene does with 0.85 of its height, to make the light end above the floor.
void lightRays(cairo_t* cr, double w, double h, int n, double strength, uint32_t seed) {
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        // x may start slightly outside the picture, from -0.1 to 1.1 of the width, so beams also
        // enter from beyond the side edges. The values are drawn in a fixed order, so adding a
        // draw here shifts the later beams of the same seed.
        double x = rng.range(-0.1, 1.1) * w, spread = rng.range(0.04, 0.12) * w, tilt = rng.range(0.1, 0.3) * w;
        // The beam widens downwards and leans right. With spread 50 it is 30 wide at the top (0.3
        // to each side) and 100 wide at the bottom, moved right by tilt.
        cairo_move_to(cr, x - spread * 0.3, 0);
        cairo_line_to(cr, x + spread * 0.3, 0);
        cairo_line_to(cr, x + tilt + spread, h);
        cairo_line_to(cr, x + tilt - spread, h);
        cairo_close_path(cr);
        // Each beam gets its own gradient because its starting strength is random, between half
        // and all of strength. The pattern is destroyed after the fill, since cairo_set_source
        // takes its own reference.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        stop(p, 0, {1, 1, 1, strength * rng.range(0.5, 1)});
        stop(p, 1, {1, 1, 1, 0});
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// One blade standing on base, with x as the middle of its foot. It is a closed outline of two
// curves meeting at the tip, which lies height above base and half of sway to the side. sway is in
// pixels and its sign chooses the direction of the bend.
void seaweed(cairo_t* cr, double x, double base, double height, double width, Rgba c, double sway) {
    cairo_move_to(cr, x - width / 2, base);
    cairo_curve_to(cr, x - width / 2 + sway, base - height * 0.35, x - width / 2 - sway, base - height * 0.7,
                   x + sway * 0.5, base - height);
    // This edge runs back down, so its control points come in reverse order: first the one at 0.7
    // of the height, then the one at 0.35. At equal heights both edges are pushed the same way,
    // which bends the blade instead of pinching it.
    cairo_curve_to(cr, x + width / 2 - sway, base - height * 0.7, x + width / 2 + sway, base - height * 0.35,
                   x + width / 2, base);
    cairo_close_path(cr);
    // The gradient runs across the blade, dark at the sides and light in the middle. It spans
    // twice the foot width, so a swaying blade still lies mostly inside it.
    cairo_pattern_t* p = cairo_pattern_create_linear(x - width, 0, x + width, 0);
    stop(p, 0, shade(c, -0.25));
    stop(p, 0.5, shade(c, 0.25));
    stop(p, 1, shade(c, -0.3));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Grows a branching coral upwards from (x, base). Four levels of recursion give 1 + 2 + 4 + 8 = 15
// segments and 8 light tips. Even if all segments stood upright, the height would be at most about
// 0.91 of size: 0.35 * (1 + 0.72 + 0.52 + 0.37).
void coral(cairo_t* cr, double x, double base, double size, Rgba c, uint32_t seed) {
    Rng rng(seed);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A std::function is used because the lambda has to call itself by name. It captures by
    // reference, which holds as the whole recursion ends before coral returns.
    std::function<void(double, double, double, double, int)> branch = [&](double x0, double y0, double a, double len,
                                                                          int depth) {
        double x1 = x0 + len * std::cos(a), y1 = y0 + len * std::sin(a);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        // Segments get thinner and darker towards the tips. For size 100 the trunk (depth 3) is
        // 12.6 wide and the last twigs (depth 0) are 4.2 wide.
        cairo_set_line_width(cr, size * 0.028 * (depth + 1.5));
        set(cr, shade(c, -0.1 * (3 - depth)));
        cairo_stroke(cr);
        if (depth > 0) {
            // One child turns left and the other right, each by its own random angle, so the two
            // sides differ. The first subtree is finished before the second draws from rng.
            branch(x1, y1, a - rng.range(0.3, 0.6), len * 0.72, depth - 1);
            branch(x1, y1, a + rng.range(0.3, 0.6), len * 0.72, depth - 1);
        } else {
            // The stroke above has already emptied the path. Otherwise cairo_arc would add a line
            // from the old current point to the start of the circle.
            cairo_arc(cr, x1, y1, size * 0.035, 0, 2 * M_PI);
            set(cr, shade(c, 0.4));
            cairo_fill(cr);
        }
    };
    // The angle -pi/2 points up because y grows downwards in cairo.
    branch(x, base, -M_PI / 2, size * 0.35, 3);
}

// Draws a mound whose box is given by its top left corner, width and height. The outline is a
// rough half ellipse around the middle of the base line, and its seed affects only the height and
// width of the single bumps.
void rockShape(cairo_t* cr, double x, double y, double w, double h, Rgba c, uint32_t seed) {
    // a mound standing on the line y + h
    Rng rng(seed);
    double base = y + h, cx = x + w / 2;
    // Drops any path left by the caller, which would otherwise be filled and stroked with the
    // rock.
    cairo_new_path(cr);
    cairo_move_to(cr, x, base);
    int n = 7;
    for (int i = 1; i < n; ++i) {
        // The angle goes from pi to 2 pi, where the sine is negative, so the points lie above base
        // and run from left to right. The two ends are left out of the loop, since the line calls
        // around it place them exactly on the base line.
        double a = M_PI + i * M_PI / n, r = rng.range(0.8, 1.0);
        cairo_line_to(cr, cx + w / 2 * std::cos(a), base + h * r * std::sin(a));
    }
    cairo_line_to(cr, x + w, base);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, base);
    stop(p, 0, shade(c, 0.3));
    stop(p, 1, shade(c, -0.35));
    cairo_set_source(cr, p);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The thick stroke with round joins softens the corners between the straight pieces. It also
    // enlarges the rock by h / 8 on every side, including below base, which matters when placing
    // it.
    cairo_set_line_width(cr, h * 0.25);
    // The path has to survive the fill because the stroke uses the same outline.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
}

// Scatters n faint bubbles with radii from 2 to maxR. Only the centres are kept inside w and h, so
// bubbles near an edge can reach over it.
void bubblesAround(cairo_t* cr, double w, double h, int n, uint32_t seed, double maxR = 12) {
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        double x = rng.range(0, w), y = rng.range(0, h), r = rng.range(2, maxR);
        bubbleBall(cr, x, y, r, {0.85, 0.95, 1, 1}, 0.15);
    }
}

// A whole underwater scene filling the canvas.
void seaScene(cairo_t* cr, double w, double h, const Palette& p, uint32_t seed, bool floor = true) {
    // The scene is painted from back to front: water, light, far rocks, floor, plants, corals,
    // near rocks and finally the bubbles. Changing this order changes what covers what.
    cairo_rectangle(cr, 0, 0, w, h);
    fillV(cr, 0, h, p.top, p.bottom);
    lightRays(cr, w, h * 0.85, 7, 0.18, seed);
    // A second generator with its own seed keeps the layout independent of the number of light
    // rays. The rocks, corals and bubbles get further offsets of seed for the same reason.
    Rng rng(seed + 1);
    // distant silhouettes
    for (int i = 0; i < 4; ++i)
        rockShape(cr, rng.range(-0.2, 0.9) * w, h * 0.62, rng.range(0.3, 0.5) * w, h * rng.range(0.12, 0.2),
                  alpha(mix(p.bottom, p.rock, 0.5), 0.6), seed + 10 + i);
    // The far rocks above stand on lines between 0.74 and 0.82 of the height, so the sand painted
    // here hides the feet of those that reach below its edge.
    if (floor) {
        cairo_move_to(cr, 0, h * 0.84);
        // Nine points from the left to the right edge form the wavy sand line between 0.815 and
        // 0.865 of the height. The seed shifts the phase, so each scene has different dunes.
        for (int i = 0; i <= 8; ++i)
            cairo_line_to(cr, w * i / 8.0, h * (0.84 + 0.025 * std::sin(i * 1.7 + seed)));
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        // The gradient starts at 0.82, close to the highest possible crest, so nearly the whole
        // colour range falls on visible sand.
        fillV(cr, h * 0.82, h, p.sand, p.sandDark);
        for (int i = 0; i < 5; ++i)
            seaweed(cr, rng.range(0, 1) * w, h * 0.9, h * rng.range(0.12, 0.25), w * 0.05, p.plant,
                    rng.range(-20, 20));
        // Three consecutive values of seed + i give three different remainders, so each scene has
        // all three colours, starting from a different one. Seed 11 gives the indices 2, 0, 1.
        const Rgba corals[3] = {hex(0xff7aa0), hex(0xffa24a), hex(0xb47aff)};
        for (int i = 0; i < 3; ++i)
            coral(cr, rng.range(0.05, 0.95) * w, h * 0.93, h * 0.2, corals[(seed + i) % 3], seed + i * 3);
        for (int i = 0; i < 3; ++i)
            rockShape(cr, rng.range(-0.1, 0.9) * w, h * 0.88, w * rng.range(0.12, 0.22), h * 0.06, p.rock, seed + 20 + i);
    }
    bubblesAround(cr, w, h * 0.8, 24, seed + 5);
}

// A fish looking right that fills its canvas. It expects an unclipped context, because it clips to
// its body and then resets the clip completely.
void smallFish(cairo_t* cr, double w, double h, Rgba c) {
    cairo_save(cr);
    cairo_translate(cr, w * 0.55, h / 2);
    cairo_move_to(cr, -w * 0.3, 0);
    cairo_line_to(cr, -w * 0.52, -h * 0.35);
    cairo_line_to(cr, -w * 0.52, h * 0.35);
    cairo_close_path(cr);
    set(cr, shade(c, -0.2));
    cairo_fill(cr);
    // Only the construction of the ellipse is scaled. cairo keeps path points in device space, so
    // the path survives the restore and the gradient after it works in unscaled picture
    // coordinates.
    cairo_scale(cr, w * 0.38, h * 0.4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    fillV(cr, 0, h, shade(c, 0.4), shade(c, -0.2));
    // dorsal fin, a white band and the belly shine
    cairo_move_to(cr, w * 0.42, h * 0.14);
    // The fin starts and ends at 0.14 of the height, a little below the top of the body at 0.1, so
    // no gap shows between them.
    cairo_curve_to(cr, w * 0.5, h * 0.0, w * 0.66, h * 0.02, w * 0.7, h * 0.14);
    cairo_close_path(cr);
    set(cr, shade(c, -0.25));
    cairo_fill(cr);
    // The fill has used up the body path, so the same ellipse is built again, this time as a clip.
    // Its numbers must match those of the body above, or the band would stick out or fall short.
    cairo_save(cr);
    cairo_translate(cr, w * 0.55, h / 2);
    cairo_scale(cr, w * 0.38, h * 0.4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    // A plain rectangle over the full height is enough, since the clip cuts it to the curve of the
    // body.
    cairo_rectangle(cr, w * 0.5, 0, w * 0.08, h);
    set(cr, {1, 1, 1, 0.85});
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.55, h * 0.3);
    cairo_scale(cr, w * 0.25, h * 0.1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    set(cr, {1, 1, 1, 0.3});
    cairo_fill(cr);
    // The clip ends before the eye is drawn. cairo_reset_clip removes every clip on the context,
    // including one the caller may have set.
    cairo_reset_clip(cr);
    cairo_arc(cr, w * 0.75, h * 0.42, h * 0.1, 0, 2 * M_PI);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
    cairo_arc(cr, w * 0.77, h * 0.42, h * 0.05, 0, 2 * M_PI);
    set(cr, {0, 0, 0, 1});
    cairo_fill(cr);
}

// Draws a shape in the single colour c, which is set once and serves for the fills and strokes of
// the chosen branch. Kinds 0 to 4 are fixed shapes. Any other value draws a school of fish and is
// used as its seed, as with the 7 passed by registerSceneArt.
void silhouette(cairo_t* cr, double w, double h, Rgba c, int kind) {
    set(cr, c);
    if (kind == 0) { // a ship wreck
        cairo_move_to(cr, w * 0.05, h * 0.55);
        cairo_line_to(cr, w * 0.95, h * 0.45);
        cairo_line_to(cr, w * 0.8, h * 0.9);
        cairo_line_to(cr, w * 0.15, h * 0.95);
        cairo_close_path(cr);
        // Mast and yard join the hull in one path that is filled once. With a translucent colour,
        // separate fills would show darker patches where the parts cross.
        cairo_rectangle(cr, w * 0.45, h * 0.1, w * 0.04, h * 0.4);
        cairo_rectangle(cr, w * 0.3, h * 0.25, w * 0.3, h * 0.03);
        cairo_fill(cr);
    } else if (kind == 1) { // an octopus
        // From pi to 2 pi cairo draws the upper half of the circle, from left to right over the
        // top. The two lines then extend the head down to half the height, and the fill closes it.
        cairo_arc(cr, w / 2, h * 0.35, w * 0.25, M_PI, 2 * M_PI);
        cairo_line_to(cr, w * 0.75, h * 0.5);
        cairo_line_to(cr, w * 0.25, h * 0.5);
        cairo_fill(cr);
        // The arms start at 0.45, inside the head, so they join it without a gap. Their ends
        // spread evenly around the middle, from -37.5 to 37.5 pixels relative to their starts.
        // These offsets and the bend of 20 are pixels and do not grow with the picture.
        for (int i = 0; i < 6; ++i) {
            double x = w * (0.28 + i * 0.09);
            cairo_move_to(cr, x, h * 0.45);
            cairo_curve_to(cr, x - 20, h * 0.7, x + 20, h * 0.8, x + (i - 2.5) * 15, h * 0.95);
        }
        cairo_set_line_width(cr, w * 0.05);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else if (kind == 2) { // a submarine
        roundRect(cr, w * 0.1, h * 0.4, w * 0.75, h * 0.35, h * 0.17);
        cairo_rectangle(cr, w * 0.4, h * 0.22, w * 0.2, h * 0.2);
        cairo_rectangle(cr, w * 0.48, h * 0.08, w * 0.03, h * 0.16);
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.85, h * 0.57);
        cairo_line_to(cr, w * 0.97, h * 0.42);
        cairo_line_to(cr, w * 0.97, h * 0.72);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (kind == 3) { // balloons
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            // The middle balloon hangs 0.08 of the height lower than the outer two, as i % 2 is 1
            // only for it.
            cairo_translate(cr, w * (0.3 + i * 0.2), h * (0.25 + (i % 2) * 0.08));
            cairo_scale(cr, 1, 1.2);
            cairo_arc(cr, 0, 0, w * 0.12, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_move_to(cr, w * (0.3 + i * 0.2), h * 0.4);
            // All three ropes end at the same point, 0.85 of the height, which lies inside the
            // basket drawn afterwards.
            cairo_line_to(cr, w * 0.5, h * 0.85);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        roundRect(cr, w * 0.4, h * 0.82, w * 0.2, h * 0.12, 6);
        cairo_fill(cr);
    } else if (kind == 4) { // an eel
        cairo_move_to(cr, w * 0.05, h * 0.6);
        // The body is one thick stroke along two joined curves. The eye in stage05_eel.png is
        // placed by hand on this line, so moving the curve means moving the eye as well.
        cairo_curve_to(cr, w * 0.3, h * 0.2, w * 0.5, h * 0.9, w * 0.75, h * 0.45);
        cairo_curve_to(cr, w * 0.85, h * 0.3, w * 0.92, h * 0.35, w * 0.95, h * 0.4);
        cairo_set_line_width(cr, h * 0.12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else { // a school of fish
        // The braces make this a direct initialisation with an explicit conversion from int. A
        // different kind above 4 gives a different arrangement of the seven fish.
        Rng rng{static_cast<uint32_t>(kind)};
        for (int i = 0; i < 7; ++i) {
            double x = rng.range(0.1, 0.8) * w, y = rng.range(0.15, 0.8) * h, s = rng.range(0.1, 0.2) * w;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // The scale applies to the ellipse only, giving half axes of s and 0.45 * s. After the
            // restore the tail is built in picture coordinates from the same centre and size.
            cairo_scale(cr, s, s * 0.45);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_move_to(cr, x - s * 0.8, y);
            cairo_line_to(cr, x - s * 1.4, y - s * 0.4);
            cairo_line_to(cr, x - s * 1.4, y + s * 0.4);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
}

// The detailed ship, used for both the menu and stage 2. Apart from the line widths and the sway
// of the weeds, the measures are fractions of w and h, so it fits both canvas sizes.
void wreck(cairo_t* cr, double w, double h) {
    // hull
    cairo_move_to(cr, w * 0.04, h * 0.5);
    cairo_line_to(cr, w * 0.96, h * 0.38);
    cairo_curve_to(cr, w * 0.9, h * 0.8, w * 0.7, h * 0.95, w * 0.2, h * 0.96);
    cairo_close_path(cr);
    fillV(cr, h * 0.38, h, hex(0xa8703a), hex(0x5a3418));
    // The planks get shorter and lower with i to follow the narrowing hull. The first runs from
    // 0.08 to 0.89 of the width, the fourth from 0.14 to 0.74.
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, w * 0.06 + i * 0.02 * w, h * (0.5 + i * 0.09));
        cairo_line_to(cr, w * 0.94 - i * 0.05 * w, h * (0.4 + i * 0.1));
    }
    set(cr, hex(0x3a2010, 0.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // portholes, broken mast
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w * (0.3 + i * 0.18), h * 0.6, h * 0.04, 0, 2 * M_PI);
        set(cr, hex(0x1a2a3a));
        cairo_fill_preserve(cr);
        set(cr, hex(0xd8b070));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, h * 0.45);
    // A turn of 0.35 radians, about 20 degrees, tips the mast to the right around its foot. The
    // restore comes after the fill here, so the gradient turns with the wood.
    cairo_rotate(cr, 0.35);
    cairo_rectangle(cr, -w * 0.02, -h * 0.4, w * 0.04, h * 0.42);
    fillV(cr, -h * 0.4, 0, hex(0x8a5a2a), hex(0x5a3418));
    cairo_restore(cr);
    // The weeds come last so that they stand in front of the hull.
    seaweed(cr, w * 0.15, h * 0.96, h * 0.3, w * 0.04, hex(0x3fbf6a), 10);
    seaweed(cr, w * 0.85, h * 0.9, h * 0.25, w * 0.04, hex(0x3fbf6a), -8);
}

// Builds the sign in layers: shadow, dark frame, lighter board, wood grain, title and at last the
// creatures in their bubbles. The margins are fixed pixels, so the canvas must be clearly larger
// than 40 by 80.
void titleBoard(cairo_t* cr, double w, double h, const std::string& title) {
    // The callback receives a context of its own and must draw the outline into t, not cr. The
    // outline lies 4 pixels lower than the frame drawn next.
    softShadow(cr, w, h, [&](cairo_t* t) { roundRect(t, 10, 14, w - 20, h - 24, 40); }, {0, 0, 0, 0.4}, 14, 0, 6);
    roundRect(cr, 10, 10, w - 20, h - 24, 40);
    set(cr, hex(0x6a3a14));
    cairo_fill(cr);
    roundRect(cr, 20, 20, w - 40, h - 44, 32);
    fillV(cr, 20, h - 24, hex(0xf0b870), hex(0xb07a3a));
    for (int i = 0; i < 4; ++i) {
        // Four grain lines share the height minus 80. For h = 260 they start at y = 50, 95, 140
        // and 185. The division is done in double because h is a double.
        cairo_move_to(cr, 30, 50 + i * (h - 80) / 4);
        cairo_curve_to(cr, w / 3, 40 + i * (h - 80) / 4, 2 * w / 3, 60 + i * (h - 80) / 4, w - 30,
                       50 + i * (h - 80) / 4);
    }
    set(cr, hex(0x7a4a1a, 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    fancyText(cr, title, "Lobster Two", true, true, h * 0.42, w / 2, h * 0.46, hex(0xfffbb0), hex(0xffa21e),
              hex(0x4a1a5a), h * 0.035, w * 0.85);
    for (int k = 1; k <= 4; ++k) {
        cairo_save(cr);
        double s = h * 0.2;
        cairo_translate(cr, w * (0.12 + (k - 1) * 0.25), h * 0.68);
        // The creature goes first and the bubble over it, so that it appears enclosed.
        paintCreature(cr, s, s, k);
        paintBubble(cr, s, s, k);
        cairo_restore(cr);
    }
}

// Draws 26 wavy bands and then fades the pixels of the surface directly. It needs a 32 bit image
// surface as target, and the fade covers everything already on that surface, not just the bands.
void caustics(cairo_t* cr, double w, double h, Rgba c) {
    // soft wavy light bands for the rotating wave overlays of the map
    Rng rng(21);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 26; ++i) {
        double y = rng.range(0, h), amp = rng.range(8, 26), ph = rng.range(0, 6.28);
        cairo_new_path(cr);
        // Each band is a polyline with a point every 8 pixels and makes about two full waves
        // across the width, since 6.28 is one period.
        for (int x = 0; x <= int(w); x += 8)
            cairo_line_to(cr, x, y + amp * std::sin(x / w * 6.28 * 2 + ph));
        cairo_set_line_width(cr, rng.range(6, 18));
        set(cr, alpha(c, rng.range(0.05, 0.16)));
        cairo_stroke(cr);
    }
    // fade to transparent towards the edge so the rotating picture has no corners
    cairo_surface_t* target = cairo_get_target(cr);
    // cairo may hold drawing back, so it has to be flushed before the pixels are read. Without
    // this the loop could work on incomplete data.
    cairo_surface_flush(target);
    int iw = cairo_image_surface_get_width(target), ih = cairo_image_surface_get_height(target);
    int stride = cairo_image_surface_get_stride(target);
    unsigned char* d = cairo_image_surface_get_data(target);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            // Distances are measured from the centre as fractions of the half size, so 1 is the
            // middle of an edge and the corners lie at about 1.41.
            double dx = (x - iw / 2.0) / (iw / 2.0), dy = (y - ih / 2.0) / (ih / 2.0);
            double f = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            // The picture stays at full strength up to 0.6 of the radius and then falls evenly to
            // zero at 1. At a distance of 0.8, f is 0.2 * 2.5 = 0.5. Beyond 1 the clamp has
            // already made it zero.
            f = std::min(1.0, f * 2.5);
            // Rows are found through stride, which counts bytes and may be larger than the width
            // times four. Only the step along the row counts in whole pixels.
            uint32_t* px = reinterpret_cast<uint32_t*>(d + y * stride) + x;
            uint32_t v = *px, out = 0;
            // All four bytes are scaled by the same factor. cairo stores colours multiplied by
            // alpha, so fading alpha alone would leave colours brighter than their alpha allows.
            // Treating the channels alike also makes the byte order irrelevant.
            for (int ch = 0; ch < 4; ++ch) out |= uint32_t(((v >> (8 * ch)) & 255) * f) << (8 * ch);
            *px = out;
        }
    // Tells cairo that the pixels changed behind its back, so it does not go on using an older
    // cached state.
    cairo_surface_mark_dirty(target);
}

void ropePiece(cairo_t* cr, double w, double h, bool curved, double f0, double f1, bool colour) {
    // a rope from (left, f0 of the height from the bottom) to (right, f1), or vertical for curves
    Rgba c = colour ? hex(0xfff4e0) : hex(0x9a9a9a);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    if (curved) {
        // The fractions count from the bottom but y counts from the top, hence 1 - f. With h = 209
        // and f0 = 0.086 the lower end lies at y = 191.
        double y0 = h * (1 - f0), y1 = h * (1 - f1);
        cairo_move_to(cr, w / 2, y0);
        // The two control points lie on opposite sides of the middle, which gives a vertical rope
        // with a slight S shape.
        cairo_curve_to(cr, w * 0.95, y0 + (y1 - y0) * 0.3, w * 0.05, y0 + (y1 - y0) * 0.7, w / 2, y1);
    } else {
        double y0 = h * (1 - f0), y1 = h * (1 - f1);
        cairo_move_to(cr, 4, y0);
        cairo_curve_to(cr, w * 0.45, y0 + h * 0.05, w * 0.55, y1 + h * 0.1, w - 4, y1);
    }
    cairo_set_line_width(cr, 12);
    set(cr, shade(c, -0.5));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 8);
    set(cr, c);
    cairo_stroke_preserve(cr);
    const double dash[] = {4, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 8);
    set(cr, shade(c, -0.25));
    cairo_stroke(cr);
    // The dash pattern is part of the context state, so it is switched off again, or later strokes
    // on this context would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A glossy ball with a white ring. The ring reaches 0.445 of the width from the centre, which
// leaves a small margin for the shadow. With locked set, a padlock is drawn on top.
void levelBubble(cairo_t* cr, double w, double h, Rgba c, bool locked) {
    softShadow(cr, w, h, [&](cairo_t* t) { cairo_arc(t, w / 2, h / 2 + 4, w * 0.42, 0, 2 * M_PI); },
               {0, 0, 0, 0.35}, 8);
    glossyBall(cr, w / 2, h / 2, w * 0.42, c);
    cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * M_PI);
    set(cr, {1, 1, 1, 0.9});
    cairo_set_line_width(cr, w * 0.05);
    cairo_stroke(cr);
    if (locked) {
        roundRect(cr, w * 0.36, h * 0.45, w * 0.28, h * 0.22, 5);
        set(cr, {1, 1, 1, 0.85});
        cairo_fill(cr);
        // The shackle is a half ring whose centre lies on the top edge of the lock body, so its
        // two ends meet the body. It reuses the white set above.
        cairo_arc(cr, w / 2, h * 0.45, w * 0.09, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, w * 0.04);
        cairo_stroke(cr);
    }
}

// Background of one map stage. s must be from 0 to 5, as it indexes kPalettes directly. Unlike
// seaScene it has no sand floor, and the seaweed grows from the bottom edge of the picture.
void stageBackground(cairo_t* cr, double w, double h, int s) {
    const Palette& p = kPalettes[s];
    cairo_rectangle(cr, 0, 0, w, h);
    // Later stages start slightly darker at the top: the shade is 0 for s = 0, -0.04 for s = 2 and
    // -0.1 for s = 5. The product is a double before the division, so nothing is cut off.
    fillV(cr, 0, h, shade(p.top, -0.1 * s / 5), p.bottom);
    lightRays(cr, w, h, 6, 0.1, 40 + s);
    Rng rng(100 + s);
    // With i below 5 and steps of 10 per stage, the rock seeds of two stages never coincide: stage
    // 0 uses 200 to 204, stage 1 uses 210 to 214.
    for (int i = 0; i < 5; ++i)
        rockShape(cr, rng.range(-0.1, 0.9) * w, h * rng.range(0.6, 0.85), rng.range(0.15, 0.3) * w, h * 0.12,
                  alpha(p.rock, 0.55), 200 + s * 10 + i);
    for (int i = 0; i < 6; ++i)
        seaweed(cr, rng.range(0.02, 0.98) * w, h, h * rng.range(0.1, 0.22), w * 0.03, alpha(p.plant, 0.8),
                rng.range(-25, 25));
    bubblesAround(cr, w, h, 30, 300 + s, 14);
}

} // namespace

// Enters every picture of this file in the registry and paints nothing itself. The painters are
// kept beyond this call, so the lambdas capture by value; a reference to a loop variable or local
// would dangle by the time they run.
void registerSceneArt() {
    // Background f1 takes palette 0 and seed 11, f5 takes palette 4 and seed 15. The number in the
    // file name is therefore one above the palette index.
    for (int i = 1; i <= 5; ++i)
        reg("WorldBackground/f" + std::to_string(i) + ".png", 540, 960,
            [i](cairo_t* cr, double w, double h) { seaScene(cr, w, h, kPalettes[i - 1], 10 + i); });
    // main menu
    reg("mainmenu/bg.png", 540, 960, [](cairo_t* cr, double w, double h) { seaScene(cr, w, h, kPalettes[0], 3); });
    reg("mainmenu/bubble.png", 64, 64, [](cairo_t* cr, double w, double h) {
        bubbleBall(cr, w / 2, h / 2, w * 0.45, {0.85, 0.95, 1, 1}, 0.18);
    });
    reg("maps/newmap/bubble_particle.png", 64, 64, [](cairo_t* cr, double w, double h) {
        bubbleBall(cr, w / 2, h / 2, w * 0.45, {0.85, 0.95, 1, 1}, 0.18);
    });
    reg("mainmenu/fish.png", 160, 96, [](cairo_t* cr, double w, double h) { smallFish(cr, w, h, hex(0xffb23a)); });
    // The left rock hugs the left edge and the right one mirrors the idea. Both gradients run from
    // dark at the outer edge to light towards the middle of the screen.
    reg("mainmenu/left_rock.png", 260, 520, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, w * 0.6, h * 0.1, w * 0.9, h * 0.5, w * 0.7, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        stop(p, 0, hex(0x2a3a5a));
        stop(p, 1, hex(0x5a7a9a));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        coral(cr, w * 0.5, h * 0.5, h * 0.2, hex(0xff7aa0), 5);
        seaweed(cr, w * 0.3, h, h * 0.3, w * 0.1, hex(0x3fbf6a), 15);
    });
    reg("mainmenu/right_rock.png", 260, 520, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w, 0);
        cairo_curve_to(cr, w * 0.4, h * 0.15, w * 0.1, h * 0.55, w * 0.3, h);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(w, 0, 0, 0);
        stop(p, 0, hex(0x2a3a5a));
        stop(p, 1, hex(0x5a7a9a));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        coral(cr, w * 0.6, h * 0.6, h * 0.2, hex(0xffb23a), 9);
    });
    reg("mainmenu/up_rock.png", 540, 200, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        // The top edge was drawn from left to right, so the lower edge has to run back from right
        // to left to give one closed shape. It hangs between 0.35 and 0.65 of the height, which is
        // 70 to 130 pixels.
        for (int i = 10; i >= 0; --i) cairo_line_to(cr, w * i / 10.0, h * (0.35 + 0.3 * std::fabs(std::sin(i * 1.3))));
        cairo_close_path(cr);
        fillV(cr, 0, h, hex(0x1a2a4a), hex(0x4a6a8a));
    });
    reg("mainmenu/longrope.png", 24, 520, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, w * 0.2, 0, w * 0.6, h);
        fillV(cr, 0, h, hex(0xd8a870), hex(0xa8783a));
        // The slanted strands repeat every 14 pixels and drop 9 pixels across the rope. They are
        // collected into one path and stroked together.
        for (double y = 0; y < h; y += 14) {
            cairo_move_to(cr, w * 0.2, y);
            cairo_line_to(cr, w * 0.8, y + 9);
        }
        set(cr, hex(0x6a4a1a, 0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    // One even colour over the whole canvas, so the size carries no detail and the picture can be
    // stretched freely.
    reg("mainmenu/overlay_filter.png", 16, 16, [](cairo_t* cr, double, double) {
        set(cr, {0, 0.05, 0.15, 0.7});
        cairo_paint(cr);
    });
    reg("mainmenu/rayset.png", 540, 720, [](cairo_t* cr, double w, double h) { lightRays(cr, w, h, 9, 0.28, 77); });
    reg("mainmenu/sea_weed1.png", 110, 360, [](cairo_t* cr, double w, double h) {
        // The height of 0.98 keeps the tip inside the canvas. At the sides the foot spans 27.5 to
        // 82.5 of the 110 pixels, and a sway of 18 moves the control points to no less than 9.5
        // from the edge.
        seaweed(cr, w / 2, h, h * 0.98, w * 0.5, hex(0xd8f0d8), 18);
    });
    reg("mainmenu/sea_weed2.png", 110, 360, [](cairo_t* cr, double w, double h) {
        seaweed(cr, w / 2, h, h * 0.98, w * 0.5, hex(0x3fbf6a), -18);
    });
    reg("mainmenu/sea_weed4.png", 140, 420, [](cairo_t* cr, double w, double h) {
        seaweed(cr, w * 0.35, h, h * 0.95, w * 0.3, hex(0x2f9f5a), 14);
        seaweed(cr, w * 0.65, h, h * 0.75, w * 0.28, hex(0x5ad07a), -14);
    });
    reg("mainmenu/sea_weed5.png", 140, 300, [](cairo_t* cr, double w, double h) {
        seaweed(cr, w * 0.5, h, h * 0.95, w * 0.4, hex(0xd05aa0), 10);
    });
    reg("mainmenu/ship_wreck.png", 420, 300, wreck);
    // Kind 7 has no shape of its own in silhouette, so it gives the school of fish with 7 as the
    // seed.
    reg("mainmenu/silh1.png", 320, 180,
        [](cairo_t* cr, double w, double h) { silhouette(cr, w, h, hex(0x0a2a5a, 0.45), 7); });
    reg("mainmenu/silh2.png", 420, 200, [](cairo_t* cr, double w, double h) {
        // a distant whale
        cairo_save(cr);
        cairo_translate(cr, w * 0.45, h * 0.5);
        // The body ends at 0.83 of the width and the tail starts at 0.8, so they overlap. Both are
        // in one path and filled once, which keeps the translucent colour even at the joint.
        cairo_scale(cr, w * 0.38, h * 0.28);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_move_to(cr, w * 0.8, h * 0.5);
        cairo_line_to(cr, w * 0.98, h * 0.25);
        cairo_line_to(cr, w * 0.95, h * 0.7);
        cairo_close_path(cr);
        set(cr, hex(0x0a2a5a, 0.4));
        cairo_fill(cr);
    });
    reg("mainmenu/silh_balloon.png", 220, 320,
        [](cairo_t* cr, double w, double h) { silhouette(cr, w, h, hex(0x0a2a5a, 0.35), 3); });
    reg("mainmenu/title_board.png", 480, 260,
        [](cairo_t* cr, double w, double h) { titleBoard(cr, w, h, "Fizzlemoor"); });
    // splash
    reg("splash/splash_bg.png", 540, 960, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        // The outer radius is 672 pixels, while the farthest corners are about 593 away from the
        // centre. The gradient thus covers the whole canvas without a flat border.
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h * 0.45, 0, w / 2, h * 0.45, h * 0.7);
        stop(p, 0, hex(0x8aeaff));
        stop(p, 1, hex(0x0f3f8a));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        lightRays(cr, w, h, 8, 0.2, 5);
        bubblesAround(cr, w, h, 40, 9, 16);
    });
    reg("splash/logo.png", 480, 300, [](cairo_t* cr, double w, double h) {
        for (int k = 1; k <= 4; ++k) {
            double s = h * 0.3;
            cairo_save(cr);
            // Odd creatures sit at 0.02 of the height and even ones at 0.08, which gives a zigzag
            // row. The title is drawn after them and covers whatever reaches into it.
            cairo_translate(cr, w * (0.1 + (k - 1) * 0.22), h * (k % 2 ? 0.02 : 0.08));
            paintCreature(cr, s, s, k);
            paintBubble(cr, s, s, k);
            cairo_restore(cr);
        }
        fancyText(cr, "Fizzlemoor", "Lobster Two", true, true, h * 0.38, w / 2, h * 0.62, hex(0xfffbb0),
                  hex(0xffa21e), hex(0x2a1a6a), h * 0.03, w * 0.95);
    });
    // the level map
    reg("ocean_floor.png", 1024, 1024, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillV(cr, 0, h, hex(0x3ab4e0), hex(0x1f6fb0));
        lightRays(cr, w, h * 0.8, 8, 0.12, 61);
        cairo_move_to(cr, 0, h * 0.78);
        // The sand line swings between 0.75 and 0.81 of the height. The specks below start at
        // 0.82, so their centres lie on sand even under the deepest dip.
        for (int i = 0; i <= 16; ++i) cairo_line_to(cr, w * i / 16.0, h * (0.78 + 0.03 * std::sin(i * 1.1)));
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        fillV(cr, h * 0.75, h, hex(0xf6d89a), hex(0xc89a5a));
        Rng rng(62);
        for (int i = 0; i < 40; ++i) {
            cairo_arc(cr, rng.range(0, w), rng.range(h * 0.82, h), rng.range(2, 6), 0, 2 * M_PI);
            set(cr, hex(0xa8783a, 0.35));
            cairo_fill(cr);
        }
        for (int i = 0; i < 6; ++i) coral(cr, rng.range(0.05, 0.95) * w, h * 0.9, h * 0.18, hex(0xff7aa0), 70 + i);
    });
    for (int s = 0; s < 6; ++s) {
        char name[32];
        // The index counts from 0 but the file names from 01, so s = 0 gives stage01_bg.png. reg
        // takes a std::string, so the buffer may be reused in the next round.
        std::snprintf(name, sizeof name, "stage%02d_bg.png", s + 1);
        reg(name, 1024, 1024, [s](cairo_t* cr, double w, double h) { stageBackground(cr, w, h, s); });
    }
    reg("stage01_fish_body.png", 200, 120, [](cairo_t* cr, double w, double h) { smallFish(cr, w, h, hex(0xff7a3a)); });
    reg("stage01_fish_tail.png", 80, 90, [](cairo_t* cr, double w, double h) {
        // The tail narrows to a point at the middle of its right side and opens to the left, which
        // suits the fish body that looks right.
        cairo_move_to(cr, w, h / 2);
        cairo_line_to(cr, 0, 0);
        cairo_curve_to(cr, w * 0.3, h * 0.4, w * 0.3, h * 0.6, 0, h);
        cairo_close_path(cr);
        fillV(cr, 0, h, hex(0xffb07a), hex(0xd0501a));
    });
    reg("stage01_fish_fin.png", 60, 50, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, 0, h);
        cairo_curve_to(cr, w * 0.2, 0, w, 0, w, h * 0.3);
        cairo_close_path(cr);
        fillV(cr, 0, h, hex(0xffd07a), hex(0xe07a2a));
    });
    // With a size of 234 the coral rises at most about 214 pixels, plus 8 for a tip, so it stays
    // inside the 260 pixel canvas.
    reg("stage01_coral.png", 260, 260,
        [](cairo_t* cr, double w, double h) { coral(cr, w / 2, h * 0.98, h * 0.9, hex(0xff7aa0), 33); });
    reg("stage02_shipwreck.png", 520, 360, wreck);
    reg("stage02_octopus.png", 260, 280, [](cairo_t* cr, double w, double h) {
        silhouette(cr, w, h, hex(0xc04a8a), 1);
        // The eyes are placed to fit the head that silhouette draws for kind 1, centred on half
        // the width and 0.35 of the height. Changing that shape means adjusting them.
        cairo_arc(cr, w * 0.42, h * 0.3, w * 0.06, 0, 2 * M_PI);
        cairo_arc(cr, w * 0.58, h * 0.3, w * 0.06, 0, 2 * M_PI);
        set(cr, {1, 1, 1, 1});
        cairo_fill(cr);
        cairo_arc(cr, w * 0.43, h * 0.31, w * 0.03, 0, 2 * M_PI);
        cairo_arc(cr, w * 0.59, h * 0.31, w * 0.03, 0, 2 * M_PI);
        set(cr, {0, 0, 0, 1});
        cairo_fill(cr);
    });
    reg("stage02_octopus_lids.png", 90, 40, [](cairo_t* cr, double w, double h) {
        for (int i = 0; i < 2; ++i) {
            // Two upper half discs with a radius of 18 pixels, slightly larger than the 15.6 pixel
            // eyes of stage02_octopus.png.
            cairo_arc(cr, w * (0.25 + i * 0.5), h * 0.6, w * 0.2, M_PI, 2 * M_PI);
            set(cr, hex(0xa03a72));
            cairo_fill(cr);
        }
    });
    reg("stage02_knife.png", 40, 140, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 0);
        cairo_line_to(cr, w * 0.85, h * 0.6);
        cairo_line_to(cr, w * 0.15, h * 0.6);
        cairo_close_path(cr);
        fillV(cr, 0, h * 0.6, hex(0xf0f4f8), hex(0x9aa6b6));
        roundRect(cr, w * 0.25, h * 0.6, w * 0.5, h * 0.4, 5);
        set(cr, hex(0x6a3a14));
        cairo_fill(cr);
    });
    reg("stage02_skeleton.png", 220, 120, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w * 0.2, h / 2);
        cairo_line_to(cr, w * 0.85, h / 2);
        // Spine and six ribs form one path and are stroked once. The skull comes afterwards and
        // covers the left end of the spine region.
        for (int i = 0; i < 6; ++i) {
            double x = w * (0.3 + i * 0.09);
            cairo_move_to(cr, x, h * 0.2);
            cairo_line_to(cr, x, h * 0.8);
        }
        set(cr, hex(0xf4f0e0));
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_arc(cr, w * 0.12, h / 2, h * 0.25, 0, 2 * M_PI);
        set(cr, hex(0xf4f0e0));
        cairo_fill(cr);
        cairo_arc(cr, w * 0.1, h * 0.45, h * 0.06, 0, 2 * M_PI);
        set(cr, hex(0x2a2a2a));
        cairo_fill(cr);
    });
    reg("stage02_pipe.png", 120, 220, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, w * 0.3, h * 0.1, w * 0.4, h * 0.9);
        // The gradient runs across the pipe with its light stop left of the middle, which makes
        // the flat rectangle look round.
        cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.3, 0, w * 0.7, 0);
        stop(p, 0, hex(0x5a6a7a));
        stop(p, 0.4, hex(0xb8c8d8));
        stop(p, 1, hex(0x4a5a6a));
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        roundRect(cr, w * 0.2, h * 0.05, w * 0.6, h * 0.1, 6);
        set(cr, hex(0x7a8a9a));
        cairo_fill(cr);
    });
    reg("stage03_submarine.png", 420, 240, [](cairo_t* cr, double w, double h) {
        roundRect(cr, w * 0.1, h * 0.4, w * 0.75, h * 0.38, h * 0.19);
        fillV(cr, h * 0.4, h * 0.78, hex(0xffe04a), hex(0xe0a01a));
        // The tower overlaps the hull from 0.4 to 0.44 of the height, so no gap shows. It has a
        // gradient of its own and therefore starts light again at its top.
        roundRect(cr, w * 0.38, h * 0.2, w * 0.22, h * 0.24, 10);
        fillV(cr, h * 0.2, h * 0.44, hex(0xffe04a), hex(0xe0a01a));
        cairo_rectangle(cr, w * 0.48, h * 0.05, w * 0.03, h * 0.16);
        set(cr, hex(0x7a8a9a));
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, w * (0.25 + i * 0.17), h * 0.57, h * 0.07, 0, 2 * M_PI);
            set(cr, hex(0x8ad8ff));
            cairo_fill_preserve(cr);
            set(cr, hex(0x7a5a10));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
    });
    reg("stage03_propeller.png", 80, 120, [](cairo_t* cr, double w, double h) {
        for (int i = 0; i < 2; ++i) {
            cairo_save(cr);
            cairo_translate(cr, w / 2, h / 2);
            cairo_scale(cr, w * 0.25, h * 0.45);
            // In the scaled space each blade is a circle of radius 0.5 whose edge touches the hub
            // at 0. On the 120 pixel canvas the upper blade runs from y = 60 up to y = 6. The hub
            // drawn last hides the joint.
            cairo_arc(cr, 0, i ? 0.5 : -0.5, 0.5, 0, 2 * M_PI);
            cairo_restore(cr);
            set(cr, hex(0x9aa6b6));
            cairo_fill(cr);
        }
        cairo_arc(cr, w / 2, h / 2, w * 0.12, 0, 2 * M_PI);
        set(cr, hex(0x4a5a6a));
        cairo_fill(cr);
    });
    reg("stage03_diver.png", 200, 260, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h * 0.22, w * 0.2, 0, 2 * M_PI);
        fillV(cr, 0, h * 0.42, hex(0xffd070), hex(0xc08a2a));
        cairo_arc(cr, w / 2, h * 0.22, w * 0.12, 0, 2 * M_PI);
        set(cr, hex(0x8ad8ff));
        cairo_fill(cr);
        roundRect(cr, w * 0.3, h * 0.4, w * 0.4, h * 0.35, 20);
        set(cr, hex(0x2f6aaa));
        cairo_fill(cr);
        // The legs begin at 0.72, above the lower end of the body at 0.75, so the parts overlap.
        roundRect(cr, w * 0.3, h * 0.72, w * 0.15, h * 0.26, 8);
        roundRect(cr, w * 0.55, h * 0.72, w * 0.15, h * 0.26, 8);
        set(cr, hex(0x1f4a7a));
        cairo_fill(cr);
    });
    reg("stage03_crab_masked.png", 180, 150, [](cairo_t* cr, double w, double h) {
        // Passing 1.2 times the height gives the creature a square box of 180 by 180. Whatever it
        // draws below row 150 falls outside the canvas. stage04_crab.png uses the same numbers, so
        // both crabs have the same size and place.
        paintCreature(cr, w, h * 1.2, 4);
        roundRect(cr, w * 0.3, h * 0.28, w * 0.4, h * 0.16, 10);
        set(cr, hex(0x8ad8ff, 0.7));
        cairo_fill_preserve(cr);
        set(cr, hex(0x2a2a2a));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    });
    reg("stage04_balloon.png", 120, 200, [](cairo_t* cr, double w, double h) {
        // The string is drawn first and starts at 0.6 of the height, just inside the balloon,
        // which ends at 0.62 and covers the start.
        cairo_move_to(cr, w / 2, h * 0.6);
        cairo_curve_to(cr, w * 0.4, h * 0.75, w * 0.6, h * 0.85, w / 2, h);
        set(cr, {1, 1, 1, 0.8});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, w / 2, h * 0.32);
        cairo_scale(cr, w * 0.42, h * 0.3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        // The small inner circle lies up and left of the outer one, which moves the highlight to
        // that side.
        cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.35, h * 0.2, 2, w / 2, h * 0.32, w * 0.5);
        stop(p, 0, {1, 1, 1, 1});
        stop(p, 1, {0.85, 0.85, 0.85, 1});
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    reg("stage04_lobster.png", 260, 180, [](cairo_t* cr, double w, double h) {
        paintCreature(cr, w, h * 1.3, 4);
        cairo_move_to(cr, w * 0.5, h * 0.8);
        cairo_line_to(cr, w * 0.5, h);
        set(cr, hex(0xb02020));
        cairo_set_line_width(cr, 14);
        cairo_stroke(cr);
    });
    reg("stage04_crab.png", 180, 150, [](cairo_t* cr, double w, double h) { paintCreature(cr, w, h * 1.2, 4); });
    reg("stage05_eel.png", 360, 160, [](cairo_t* cr, double w, double h) {
        silhouette(cr, w, h, hex(0x3a8a5a), 4);
        // This spot lies on the centre line of the curve that silhouette draws for kind 4, near
        // its right end.
        cairo_arc(cr, w * 0.9, h * 0.36, h * 0.03, 0, 2 * M_PI);
        set(cr, {1, 1, 0.6, 1});
        cairo_fill(cr);
    });
    reg("stage05_lamp.png", 100, 180, [](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, w * 0.45, 0, w * 0.1, h * 0.4);
        set(cr, hex(0x4a4a5a));
        cairo_fill(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h * 0.62, 0, w / 2, h * 0.62, w * 0.5);
        stop(p, 0, {1, 1, 0.8, 1});
        stop(p, 0.5, {1, 0.9, 0.3, 0.9});
        stop(p, 1, {1, 0.9, 0.3, 0});
        // The circle has the same radius as the gradient, where alpha reaches 0, so the glow ends
        // without a visible rim. It is painted over the lower end of the cord.
        cairo_arc(cr, w / 2, h * 0.62, w * 0.5, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    reg("stage05_bolt.png", 60, 120, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w * 0.6, 0);
        cairo_line_to(cr, w * 0.15, h * 0.55);
        cairo_line_to(cr, w * 0.5, h * 0.55);
        cairo_line_to(cr, w * 0.35, h);
        cairo_line_to(cr, w * 0.9, h * 0.4);
        cairo_line_to(cr, w * 0.55, h * 0.4);
        cairo_close_path(cr);
        fillV(cr, 0, h, hex(0xfffbb0), hex(0xffc21e));
    });
    reg("stage06_silhouette.png", 420, 260,
        [](cairo_t* cr, double w, double h) { silhouette(cr, w, h, hex(0x0a1a3a, 0.55), 2); });
    // closed stages show silhouettes of their characters
    const std::pair<const char*, int> silh[] = {{"maps/map_items_silh/wreck_silh_lq.png", 0},
                                                {"maps/map_items_silh/octopus_silh_lq.png", 1},
                                                {"maps/map_items_silh/submarine_silh_lq.png", 2},
                                                {"maps/map_items_silh/balloon_silh_lq.png", 3},
                                                {"maps/map_items_silh/eel_silh_lq.png", 4},
                                                {"maps/map_items_silh/fish_silh_lq.png", 7}};
    for (auto [n, k] : silh) {
        // A plain copy is needed because lambdas cannot capture structured bindings before C++20.
        int kind = k;
        reg(n, 256, 200, [kind](cairo_t* cr, double w, double h) { silhouette(cr, w, h, hex(0x0a1a3a, 0.5), kind); });
    }
    reg("maps/map_items/smoke.png", 64, 64, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        stop(p, 0, {1, 1, 1, 0.9});
        stop(p, 0.5, {1, 1, 1, 0.45});
        stop(p, 1, {1, 1, 1, 0});
        cairo_set_source(cr, p);
        // Painting the whole canvas is enough here. Past its last stop the gradient keeps that
        // stop's colour, and this one has alpha 0, so the corners stay transparent.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
    reg("maps/newmap/blurry_blub.png", 64, 64, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        stop(p, 0, {1, 1, 1, 0.15});
        // The strongest point lies at 0.7 of the radius, about 22 pixels out, with a faint centre.
        // This gives a blurred ring rather than a soft dot.
        stop(p, 0.7, {1, 1, 1, 0.6});
        stop(p, 0.85, {1, 1, 1, 0.35});
        stop(p, 1, {1, 1, 1, 0});
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
    reg("maps/newmap/bubble.png", 128, 128, [](cairo_t* cr, double w, double h) { levelBubble(cr, w, h, hex(0xff9a2e), false); });
    reg("maps/newmap/bubble_bw.png", 128, 128, [](cairo_t* cr, double w, double h) { levelBubble(cr, w, h, hex(0x9aa6b6), true); });
    reg("maps/newmap/bubble_b.png", 128, 128, [](cairo_t* cr, double w, double h) { levelBubble(cr, w, h, hex(0x4a5a70), true); });
    reg("maps/newmap/cloud.png", 320, 160, [](cairo_t* cr, double w, double h) {
        Rng rng(88);
        for (int i = 0; i < 7; ++i) {
            // The ranges keep every puff inside the canvas: the largest radius is 56 pixels and
            // the centres stay at least 64 from each edge. Overlapping puffs add up, so two
            // centres on one spot would give an alpha of about 0.7.
            double x = rng.range(0.2, 0.8) * w, y = rng.range(0.4, 0.6) * h, r = rng.range(0.2, 0.35) * h;
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
            stop(p, 0, {1, 1, 1, 0.45});
            stop(p, 1, {1, 1, 1, 0});
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
    });
    reg("maps/newmap/coin_sheet.png", 512, 64, [](cairo_t* cr, double, double h) {
        // a spinning coin: the frames used lie at x = 64 ... 448
        for (int i = 0; i < 8; ++i) {
            // The width follows the cosine over half a turn: 1, 0.90, 0.62, 0.22, 0.22, 0.62,
            // 0.90, 1. The first and last frames are both full width, so an animation that skips
            // frame 0 still shows the whole turn.
            double squash = std::fabs(std::cos(i * M_PI / 7));
            cairo_save(cr);
            cairo_translate(cr, i * 64 + 32, h / 2);
            // A scale of 0 would make the matrix impossible to invert and put the context into an
            // error state. The lower limit of 0.1 rules that out if the number of frames changes;
            // the present eight stay above it.
            cairo_scale(cr, std::max(0.1, squash), 1);
            cairo_arc(cr, 0, 0, 28, 0, 2 * M_PI);
            set(cr, hex(0xb87800));
            cairo_fill(cr);
            cairo_arc(cr, 0, 0, 25, 0, 2 * M_PI);
            cairo_pattern_t* p = cairo_pattern_create_radial(-8, -9, 0, 0, 0, 26);
            stop(p, 0, hex(0xfff6a8));
            stop(p, 1, hex(0xe09a00));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            starPath(cr, 0, 1, 12, 5, 5);
            set(cr, hex(0xfff2a0));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    });
    // Shared painter for the coloured and the grey divider. It captures nothing, so the two
    // registered lambdas can each hold a copy.
    auto divider = [](cairo_t* cr, double w, double h, bool colour) {
        Rgba rock = colour ? hex(0x8a6a4a) : hex(0x6a6a6a), top = colour ? hex(0xd8b070) : hex(0xb0b0b0);
        cairo_move_to(cr, 0, h * 0.3);
        for (int i = 0; i <= 32; ++i) cairo_line_to(cr, w * i / 32.0, h * (0.25 + 0.2 * std::fabs(std::sin(i * 2.1))));
        cairo_line_to(cr, w, h * 0.8);
        // The lower edge runs back from right to left to close the strip. The top edge lies
        // between 0.25 and 0.45 of the height and this one between 0.7 and 0.9, so they never
        // cross.
        for (int i = 32; i >= 0; --i) cairo_line_to(cr, w * i / 32.0, h * (0.7 + 0.2 * std::fabs(std::sin(i * 1.3))));
        cairo_close_path(cr);
        fillV(cr, 0, h, top, rock);
        Rng rng(4);
        // Only the coloured version gets corals; the grey one stays bare rock.
        for (int i = 0; i < 12; ++i)
            if (colour) coral(cr, rng.range(0, w), h * 0.4, h * 0.5, hex(0xff7aa0), 90 + i);
    };
    reg("maps/newmap/divider2.png", 1024, 96, [divider](cairo_t* cr, double w, double h) { divider(cr, w, h, true); });
    reg("maps/newmap/divider2_bw.png", 1024, 96, [divider](cairo_t* cr, double w, double h) { divider(cr, w, h, false); });
    reg("maps/newmap/lightbg.png", 256, 256, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        stop(p, 0, {1, 1, 0.85, 1});
        stop(p, 0.4, {1, 0.95, 0.5, 0.6});
        stop(p, 1, {1, 0.9, 0.4, 0});
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
    reg("maps/newmap/waves.png", 512, 512, [](cairo_t* cr, double w, double h) { caustics(cr, w, h, {1, 1, 1, 1}); });
    reg("maps/newmap/waves_bw.png", 512, 512,
        [](cairo_t* cr, double w, double h) { caustics(cr, w, h, {0.6, 0.6, 0.6, 1}); });
    // ropes between level bubbles: curves are sized so the part between the end fractions has the
    // reference length, ascending ropes so that it spans the reference height
    const double crvLen[3] = {175, 225, 450}, crvA[3] = {0.086, 0.06, 0.03}, crvB[3] = {0.925, 0.95, 0.97};
    const double ascDy[3] = {100, 130, 140}, ascA[3] = {0.133, 0.094, 0.082}, ascB[3] = {0.855, 0.91, 0.92};
    for (int colour = 0; colour < 2; ++colour)
        for (int v = 0; v < 3; ++v) {
            // Both colour versions have the same sizes and differ only in the bw_ prefix and the
            // rope colour, so one can replace the other in place.
            std::string pre = std::string("maps/newmap/") + (colour ? "" : "bw_");
            // The picture height is the wanted span divided by the fraction it covers. For the
            // first curve 175 / (0.925 - 0.086) gives 209 pixels, and 209 * 0.839 is again about
            // 175. Rounding moves the span by less than a pixel.
            int ch = int(std::round(crvLen[v] / (crvB[v] - crvA[v])));
            // The lambdas below cannot index the arrays later, as these are gone once this
            // function returns, so the values are copied out first.
            double a = crvA[v], b = crvB[v], a2 = ascA[v], b2 = ascB[v];
            reg(pre + "crv" + std::to_string(v + 1) + ".png", 48, ch,
                [a, b, colour](cairo_t* cr, double w, double h) { ropePiece(cr, w, h, true, a, b, colour); });
            // The same rule for the rising ropes: 100 / (0.855 - 0.133) gives 139 pixels. Their
            // width is fixed at 200, so only the height sets the slope.
            int ah = int(std::round(ascDy[v] / (ascB[v] - ascA[v])));
            reg(pre + "asc" + std::to_string(v + 1) + ".png", 200, ah,
                [a2, b2, colour](cairo_t* cr, double w, double h) { ropePiece(cr, w, h, false, a2, b2, colour); });
        }
}

} // namespace art
