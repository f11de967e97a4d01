/*
 * Turns a UTF-8 string into wrapped lines, then into a software-composed RGBA picture, and finally
 * into a textured quad. Setters that affect measurements go through relayout, which rebuilds the
 * lines, their widths and the content size. Setters that affect looks alone just raise dirty_.
 * renderToImage works from those stored lines: it stamps glyphs into coverage masks, then paints
 * shadow, outline and fill into one picture. draw uploads that picture and reuses the texture
 * until dirty_ is raised or another renderer is passed, while getGlyphBounds scans a picture of
 * its own and caches the box. Fonts come from a process-wide cache shared by the labels, so layout
 * and rendering can ask for them repeatedly at little cost.
 */
#include "platform/nodes/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/services/FileUtils.h"

namespace platform {

namespace {

// ---------------------------------------------------------------- fonts

bool ensureTtf() {
    // The result of the first call is kept, so a failed start is logged once and not tried again.
    static const bool ok = [] {
        if (TTF_WasInit()) return true;
        if (TTF_Init() != 0) {
            log::print("TTF_Init failed: %s", TTF_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

// Open fonts, one per file, size and outline thickness; kept for the life of the process
// (never destroyed, so no font is closed after SDL_ttf has shut down).
TTF_Font* openFont(const std::string& path, int size, int outline) {
    // Size and outline are part of the key because both are state of the TTF_Font itself. Changing
    // them on a shared font would alter the measurements of other labels.
    static auto& fonts = *new std::map<std::tuple<std::string, int, int>, TTF_Font*>();
    if (path.empty() || !ensureTtf()) return nullptr;
    const auto key = std::make_tuple(path, size, outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        log::print("cannot open font %s: %s", path.c_str(), TTF_GetError());
    } else {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    // A failed open is stored as null too, so later calls return null from the cache without
    // touching the disk or logging again.
    fonts[key] = f;
    return f;
}

// Tries the usual DejaVu location first, then walks the font directories. An exact name match ends
// the walk at once, while the first ".ttf" met is remembered as a substitute. The result is empty
// when neither turns up. The error_code overloads keep an unreadable directory from throwing.
std::string findFontFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string preferred = "/usr/share/fonts/truetype/dejavu/" + fileName;
    if (fs::exists(preferred, ec)) return preferred;
    static const char* dirs[] = {"/usr/share/fonts", "/usr/local/share/fonts", "/usr/share/fonts/TTF",
                                 "/usr/X11R6/lib/X11/fonts"};
    std::string anyTtf;
    for (const char* dir : dirs) {
        if (!fs::is_directory(dir, ec)) continue;
        for (auto entry = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
             !ec && entry != fs::recursive_directory_iterator(); entry.increment(ec)) {
            if (!entry->is_regular_file(ec)) continue;
            const std::string name = entry->path().filename().string();
            if (name == fileName) return entry->path().string();
            if (anyTtf.empty() && entry->path().extension() == ".ttf") anyTtf = entry->path().string();
        }
    }
    return anyTtf;
}

// The system font file: DejaVu Sans (bold when asked), or the first TrueType font found.
const std::string& systemFontPath(bool bold) {
    // The disk search runs once per process for each face. regular must be declared before
    // boldPath, whose initialiser reads it.
    static const std::string regular = findFontFile("DejaVuSans.ttf");
    static const std::string boldPath = [] {
        std::string p = findFontFile("DejaVuSans-Bold.ttf");
        return p.empty() ? regular : p;
    }();
    return bold ? boldPath : regular;
}

// Rounds to the nearest whole size and keeps it at 1 or more: 12.5 becomes 13 and 0.2 becomes 1.
// Layout and rendering both go through this, so they share the same cached font.
int pointSize(float fontSize) { return std::max(1, int(std::lround(fontSize))); }

// Returns 0 for a null font, an empty string or a failed measurement, so callers can compare
// widths without checking the font first.
int measure(TTF_Font* font, const std::string& s) {
    if (!font || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Length in bytes of the UTF-8 sequence starting at s[i].
std::size_t codePointLength(const std::string& s, std::size_t i) {
    // The leading bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A stray
    // continuation byte counts as one.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off at the end of the string is shortened to the bytes that remain. For a
    // valid i the result is at least 1, so loops that advance by it finish and do not run past the
    // end.
    return std::min(n, s.size() - i);
}

// Keeps empty parts: "a\n\nb" split at '\n' gives "a", "" and "b", which is how blank lines
// survive. An empty string gives one empty part.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = s.find(sep, start);
        if (pos == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// Splits one paragraph into lines no wider than width, breaking at spaces and, inside words too
// long for a line, between characters.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int width, std::vector<std::string>& out) {
    // A width of 0 means no wrapping. With a null font the measured width is 0, so the paragraph
    // also stays whole.
    if (width <= 0 || measure(font, paragraph) <= width) {
        out.push_back(paragraph);
        return;
    }
    std::string line;
    // Greedy filling: words join the current line while the result still fits. Two spaces in a row
    // yield an empty word, which keeps the extra space inside a line but adds nothing at its
    // start.
    for (std::string word : split(paragraph, ' ')) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (measure(font, candidate) <= width) {
            line = candidate;
            continue;
        }
        // The word does not fit behind the current text, so that line is finished and the word
        // starts afresh. The space between them is dropped.
        if (!line.empty()) {
            out.push_back(line);
            line.clear();
        }
        // Break a word that alone is too wide.
        while (measure(font, word) > width) {
            std::size_t cut = 0;
            // Finds the longest prefix that fits, moving by whole code points so that no UTF-8
            // sequence is split. The cut > 0 test accepts the first character even if it is too
            // wide, otherwise the outer loop would never end. With a width of 10 and characters 4
            // wide, "abcde" gives "ab" and "cd", and "e" is left to start the next line.
            while (cut < word.size()) {
                const std::size_t next = cut + codePointLength(word, cut);
                if (cut > 0 && measure(font, word.substr(0, next)) > width) break;
                cut = next;
            }
            out.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    out.push_back(line);
}

// Coverage (0..255) of rendered glyphs in a box, row 0 at the top.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> a;
    Mask(int w_, int h_) : w(w_), h(h_), a(std::size_t(w_) * std::size_t(h_), 0) {}
    // Reads outside the box give 0, so blur can sample past the edges without bounds checks of its
    // own.
    uint8_t at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : a[std::size_t(y) * w + x]; }
};

// Adds the alpha of a rendered line at (x0, y0), keeping the larger coverage where glyphs overlap.
void stamp(Mask& m, TTF_Font* font, const std::string& text, int x0, int y0) {
    if (!font || text.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    // RGBA32 fixes the byte order as R, G, B, A on any endianness, which is why the coverage can
    // be read at byte 3 of each pixel below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return;
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows and columns outside the mask are skipped, so text larger than the label's box is
        // clipped instead of writing out of bounds.
        const int ty = y0 + y;
        if (ty < 0 || ty >= m.h) continue;
        // Rows are stepped by pitch, since a surface row may be padded beyond four bytes per
        // pixel.
        const uint8_t* row = pixels + std::size_t(y) * std::size_t(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= m.w) continue;
            uint8_t& dst = m.a[std::size_t(ty) * m.w + tx];
            dst = std::max(dst, row[x * 4 + 3]);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

// Box blur of the given radius, applied horizontally then vertically.
Mask blur(const Mask& in, int radius) {
    // The result has the size of the input, so the caller must leave radius pixels of empty margin
    // or the soft edge is cut off.
    if (radius <= 0) return in;
    Mask tmp(in.w, in.h), out(in.w, in.h);
    // Two passes read 2 * span samples per pixel instead of span * span: 10 rather than 25 for
    // radius 2. With radius 1, a lone pixel of 255 becomes three of 85 after the first pass, then
    // a 3 by 3 block of 28.
    const int span = 2 * radius + 1;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += in.at(x + k, y);
            tmp.a[std::size_t(y) * in.w + x] = uint8_t(sum / span);
        }
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += tmp.at(x, y + k);
            out.a[std::size_t(y) * in.w + x] = uint8_t(sum / span);
        }
    return out;
}

// Paints colour c with coverage m over the picture (straight alpha), the mask's (0,0) at (ox, oy).
void paint(Image& img, const Mask& m, int ox, int oy, const Color4B& c) {
    std::vector<uint8_t>& data = img.getData();
    const int w = img.getWidth(), h = img.getHeight();
    for (int y = 0; y < m.h; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < m.w; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= w) continue;
            // Source alpha is the glyph coverage scaled by the colour's own alpha.
            const float sa = m.a[std::size_t(y) * m.w + x] / 255.f * (c.a / 255.f);
            // Besides saving work, this keeps oa above zero, which mix divides by.
            if (sa <= 0) continue;
            uint8_t* px = &data[(std::size_t(ty) * w + tx) * 4];
            const float da = px[3] / 255.f;
            // Standard "over" blending for straight alpha: colours are weighted by their alpha and
            // divided by the resulting alpha. Full coverage of a colour with alpha 128 gives sa of
            // about 0.502; over opaque black, a channel of 200 becomes 100 and the alpha stays
            // 255.
            const float oa = sa + da * (1 - sa);
            auto mix = [&](uint8_t src, uint8_t dst) {
                return uint8_t(std::lround((src * sa + dst * da * (1 - sa)) / oa));
            };
            px[0] = mix(c.r, px[0]);
            px[1] = mix(c.g, px[1]);
            px[2] = mix(c.b, px[2]);
            px[3] = uint8_t(std::lround(oa * 255.f));
        }
    }
}

} // namespace

// ---------------------------------------------------------------- creation

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return makeAutoreleasedWith<Label>(
        [&](Label* l) { return l->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return makeAutoreleasedWith<Label>(
        [&](Label* l) { return l->initWithSystemFont(text, fontName, fontSize, dimensions, hAlign, vAlign); });
}

Label* Label::create() { return makeAutoreleased<Label>(); }

bool Label::init() {
    return initCommon("", systemFontPath(false), 12, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // The size has to be set before setFontFile, which test-opens the font at fontSize_. The path
    // it settles on, fallback included, is left in fontPath_ and passed on from there.
    fontSize_ = fontSize;
    setFontFile(fontFile);
    return initCommon(text, fontPath_, fontSize, dimensions, hAlign, vAlign);
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return initCommon(text, resolveSystemFont(fontName), fontSize, dimensions, hAlign, vAlign);
}

std::string Label::resolveSystemFont(const std::string& fontName) {
    std::string path;
    // A font file given as the system font name is used when it exists, and reported when not.
    const std::size_t dot = fontName.find_last_of('.');
    // Without a dot the extension stays empty; calling substr with npos would throw.
    std::string ext = dot == std::string::npos ? "" : fontName.substr(dot);
    // The extension is compared in lower case, so "Title.TTF" is treated as a file. The unsigned
    // char parameter matters because std::tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ttf" || ext == ".otf") {
        FileUtils* fu = FileUtils::getInstance();
        path = fu->fullPathForFilename(fontName);
        if (path.empty())
            fu->reportMissing(fontName);
        else
            fu->noteOpened(fontName);
    }
    // Reached by plain names and by font files that were not found. The search for "Bold" is
    // case-sensitive and covers the whole name, so a missing "Title-Bold.ttf" still gets the bold
    // face.
    if (path.empty()) path = systemFontPath(fontName.find("Bold") != std::string::npos);
    return path;
}

void Label::setSystemFontName(const std::string& fontName) {
    const std::string path = resolveSystemFont(fontName);
    // Resolved paths are compared, not names, so two names that lead to the same file cause no new
    // layout.
    if (path == fontPath_) return;
    fontPath_ = path;
    relayout();
}

int Label::getStringLength() const {
    int n = 0;
    // Steps by code point, so a two-byte "é" counts once, while a separate combining mark counts
    // on its own.
    for (std::size_t i = 0; i < text_.size(); i += codePointLength(text_, i)) ++n;
    return n;
}

bool Label::initCommon(const std::string& text, const std::string& fontPath, float fontSize,
                       const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // The fields below are assigned directly instead of through the setters, so that one relayout
    // covers them all.
    if (!Node::init()) return false;
    text_ = text;
    fontPath_ = fontPath;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    relayout();
    return true;
}

// ---------------------------------------------------------------- settings

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(fontFile);
    if (full.empty()) {
        fu->reportMissing(fontFile);
        full = systemFontPath(false);
    } else {
        fu->noteOpened(fontFile);
        // A file that exists but cannot be opened as a font also ends in the system font. The
        // opened font stays in the cache, ready for the layout that follows.
        if (!openFont(full, pointSize(fontSize_), 0)) {
            log::print("font %s cannot be read; using the system font", fontFile.c_str());
            full = systemFontPath(false);
        }
    }
    if (full == fontPath_) return;
    fontPath_ = full;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // Colour has no influence on line breaks or size, so the layout is kept and the picture alone
    // is redone.
    dirty_ = true;
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    outlineColor_ = color;
    outlineSize_ = std::max(0, outlineSize);
    // The outline narrows the wrapping width and enlarges the text block, so a new layout is
    // needed and not just a new picture.
    relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(0, blur);
    // The shadow does not change the content size. renderToImage gives it room as padding around
    // the content box.
    dirty_ = true;
}

void Label::disableEffect() {
    shadowEnabled_ = false;
    outlineSize_ = 0;
    relayout();
}

void Label::setAlignment(TextHAlignment h) {
    hAlign_ = h;
    dirty_ = true;
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    dirty_ = true;
}

void Label::setHorizontalAlignment(TextHAlignment h) { setAlignment(h); }

void Label::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
    dirty_ = true;
}

void Label::setDimensions(float width, float height) {
    // Negative sizes become 0, which stands for "not fixed" in that direction.
    dimensions_ = Size(std::max(0.f, width), std::max(0.f, height));
    relayout();
}

void Label::setWidth(float width) { setDimensions(width, dimensions_.height); }
void Label::setHeight(float height) { setDimensions(dimensions_.width, height); }

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.f, width);
    relayout();
}

void Label::setLineHeight(float height) {
    lineHeight_ = std::max(0.f, height);
    relayout();
}

// An explicit height wins, then the font's own line skip, then the font size when no font could be
// opened.
float Label::getLineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    TTF_Font* font = openFont(fontPath_, pointSize(fontSize_), 0);
    return font ? float(TTF_FontLineSkip(font)) : fontSize_;
}

