/*
 * Assembles a notice from the SmallWindow steps, in the order they need: frame, button, message,
 * finish.
 */
#include "menus/NoticeWindow.h"

#include "ui/GameButton.h"

bool NoticeWindow::initNotice(float widthOfScreen, float heightOfWidth, float heightOfScreen,
                              const std::string& message, float fontOfHeight, float okY) {
    const platform::Size sc = screen();
    const float W = widthOfScreen * sc.width;
    // A positive heightOfWidth ties the height to the width; otherwise heightOfScreen counts.
    const float H = heightOfWidth > 0 ? heightOfWidth * W : heightOfScreen * sc.height;
    if (!initSmallWindow(W, H)) return false;
    GameButton* ok = addLabelledButton("buttons/btn_ok.png", 2, 0, okY, "OK ", 80, 0, {4, -4}, 5);
    if (!ok) return false;
    // Scaled before addMessage, which measures the button.
    ok->fitHeight(0.15f * sc.width);
    addMessage(message, "fonts/ubuntu_r.ttf", H * fontOfHeight, 3.5f);
    finishSmallWindow();
    return true;
}
