#pragma once

// The 64 characters of the game's three-character number encoding, each digit value at its position.
// Shared by the player record and the social service, which checks uploaded score strings against it.
inline constexpr char kScoreAlphabet[] = "x4sbOqDG5WPCa6vinrUuhAyZN9dJRQMESwfLjp3HT1lK2gzkBI0tVXe o8Fm7c.Y";
