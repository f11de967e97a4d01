#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "ui/WindowLayer.h"

namespace platform {
class Label;
} // namespace platform

// A small khaki window of the menus: a message at the top, the close button (id 1) and one or two
// labelled buttons standing on the frame; nothing scrolls. The notices and the social questions
// (connect, rate, disconnect) are built from it.
class SmallWindow : public WindowLayer {
public:
    // Drops the window in after delay seconds.
    void showTheWindow(float delay);
    // The message.
    platform::Label* getMessageLabel() const { return message_; }
    // The button with an id (the close button is id 1), or null.
    GameButton* getButton(int id) const;

protected:
    // The khaki frame, width x height points, centred on the screen, with its close button.
    bool initSmallWindow(float width, float height);
    // A button at (x, y) as fractions of the window's width and height, carrying a text in
    // "fonts/Playball.ttf" of a size in the picture's pixels, moved off the picture's centre by a
    // fraction of the picture's width, with a shadow and a black outline (none for 0); a text too
    // wide for the picture beside its icon is made smaller. Scale the button afterwards (the text
    // scales with it). Null when the picture cannot be loaded.
    GameButton* addLabelledButton(const std::string& picture, int id, float x, float y, const std::string& text,
                                  float textSize, float textOffset, const platform::Size& shadow, int outline);
    // The message at the top, centred, in a font and size, its lines as wide as the window less
    // inset margins; a text that would reach the buttons gets a smaller font. Call after the
    // buttons are scaled.
    platform::Label* addMessage(const std::string& text, const std::string& font, float size, float inset);
    // Adds the still content and hands the buttons to the window; call last.
    void finishSmallWindow();

    void onButtonReleased(int) override {}

private:
    platform::Label* message_ = nullptr;
    std::vector<GameButton*> buttons_;
};
