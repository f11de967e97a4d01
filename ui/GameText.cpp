/*
 * Builds a number as a nested tree of digit sprites, splitting off the last digit at each level,
 * and counts UTF-8 characters by stepping from lead byte to lead byte.
 */
#include "ui/GameText.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/nodes/Sprite.h"

namespace gametext {

platform::Node* numberSprite(int number, int style, float overlap) {
    if (number < 0) number = -number;
    platform::Node* node = platform::Node::create();
    if (number < 10) {
        auto* digit = platform::Sprite::createWithSpriteFrameName("num" + std::to_string(number) + "_" +
                                                                  std::to_string(style) + ".png");
        if (digit) {
            digit->setAnchorPoint({0, 0});
            node->addChild(digit);
            node->setContentSize(digit->getContentSize());
        }
    } else {
        // 123 becomes the node for 12 beside the digit 3, and the left part nests further.
        platform::Node* left = numberSprite(number / 10, style, overlap);
        platform::Node* right = numberSprite(number % 10, style, overlap);
        const platform::Size lw = left->getContentSize();
        const platform::Size rw = right->getContentSize();
        // The parts are placed by their lower-left corners.
        left->setAnchorPoint({0, 0});
        right->setAnchorPoint({0, 0});
        left->setPosition(0, 0);
        // The right part starts two overlaps early: with both parts 40 wide and overlap 0.1 it
        // sits at 40 - 8 = 32, and the whole is 40 + 0.8 * 40 = 72 wide.
        right->setPosition(lw.width - 2 * overlap * rw.width, 0);
        node->addChild(left, 0);
        node->addChild(right, 1);
        node->setContentSize(platform::Size(lw.width + (1 - 2 * overlap) * rw.width, rw.height));
    }
    node->setAnchorPoint({0.5f, 0.5f});
    node->setCascadeOpacityEnabled(true);
    node->setCascadeColorEnabled(true);
    return node;
}

int countUtf8Characters(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    int count = 0;
    while (i < n) {
        const unsigned char c = (unsigned char)text[i];
        // The lead byte alone gives the length, so 0xE2 steps over three bytes. A step past the
        // end just ends the loop, and a character cut short counts as one.
        std::size_t step = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : c < 0xFC ? 5 : 6;
        i += step;
        ++count;
    }
    return std::min(count, int(n));
}

} // namespace gametext
