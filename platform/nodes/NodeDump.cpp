/*
 * Turns a node tree into JSON by walking it depth first and skipping hidden branches. One index of
 * the cached sprite frames is built per dump and handed down the recursion, so each sprite only
 * compares itself with frames of its own texture. The file writer takes the running scene, dumps
 * it through the same path and reports success only after the stream has closed without error.
 */
#include "platform/nodes/NodeDump.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"

namespace platform {

namespace {

// The class name without namespaces ("platform::Sprite" -> "Sprite").
std::string className(const Node& node) {
    // typeid on a polymorphic reference yields the object's real class, so a subclass of Sprite
    // reports its own name.
    const char* mangled = typeid(node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle returns a malloc'd buffer, so it is freed here, after the copy into name; on
    // failure the pointer is null and free does nothing.
    std::free(demangled);
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Coordinates rounded to a hundredth of a point, so the file stays readable.
double rounded(float v) { return std::round(double(v) * 100.0) / 100.0; }

// The cached frames with their names, grouped by the texture (sheet) they lie in.
using FrameNames = std::unordered_map<const Texture*, std::vector<std::pair<SpriteFrame*, std::string>>>;

FrameNames knownFrames() {
    FrameNames names;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const std::string& name : cache->getFrameNames())
        if (SpriteFrame* f = cache->getSpriteFrameByName(name)) names[f->getTexture()].emplace_back(f, name);
    return names;
}

// The picture a sprite shows: the name of a cached frame it displays, else its texture's file.
std::string pictureOf(const Sprite& sprite, const FrameNames& frames) {
    const Texture* texture = sprite.getTexture();
    if (!texture) return "";
    // The first matching name wins when several cached names show the same frame.
    if (auto sheet = frames.find(texture); sheet != frames.end())
        for (const auto& [frame, name] : sheet->second)
            if (sprite.isFrameDisplayed(frame)) return name;
    return texture->getPath();
}

nlohmann::ordered_json dumpNode(const Node& node, const FrameNames& frames) {
    nlohmann::ordered_json out;
    out["type"] = className(node);
    out["tag"] = node.getTag();
    out["z"] = node.getLocalZOrder();
    if (auto* sprite = dynamic_cast<const Sprite*>(&node)) out["picture"] = pictureOf(*sprite, frames);
    if (auto* label = dynamic_cast<const Label*>(&node)) out["text"] = label->getString();
    // The box starts as the content size at the node's own origin and is carried to world space,
    // so ancestors' transforms count too.
    const Rect box = node.getNodeToWorldTransform().applyRect(Rect(Vec2::ZERO, node.getContentSize()));
    out["x"] = rounded(box.origin.x);
    out["y"] = rounded(box.origin.y);
    out["w"] = rounded(box.size.width);
    out["h"] = rounded(box.size.height);
    out["opacity"] = node.getDisplayedOpacity();
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const Node* child : node.getChildren())
        if (child->isVisible()) children.push_back(dumpNode(*child, frames));
    out["children"] = std::move(children);
    return out;
}

} // namespace

nlohmann::ordered_json dumpNodeTree(const Node* root) {
    // A null or hidden root gives JSON null, so a hidden running scene is written as "null" and
    // still counts as success.
    if (!root || !root->isVisible()) return nullptr;
    return dumpNode(*root, knownFrames());
}

bool writeRunningSceneTree(const std::string& path) {
    const Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        log::print("no running scene to dump into %s", path.c_str());
        return false;
    }
    // Opened only once a scene is known, because truncation would otherwise wipe an earlier dump.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << dumpNodeTree(scene).dump(1) << '\n';
    // Closing flushes the buffer, so the check below also catches errors that appear only on the
    // final write.
    file.close();
    if (!file) {
        log::print("cannot write the node tree to %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace platform