float Label::wrapWidth() const {
    // A fixed width takes precedence over the maximum line width.
    const float w = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    // The outline takes its thickness on both sides: width 100 with outline 3 leaves 94 for
    // glyphs. The lower limit of 1 matters because 0 means no wrapping, so a thick outline in a
    // narrow box must not reach it.
    return w > 0 ? std::max(1.f, w - 2.f * outlineSize_) : 0.f;
}

// ---------------------------------------------------------------- layout

void Label::relayout() {
    dirty_ = true;
    glyphBoundsValid_ = false;
    lines_.clear();
    lineWidths_.clear();
    TTF_Font* font = openFont(fontPath_, pointSize(fontSize_), 0);
    // Empty text leaves no lines at all, whereas split would have produced one empty line.
    if (!text_.empty()) {
        const int wrap = int(std::floor(wrapWidth()));
        for (const std::string& paragraph : split(text_, '\n')) wrapParagraph(font, paragraph, wrap, lines_);
    }
    int widest = 0;
    for (const std::string& line : lines_) {
        // Widths are measured without the outline. Its two sides are added to the widest line here
        // and to each line in renderToImage.
        lineWidths_.push_back(measure(font, line));
        widest = std::max(widest, lineWidths_.back());
    }
    if (lines_.empty() || !font) {
        textSize_ = Size::ZERO;
    } else {
        const float lineHeight = getLineHeight();
        // The first line counts with the full font height and each further line adds one line
        // height. With font height 24, line height 20, outline 2 and three lines, the block is 24
        // + 40 + 4 = 68 high.
        textSize_ = Size(float(widest + 2 * outlineSize_),
                         float(TTF_FontHeight(font)) + lineHeight * float(lines_.size() - 1) + 2.f * outlineSize_);
    }
    // Each direction is decided separately, so a fixed width can go with a height that follows the
    // text.
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : textSize_.width,
                        dimensions_.height > 0 ? dimensions_.height : textSize_.height));
}

