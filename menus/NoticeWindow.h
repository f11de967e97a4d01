#pragma once

#include <string>

#include "menus/SmallWindow.h"

// A small notice: a khaki window with a message, an OK button and a close button, both of which
// only close it. The level map and the game screen show them when a level or the coins run out.
class NoticeWindow : public SmallWindow {
protected:
    // Builds the window: size as fractions of the screen, the message in its font at a size given
    // as a fraction of the window height, the OK button's height as a fraction of the window height.
    bool initNotice(float widthOfScreen, float heightOfWidth, float heightOfScreen, const std::string& message,
                    float fontOfHeight, float okY);
};
