/*
 * Collects log messages as they arrive and, on request, joins them with app facts, node paths and
 * the registered sections into one Dict, which is then written as JSON. The section callbacks run
 * only while a snapshot is being built, so they report the state of that moment.
 */
#include "engine/testing/state_dump.h"

#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"

namespace {

// Lists a parent before its children, and the children in index order.
void collect_paths(Node* node, Dict& list) {
    list.push_back(node->get_path());
    for (int i = 0; i < node->get_child_count(); ++i) collect_paths(node->get_child(i), list);
}

}  // namespace

StateDump::StateDump() {
    watcher_ = add_log_watcher([this](LogLevel level, std::string_view text) {
        if (level != LogLevel::Print) warnings_.emplace_back(text);
    });
}

// The watcher's callback captures this, so it must go before warnings_ is destroyed.
StateDump::~StateDump() { remove_log_watcher(watcher_); }

int StateDump::add_section(std::string_view name, Section section) {
    // Ids are not reused, so a stale one cannot remove someone else's section, even one of the
    // same name.
    const int id = next_id_++;
    sections_.push_back({id, std::string(name), std::move(section)});
    return id;
}

void StateDump::remove_section(int id) {
    std::erase_if(sections_, [id](const Entry& e) { return e.id == id; });
}

Dict StateDump::build(App& app) const {
    Dict out = Dict::object();
    out["frames"] = app.get_frames_drawn();
    out["time"] = app.get_tree().get_process_time();
    out["unix_time"] = clocks::unix_time();
    const glm::ivec2 size = app.get_window_size();
    out["window"] = Dict::array({size.x, size.y});
    out["backend"] = app.get_backend_name();
    out["gl"] = app.has_gl();
    out["warnings"] = warnings_;
    Dict paths = Dict::array();
    collect_paths(app.get_tree().get_root(), paths);
    out["tree"] = std::move(paths);
    // Runs after the built-in keys are set, so a section named "tree" would replace the node
    // paths. A callback must not add or remove sections, as that would upset this loop over the
    // vector.
    for (const Entry& e : sections_) {
        Dict section = Dict::object();
        e.fn(section);
        out[e.name] = std::move(section);
    }
    return out;
}

bool write_dump_text(const Dict& snapshot, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const std::string text = dict::dump(snapshot) + '\n';
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here after
    // fwrite has succeeded.
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

bool StateDump::write(App& app, const std::string& path) const {
    if (!write_dump_text(build(app), path)) {
        log_warning(str_printf("StateDump: cannot write %s", path.c_str()));
        return false;
    }
    return true;
}