// ---------------------------------------------------------------- rendering

bool Label::renderToImage(Image& out, Vec2* originInPoints) const {
    const Size box = getContentSize();
    // Rounded up so that a fractional box does not lose its last row or column.
    const int W = int(std::ceil(box.width)), H = int(std::ceil(box.height));
    TTF_Font* font = openFont(fontPath_, pointSize(fontSize_), 0);
    if (lines_.empty() || W <= 0 || H <= 0 || !font) return false;
    // If the outlined font cannot be opened this stays null, and the label is rendered without its
    // outline.
    TTF_Font* outlineFont = outlineSize_ > 0 ? openFont(fontPath_, pointSize(fontSize_), outlineSize_) : nullptr;

    // Coverage of the glyphs and of their outline in the content box.
    Mask fill(W, H), outline(W, H);
    const int o = outlineSize_;
    const float lineHeight = getLineHeight();
    const float blockH = textSize_.height;
    float top = 0;
    // The offset of the block from the top: with a box of 100 and a block of 40 it is 30 when
    // centred and 60 at the bottom. It turns negative when the block is taller than the box, and
    // stamp then clips the overflow.
    if (vAlign_ == TextVAlignment::CENTER) top = (H - blockH) * 0.5f;
    if (vAlign_ == TextVAlignment::BOTTOM) top = H - blockH;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const float lw = float(lineWidths_[i] + 2 * o);
        float left = 0;
        if (hAlign_ == TextHAlignment::CENTER) left = (W - lw) * 0.5f;
        if (hAlign_ == TextHAlignment::RIGHT) left = W - lw;
        const int x = int(std::lround(left));
        const int y = int(std::lround(top + lineHeight * float(i)));
        if (outlineFont) stamp(outline, outlineFont, lines_[i], x, y);
        // The outlined rendering reaches o pixels beyond the glyphs on each side, so the fill
        // moves by o right and down to sit in its middle.
        stamp(fill, font, lines_[i], x + o, y + o);
    }

    // Room around the box for the shadow (image rows run downwards, so the y offset flips).
    int padL = 0, padR = 0, padT = 0, padB = 0, sx = 0, sy = 0;
    if (shadowEnabled_) {
        sx = int(std::lround(shadowOffset_.width));
        sy = int(std::lround(-shadowOffset_.height));
        // Each side grows just as far as the blurred, shifted shadow passes the box. With blur 3
        // and offset (2, -2), sx and sy are both 2, giving 1 on the left and top and 5 on the
        // right and bottom. A side the shadow moves well away from gets 0.
        padL = std::max(0, shadowBlur_ - sx);
        padR = std::max(0, shadowBlur_ + sx);
        padT = std::max(0, shadowBlur_ - sy);
        padB = std::max(0, shadowBlur_ + sy);
    }
    out = Image(W + padL + padR, H + padT + padB, 0);

    if (shadowEnabled_) {
        // The shadow is the silhouette of everything drawn, blurred, padded by the blur radius.
        const int b = shadowBlur_;
        // A margin of b on each side gives blur room to spread, as it does not enlarge its mask.
        Mask silhouette(W + 2 * b, H + 2 * b);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                silhouette.a[std::size_t(y + b) * silhouette.w + (x + b)] = std::max(fill.at(x, y), outline.at(x, y));
        // Subtracting b undoes the margin of the silhouette. In the example above this is 1 + 2 -
        // 3 = 0, so the blurred shadow starts exactly at the picture's edge.
        paint(out, blur(silhouette, b), padL + sx - b, padT + sy - b, shadowColor_);
    }
    // Painting goes from back to front: the shadow is already in the picture, the outline covers
    // it and the fill comes last.
    if (outlineFont) paint(out, outline, padL, padT, outlineColor_);
    paint(out, fill, padL, padT, textColor_);
    // The node's y axis points up, so the picture's lower-left corner lies padL left of and padB
    // below the content box's corner.
    if (originInPoints) *originInPoints = Vec2(float(-padL), float(-padB));
    return true;
}

