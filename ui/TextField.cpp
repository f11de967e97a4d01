/*
 * Keeps a line of UTF-8 text in text_ and draws the box from it. Edits work on whole characters
 * rather than bytes, then call refresh(), which redraws the frame and asks getShownText() for the
 * part that fits. Stars and caret are added to the drawn string only, so text_ keeps the real
 * characters. initField() has to succeed before any edit, since refresh() uses the nodes it
 * creates.
 */
#include "ui/TextField.h"

#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"

using namespace platform;

namespace {

const char* const kFont = "fonts/ubuntu_r.ttf";

// Length of the UTF-8 sequence that starts with byte c (1 for a stray continuation byte).
std::size_t sequenceLength(unsigned char c) { return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// The text without control characters and cut to maxBytes at a character boundary.
std::string cleaned(const std::string& in, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        // Clamped to the bytes left, so a sequence cut off at the end of the input does not count
        // past it.
        const std::size_t n = std::min(sequenceLength((unsigned char)in[i]), in.size() - i);
        const unsigned char c = (unsigned char)in[i];
        if (n == 1 && (c < 0x20 || c == 0x7f)) {
            ++i;
            continue;
        }
        // The first character that does not fit ends the copy: with maxBytes 4, "abc" plus a
        // 2-byte character would be 3 + 2 = 5, so "abc" is returned.
        if (out.size() + n > maxBytes) break;
        out.append(in, i, n);
        i += n;
    }
    return out;
}

// Number of characters of a UTF-8 text.
std::size_t characters(const std::string& s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += sequenceLength((unsigned char)s[i])) ++count;
    return count;
}

} // namespace

TextField* TextField::create(const std::string& caption, const Size& box, bool secret, std::size_t maxBytes) {
    auto* field = new TextField();
    if (!field->initField(caption, box, secret, maxBytes)) {
        field->release();
        return nullptr;
    }
    field->autorelease();
    return field;
}

bool TextField::initField(const std::string& caption, const Size& box, bool secret, std::size_t maxBytes) {
    if (!Node::init()) return false;
    box_ = box;
    secret_ = secret;
    maxBytes_ = maxBytes;
    setContentSize(box);
    setAnchorPoint({0.5f, 0.5f});
    frame_ = DrawNode::create();
    addChild(frame_, 0);
    caption_ = Label::createWithTTF(caption, kFont, 0.42f * box.height);
    shown_ = Label::createWithTTF(" ", kFont, 0.55f * box.height);
    // Both labels are checked before use; on false, create() releases the half-built field and
    // returns null.
    if (!caption_ || !shown_) return false;
    caption_->setTextColor(Color4B(80, 0, 0, 255));
    caption_->setAnchorPoint({0, 0});
    caption_->setPosition(0.02f * box.width, box.height + 0.08f * box.height);
    addChild(caption_, 1);
    shown_->setTextColor(Color4B(30, 30, 30, 255));
    shown_->setAnchorPoint({0, 0.5f});
    shown_->setPosition(0.04f * box.width, box.height / 2);
    addChild(shown_, 1);
    refresh();
    return true;
}

void TextField::setText(const std::string& text) {
    text_ = cleaned(text, maxBytes_);
    refresh();
}

void TextField::insertText(const std::string& utf8) {
    // Also keeps the subtraction below from wrapping, as both sizes are unsigned.
    if (text_.size() >= maxBytes_) return;
    text_ += cleaned(utf8, maxBytes_ - text_.size());
    refresh();
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    // For "a" plus a 2-byte character, i starts at 2, steps back to 1, and the erase leaves "a".
    std::size_t i = text_.size() - 1;
    // Back over the continuation bytes to the first byte of the last character.
    while (i > 0 && ((unsigned char)text_[i] & 0xC0) == 0x80) --i;
    text_.erase(i);
    refresh();
}

void TextField::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    refresh();
}

bool TextField::containsWorldPoint(const Vec2& world) const {
    // Tested in the field's own space, where the box starts at (0, 0); the caption sits above the
    // box and does not count.
    const Vec2 p = convertToNodeSpace(world);
    return Rect(0, 0, box_.width, box_.height).containsPoint(p);
}

std::string TextField::getShownText() const {
    const std::string all = secret_ ? std::string(characters(text_), '*') : text_;
    // The tail that fits the box, so the end being typed stays in sight.
    const float room = 0.9f * box_.width;
    std::string tail = all;
    // Same font and size as shown_, so the measured width matches the drawn one. The caret is
    // measured even without focus, so the visible tail stays the same when focus changes.
    Label* probe = Label::createWithTTF(" ", kFont, 0.55f * box_.height);
    if (!probe) return tail;
    probe->setString(tail + "|");
    while (!tail.empty() && probe->getContentSize().width > room) {
        tail.erase(0, sequenceLength((unsigned char)tail[0]));
        probe->setString(tail + "|");
    }
    return tail;
}

void TextField::refresh() {
    frame_->clear();
    const Color4F border = focused_ ? Color4F(0.95f, 0.6f, 0.1f, 1) : Color4F(0.45f, 0.2f, 0.1f, 1);
    const float line = focused_ ? 0.07f * box_.height : 0.04f * box_.height;
    // The border is a full rectangle with a smaller light one drawn over it, so the order matters.
    // At height 50 the rim is 3.5 when focused and 2 otherwise.
    frame_->drawSolidRect(Vec2(0, 0), Vec2(box_.width, box_.height), border);
    frame_->drawSolidRect(Vec2(line, line), Vec2(box_.width - line, box_.height - line), Color4F(1, 0.98f, 0.92f, 1));
    std::string shown = getShownText();
    if (focused_) shown += "|";
    shown_->setString(shown.empty() ? " " : shown);
}
