#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace platform {
class DrawNode;
class Label;
} // namespace platform

// A one-line text entry in the game's window style: a caption above a light box holding the text
// and, while focused, a caret. A secret field shows one '*' per character. The owner routes typed
// text and Backspace to the focused field; a touch on the box focuses it (see containsWorldPoint).
class TextField : public platform::Node {
public:
    // A field of the given box size in points; maxBytes bounds the UTF-8 text it takes.
    static TextField* create(const std::string& caption, const platform::Size& box, bool secret, std::size_t maxBytes);
    bool initField(const std::string& caption, const platform::Size& box, bool secret, std::size_t maxBytes);

    // The text as typed (never the stars of a secret field).
    const std::string& getText() const { return text_; }
    // Replaces the text (cut to maxBytes at a character boundary, control characters dropped).
    void setText(const std::string& text);
    // Adds typed text at the end; control characters are dropped and the text stops at maxBytes.
    void insertText(const std::string& utf8);
    // Removes the last character.
    void deleteBackward();
    // Shows or hides the caret and the focus border.
    void setFocused(bool focused);
    bool isFocused() const { return focused_; }
    // True when a world point lies on the box.
    bool containsWorldPoint(const platform::Vec2& world) const;
    // What the box shows (the tail that fits, stars for a secret field), for tests and screenshots.
    std::string getShownText() const;

private:
    // Redraws the box and the shown text.
    void refresh();

    std::string text_;
    std::size_t maxBytes_ = 0;
    bool secret_ = false;
    bool focused_ = false;
    platform::Size box_;
    platform::DrawNode* frame_ = nullptr;
    platform::Label* shown_ = nullptr;
    platform::Label* caption_ = nullptr;
};
