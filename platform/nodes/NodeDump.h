#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Node;

// The drawn node tree as JSON, for tests and outside checks of what is on the screen. Each visible
// node is one object: "type" (its class name), "tag", "z", "picture" (sprites: the sprite-sheet
// frame name, else the picture file), "text" (labels), "x", "y", "w", "h" (its box on the screen in
// points, origin bottom left), "opacity" (as displayed, 0-255) and "children" (in drawing order).
// Invisible nodes are left out with their subtrees; nodes off the screen or clipped away stay in.
nlohmann::ordered_json dumpNodeTree(const Node* root);
// Writes the running scene's tree to a file (pretty-printed); false when there is no scene or the
// file cannot be written.
bool writeRunningSceneTree(const std::string& path);

} // namespace platform
