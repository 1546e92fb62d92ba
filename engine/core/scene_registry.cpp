/*
 * Keeps one factory per path in an ordered map and runs it on request. A rejected registration or
 * failed lookup is logged and leaves the map as it was, so callers of instantiate() must handle
 * nullptr.
 */
#include "engine/core/scene_registry.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

void SceneRegistry::register_scene(std::string_view path, Factory factory) {
    if (path.empty() || !factory) {
        log_warning("SceneRegistry: ignoring a scene with an empty path or no factory");
        return;
    }
    // The map's transparent comparator (std::less<>) lets find() take the string_view directly,
    // without building a std::string.
    auto it = factories_.find(path);
    if (it != factories_.end()) {
        // A string_view need not end in a null character, so its length is passed through %.*s.
        log_warning(str_printf("SceneRegistry: scene '%.*s' registered twice; the last one wins",
                               static_cast<int>(path.size()), path.data()));
        it->second = std::move(factory);
        return;
    }
    factories_.emplace(std::string(path), std::move(factory));
}

bool SceneRegistry::has(std::string_view path) const { return factories_.find(path) != factories_.end(); }

std::unique_ptr<Node> SceneRegistry::instantiate(std::string_view path) const {
    auto it = factories_.find(path);
    if (it == factories_.end()) {
        log_warning(str_printf("SceneRegistry: unknown scene '%.*s'", static_cast<int>(path.size()), path.data()));
        return nullptr;
    }
    // The node is built anew on each call and nothing is cached, so two calls don't share a tree.
    std::unique_ptr<Node> node = it->second();
    if (!node)
        log_warning(str_printf("SceneRegistry: unknown scene '%.*s' (its factory made nothing)",
                               static_cast<int>(path.size()), path.data()));
    return node;
}

std::vector<std::string> SceneRegistry::get_paths() const {
    std::vector<std::string> paths;
    paths.reserve(factories_.size());
    for (const auto& [path, factory] : factories_) paths.push_back(path);
    return paths;
}
