// scene_registry.h: scene factories looked up by resource path ("scenes/ui/hud").
// The game registers its factories once at startup (game/scenes.cpp); instantiate() builds a
// fresh node tree the caller owns. The running SceneTree holds one registry (get_scenes()).
// Main thread only. Left out: scene files on disk; every scene here is built by code.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Node;

class SceneRegistry {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;

    // Registers or replaces the factory for `path` (a warning on replace: likely a typo).
    void register_scene(std::string_view path, Factory factory);
    bool has(std::string_view path) const;
    // A new instance, or nullptr with the warning "SceneRegistry: unknown scene '...'" (also
    // when the factory returns nothing).
    std::unique_ptr<Node> instantiate(std::string_view path) const;
    std::vector<std::string> get_paths() const;  // sorted

private:
    std::map<std::string, Factory, std::less<>> factories_;
};
