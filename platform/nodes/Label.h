#pragma once

#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Renderer.h"

namespace platform {

class Image;

// Horizontal placement of lines inside the label.
enum class TextHAlignment { LEFT, CENTER, RIGHT };
// Vertical placement of the text block inside the label's dimensions.
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A text node drawn with a TrueType font. The text is laid out (wrapped at the width, split at
// '\n') whenever it or its settings change, so the content size is right even without a renderer;
// its picture is rendered only when drawn after a change. Text is UTF-8.
class Label : public Node {
public:
    // A label with a font file found through the asset folder; a missing font is reported and the
    // system font is used instead.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    // A label with the system font (its bold face when the name contains "Bold"). A font file name
    // (".ttf", ".otf") is looked up as an asset instead; when missing it is reported and the system font used.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    // An empty label with the system font at 12 points.
    static Label* create();

    // Second phase of construction for an empty system-font label.
    bool init() override;
    // Second phase of construction for a font file.
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign);
    // Second phase of construction for the system font.
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

    // ---- text and font
    // Replaces the text (UTF-8, '\n' breaks lines).
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Font size in points.
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // Switches to another font file (reported and replaced by the system font when missing).
    void setFontFile(const std::string& fontFile);
    // Same as setFontSize, for system-font labels.
    void setSystemFontSize(float size) { setFontSize(size); }
    float getSystemFontSize() const { return fontSize_; }
    // Switches to the system font of that name (bold when it contains "Bold") or to a font file.
    void setSystemFontName(const std::string& fontName);
    // The font file actually used (absolute path).
    const std::string& getFontPath() const { return fontPath_; }
    // Number of characters (UTF-8 code points) of the text.
    int getStringLength() const;
    // Colour of the glyphs (the node colour multiplies on top of it).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    // ---- effects
    // Draws an outline of the given thickness in points under the glyphs.
    void enableOutline(const Color4B& color, int outlineSize = 1);
    // Draws a copy of the text under it, shifted by offset (y up) and blurred by blur points.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    // Turns outline and shadow off.
    void disableEffect();
    bool isOutlineEnabled() const { return outlineSize_ > 0; }
    int getOutlineSize() const { return outlineSize_; }
    bool isShadowEnabled() const { return shadowEnabled_; }

    // ---- layout
    // Sets how lines sit horizontally (and, with two arguments, how the block sits vertically).
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // Sets how lines sit horizontally.
    void setHorizontalAlignment(TextHAlignment h);
    // Sets how the text block sits vertically in the dimensions.
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // Fixed box size; a width wraps the text, a zero height follows the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // Wrapping width (0 = no wrapping); the height follows the text.
    void setWidth(float width);
    float getWidth() const { return dimensions_.width; }
    // Fixed box height (0 = follow the text).
    void setHeight(float height);
    float getHeight() const { return dimensions_.height; }
    // Width at which lines wrap when no fixed width is set (0 = none).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Distance between baselines in points (0 = the font's own line spacing).
    void setLineHeight(float height);
    // The distance between baselines in use.
    float getLineHeight() const;
    // Number of laid-out lines.
    int getStringNumLines() const { return int(lines_.size()); }
    // The laid-out lines, after wrapping.
    const std::vector<std::string>& getLines() const { return lines_; }

    // ---- rendering
    // Renders the label into an RGBA picture: the content box plus room for the shadow. Fills
    // originInPoints with the picture's bottom-left corner in the node's space. False for empty text.
    bool renderToImage(Image& out, Vec2* originInPoints = nullptr) const;
    // The box around the drawn glyphs (outline included) in the node's space, where the content box
    // runs from (0, 0) to the content size; empty for empty text. Script fonts draw well inside or
    // outside their line box, so callers that must keep text apart measure this, not the content size.
    Rect getGlyphBounds() const;
    // The uploaded texture (null until the label has been drawn).
    Texture* getTexture() const { return texture_.get(); }
    // Number of times the picture has been rendered (for checking that unchanged labels are not redrawn).
    int getRenderCount() const { return renderCount_; }

    // Draws the label's picture as one quad.
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;

    // Prefer the create functions.
    Label() = default;

private:
    // The font file for a system font name: an existing font asset, or the system face.
    static std::string resolveSystemFont(const std::string& fontName);
    bool initCommon(const std::string& text, const std::string& fontPath, float fontSize, const Size& dimensions,
                    TextHAlignment hAlign, TextVAlignment vAlign);
    // Recomputes the lines and the content size; marks the picture for re-rendering.
    void relayout();
    float wrapWidth() const;

    std::string text_;
    std::string fontPath_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineSize_ = 0;
    bool shadowEnabled_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Size shadowOffset_{2, -2};
    int shadowBlur_ = 0;
    float maxLineWidth_ = 0;
    float lineHeight_ = 0;

    std::vector<std::string> lines_;
    std::vector<int> lineWidths_;
    Size textSize_;

    bool dirty_ = true;
    RefPtr<Texture> texture_;
    Renderer* textureRenderer_ = nullptr;
    Vec2 textureOrigin_;
    Size textureSize_;
    int renderCount_ = 0;
    // Glyph box cache, valid until the next relayout.
    mutable bool glyphBoundsValid_ = false;
    mutable Rect glyphBounds_;
};

} // namespace platform