Rect Label::getGlyphBounds() const {
    if (glyphBoundsValid_) return glyphBounds_;
    // Marked valid before rendering, so an empty result is cached as well and a label with nothing
    // to show is not rendered again on each call.
    glyphBoundsValid_ = true;
    glyphBounds_ = Rect();
    Image image;
    Vec2 origin;
    if (!renderToImage(image, &origin)) return glyphBounds_;
    // Pixels a reader sees: a quarter of full coverage or more (anti-aliasing fringes do not count).
    int x0 = image.getWidth(), x1 = -1, y0 = image.getHeight(), y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if ((image.getPixel(x, y) & 0xFF) >= 64) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // x1 is still -1 when no pixel reached the threshold, for example with a nearly transparent
    // text colour. The box then stays empty.
    if (x1 < 0) return glyphBounds_;
    // Image rows run downwards from the picture's top; the node's y runs upwards from its bottom.
    const float h = float(image.getHeight());
    // The +1 terms turn inclusive pixel indices into edges. For a picture 50 high with origin.y -5
    // and glyphs in rows 10 to 19, the bottom is -5 + 50 - 20 = 25 and the height is 10.
    glyphBounds_ = Rect(origin.x + float(x0), origin.y + h - float(y1 + 1), float(x1 - x0 + 1), float(y1 - y0 + 1));
    return glyphBounds_;
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) {
    // A texture belongs to the renderer that created it, so passing a different one forces a new
    // upload even when the text is unchanged.
    if (dirty_ || textureRenderer_ != &renderer) {
        Image image;
        Vec2 origin;
        // The old texture is dropped first, so if nothing can be rendered the label draws nothing
        // instead of its former text.
        texture_.reset();
        if (renderToImage(image, &origin)) {
            texture_ = renderer.createTexture(image);
            textureOrigin_ = origin;
            textureSize_ = Size(float(image.getWidth()), float(image.getHeight()));
            ++renderCount_;
        }
        textureRenderer_ = &renderer;
        // Cleared even when rendering failed, so an empty label does not repeat the attempt on
        // each frame.
        dirty_ = false;
    }
    if (!texture_) return;
    const float x0 = textureOrigin_.x, y0 = textureOrigin_.y;
    const float x1 = x0 + textureSize_.width, y1 = y0 + textureSize_.height;
    // Picture row 0 is the top while node y runs upwards, so the lower corners take texture
    // coordinate 1 and the upper ones 0. The text, outline and shadow colours are already in the
    // picture; the vertex colour carries the one passed in.
    const Vertex v[4] = {{transform.apply({x0, y0}), color, 0.f, 1.f},
                         {transform.apply({x1, y0}), color, 1.f, 1.f},
                         {transform.apply({x1, y1}), color, 1.f, 0.f},
                         {transform.apply({x0, y1}), color, 0.f, 0.f}};
    // Two triangles that share the diagonal between corners 0 and 2.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(texture_.get(), v, 4, idx, 6, BlendMode::Alpha);
}

} // namespace platform
