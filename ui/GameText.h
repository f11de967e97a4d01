#pragma once

#include <string>

namespace platform {
class Node;
}

// Small text pieces every screen of the game draws: numbers made of digit frames and the length
// of a UTF-8 name.
namespace gametext {

// A number drawn with the digit frames "num<d>_<style>.png", neighbouring digits overlapping by a
// fraction of their width; anchored at its centre, opacity and colour cascading to the digits.
platform::Node* numberSprite(int number, int style, float overlap);
// Number of characters of a UTF-8 text (a broken tail counts as the bytes that are left).
int countUtf8Characters(const std::string& text);

} // namespace gametext
