#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "ui/WindowLayer.h"

namespace platform {
class EventListenerKeyboard;
class Label;
} // namespace platform

class TextField;

// A window of text fields in the khaki style of the small windows: a touch on a field focuses it,
// typing goes to the focused one, Tab moves on and Enter submits; a message line tells how it went.
// While it is shown Backspace edits instead of going back; Escape closes it.
class FormWindow : public WindowLayer {
public:
    // A field by its place (0 first).
    TextField* getField(int index) const { return fields_[std::size_t(index)]; }
    // The message line.
    platform::Label* getMessage() const { return message_; }
    // True while the service is asked.
    bool isBusy() const { return busy_; }
    // Focuses one field.
    void focusField(int index);
    // Sends the form (Enter does the same).
    virtual void submit(bool alternative) = 0;

    ~FormWindow() override;

protected:
    FormWindow() = default;
    // The window (W x H of the screen) and its title at the top; false when a picture is missing.
    bool initForm(float widthOfScreen, float heightOfScreen, const std::string& title);
    // A field centred at height y (window coordinates); false when it cannot be made.
    bool addField(const std::string& caption, float y, bool secret, std::size_t maxBytes);
    // The message line below height y, and the keyboard; call after the last field.
    bool finishForm(float messageY);
    // Shows the window and takes the keyboard as text.
    void showForm();
    // Shows a line under the fields (an error in red).
    void say(const std::string& text, bool error);
    // Stops taking the keyboard as text.
    void endEditing();
    // Width and height of the window.
    platform::Size formSize() const { return size_; }
    void onBackKeyClosed() override;
    // Runs when the window leaves without a result (close button or back key).
    virtual void onCancelled() {}

    bool busy_ = false;
    // Cleared when the window dies, so a late answer from the service touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    std::vector<TextField*> fields_;
    platform::Label* message_ = nullptr;
    platform::RefPtr<platform::EventListenerKeyboard> keys_;
    platform::Size size_;
};
