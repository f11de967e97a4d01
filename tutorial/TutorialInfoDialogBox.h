#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace platform {
class Label;
class Scale9Sprite;
class Sprite;
} // namespace platform

// The speech box of the lessons: a nine-part panel that drops in from above the screen, the
// mascot beside it, an instruction text and an optional red footer line. Fading the box fades
// everything on it.
class TutorialInfoDialogBox : public platform::Node {
public:
    // Child tags.
    static constexpr int kPanelTag = 10;
    static constexpr int kMascotTag = 11;
    static constexpr int kInstructionTag = 25;
    static constexpr int kFooterTag = 26;
    static constexpr int kPictureTag = 27;
    // Moods of the mascot.
    enum Mood { kHappy = 1, kShocked = 2 };
    // Vertical placement of the instruction inside its area.
    enum Alignment { kAlignTop = 0, kAlignCentre = 1 };
    // Corners of the box, where the mascot usually sits.
    enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
    // Seconds of the drop.
    static constexpr float kDropSeconds = 0.4f;

    // An empty box with cascading opacity; null on failure.
    static TutorialInfoDialogBox* create();
    bool init() override;

    // Builds the panel over the rectangle (parent coordinates) and drops the box in after delay seconds.
    void PopDialogBoxOut(const platform::Rect& rectangle, float delay);
    // The mascot centred at position, size points wide, mood 1 happy or 2 shocked; it faces the screen centre.
    void ShowTheFish(const platform::Vec2& position, float size, int mood);
    // The mascot centred on a corner of the box rectangle.
    void ShowTheFishAtCorner(Corner corner, float size, int mood) { ShowTheFish(getCorner(corner), size, mood); }
    // The instruction text, aligned 0 to the top or 1 to the centre of its area.
    void WriteInstructionText(const std::string& text, int verticalAlignment);
    // The red footer "Touch anywhere to begin".
    void WriteTouchToStartText();
    // The red footer "Look and repeat!".
    void WriteTrtItText();
    // The picture of the special bubbles over the middle of the box.
    void DrawSpecialBubbleInstructionTutorial();

    // The rectangle the box was popped out over.
    const platform::Rect& getBoxRectangle() const { return boxRectangle_; }
    // A corner of that rectangle.
    platform::Vec2 getCorner(Corner corner) const;
    // The panel, the mascot, the instruction, the footer and the special-bubble picture (null until made).
    platform::Scale9Sprite* getPanel() const { return panel_; }
    platform::Sprite* getMascot() const { return mascot_; }
    platform::Label* getInstruction() const { return instruction_; }
    platform::Label* getFooter() const { return footer_; }
    platform::Sprite* getSpecialBubblePicture() const { return picture_; }

    // Prefer create().
    TutorialInfoDialogBox() = default;

private:
    // A red footer line under the instruction.
    void writeFooter(const std::string& text);

    platform::Rect boxRectangle_;
    platform::Scale9Sprite* panel_ = nullptr;
    platform::Sprite* mascot_ = nullptr;
    platform::Label* instruction_ = nullptr;
    platform::Label* footer_ = nullptr;
    platform::Sprite* picture_ = nullptr;
};
