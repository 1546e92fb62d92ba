/*
 * Builds a small world around a walker from command-line options and steps it once a frame. The
 * argument parsers only fill fields; nothing is built until the node enters the tree, when the
 * world and walker are made from prefabs and the fields are handed on to them. A non-empty village
 * node then swaps the straight street for chunks laid round one junction. The tree owns both
 * nodes, so the pointers kept here are borrowed, and a null one means the build has not happened
 * or did not succeed.
 */
#include "game/world/street_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "game/run/village_map.h"
#include "game/world/day_sky.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"
#include "game/world/world_scenes.h"

namespace {
constexpr const char* DAY_WORLD = "scenes/world/day_world";
constexpr const char* WALK_RIG = "scenes/world/walk_rig";
}  // namespace

StreetPreview::StreetPreview(double progress) : progress_(progress) {
    set_name("StreetPreview");
    set_process(true);
}

void StreetPreview::on_enter_tree() {
    // Entering the tree a second time keeps the world already built.
    if (world_) return;
    // The same prefabs as the day, so these frames show what the day run builds.
    SceneRegistry& scenes = get_tree()->get_scenes();
    if (!scenes.has(DAY_WORLD)) register_world_scenes(scenes);
    std::unique_ptr<Node> world = scenes.instantiate(DAY_WORLD);
    std::unique_ptr<Node> walker = scenes.instantiate(WALK_RIG);
    // If either prefab is of another type, both are freed here by their unique_ptrs and world_
    // stays null, so the accessors give null and on_process does nothing.
    if (!dynamic_cast<DayWorld*>(world.get()) || !dynamic_cast<WalkRig*>(walker.get())) return;
    world_ = add_child(std::unique_ptr<DayWorld>(static_cast<DayWorld*>(world.release())));
    world_->set_progress(progress_);
    auto rig = std::unique_ptr<WalkRig>(static_cast<WalkRig*>(walker.release()));
    // Stepped from here before the world's follow, as the day director does.
    rig->set_process(false);
    rig->speed = walk_speed;
    rig->lane_x = Street::path_x(0.0f);
    rig->set_position({static_cast<float>(rig->lane_x), 0.0f, 0.0f});
    walker_ = world_->add_child(std::move(rig));
    if (!theme.empty() && get_street()) get_street()->set_theme(theme, true);
    if (!village_node.empty()) stand_at_village(village_node);
}

void StreetPreview::stand_at_village(const std::string& node) {
    // Stored before the checks, so a call made before the walker exists still takes effect:
    // on_enter_tree reads this field.
    village_node = node;
    const VillageMap& map = VillageMap::shared();
    Street* street = get_street();
    if (!street || !walker_) return;
    if (!map.has_node(village_node)) {
        log_warning(str_printf("StreetPreview: the village map has no node %s; showing the straight street",
                               village_node.c_str()));
        return;
    }
    // Approach along the arm asked for, else the south one when there is one, else the first.
    const MapArms arms = map.arms_of(village_node);
    std::string approach = arms.has("s") || arms.empty() ? "s" : arms.begin()->first;
    if (!village_arm.empty()) approach = village_arm;
    const GridDir a = VillageMap::dir_from_key(approach);
    // Map to world: the approach arm turns to +z behind the walker, the node lies ahead of him.
    const float yaw = std::atan2(static_cast<float>(a.x), static_cast<float>(a.y));
    const Basis turn = Basis(glm::vec3(0, 1, 0), yaw).transposed();
    const MapPoint at = map.node_pos(village_node);
    const glm::vec3 spot(static_cast<float>(at.x), 0.0f, static_cast<float>(at.y));
    // Subtracting the turned node position puts the node at exactly (0, 0, -village_stand_m), so
    // the walker can stand at the origin.
    const Transform3D frame(turn, glm::vec3(0.0f, 0.0f, -village_stand_m) - turn.xform(spot));
    street->set_village(&map);
    world_->set_frame(frame, true);
    street->show_chunks(placements_around(map, *street, village_node, village_depth));
    // The walked grass gives way to the path across the junction, as on a village day.
    if (GrassField* grass = world_->get_grass()) grass->set_cross_path(-village_stand_m);
    // ...and keeps out of the river, the nearest pieces of its water first, as the day hands them.
    std::vector<glm::vec4> water = street->village_water();
    const glm::vec2 node_at(static_cast<float>(at.x), static_cast<float>(at.y));
    // Distance from the node to a water rectangle held as min x, min y, max x, max y; zero inside
    // it. From (0, 0) to (3, 4, 10, 10) the excess is (3, 4), so the gap is 5.
    const auto gap = [&node_at](const glm::vec4& r) {
        const glm::vec2 out = glm::max(glm::vec2(r.x, r.y) - node_at, node_at - glm::vec2(r.z, r.w));
        return glm::length(glm::max(glm::vec2(0.0f), out));
    };
    // Stable, so pieces at equal distance keep the order the street gave them.
    std::stable_sort(water.begin(), water.end(),
                     [&gap](const glm::vec4& a, const glm::vec4& b) { return gap(a) < gap(b); });
    for (GrassField* f : world_->get_fields()) f->set_water(water);
    walker_->speed = 0.0f;
    walker_->lane_x = 0.0f;
    walker_->set_position({0.0f, 0.0f, 0.0f});
}

std::vector<ChunkPlacement> StreetPreview::placements_around(const VillageMap& map, const Street& street,
                                                             const std::string& node, int depth) {
    std::vector<ChunkPlacement> out;
    out.push_back({"j:" + node, "jn:" + node, map.junction_xform(node)});
    for (const auto& [key, id] : map.arms_of(node)) {
        const std::vector<StreetChunk> chunks = map.street_chunks(id);
        const VillageStreet* s = map.find_street(id);
        // Chunks are listed from the street's `from` end, so a street that ends at this node is
        // read backwards: with 10 chunks and a depth of 6 it gives 9 down to 4, nearest first.
        const bool from_here = s && s->from == node;
        const int n = static_cast<int>(chunks.size());
        for (int i = 0; i < std::min(depth, n); ++i) {
            const StreetChunk& c = chunks[static_cast<size_t>(from_here ? i : n - 1 - i)];
            out.push_back({c.id, street.edge_chunk_key(id, c.k), c.xform});
        }
        // Reached only when the whole street is shown, so a street cut short ends without a
        // junction.
        if (depth >= n) {
            const std::string far = map.other_end(id, node);
            out.push_back({"j:" + far, "jn:" + far, map.junction_xform(far)});
        }
    }
    return out;
}

Street* StreetPreview::get_street() const { return world_ ? world_->get_street() : nullptr; }

DaySky* StreetPreview::get_sky() const { return world_ ? world_->get_sky() : nullptr; }

void StreetPreview::on_process(double delta) {
    if (!walker_) return;
    if (get_street() && get_street()->is_village()) {
        walker_->advance(delta);  // standing: only the camera's breath and sway
        return;
    }
    // The lane follows the path at the walker's present z and must be set before advance, which
    // takes the step.
    walker_->lane_x = Street::path_x(walker_->get_position().z);
    walker_->advance(delta);
}

double StreetPreview::progress_from_args(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--progress") continue;
        const char* text = i + 1 < args.size() ? args[i + 1].c_str() : "";
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // Rejects an empty value, trailing characters as in "0.6x", and "inf" or "nan". The first
        // --progress decides, good or bad.
        if (end == text || *end != '\0' || !std::isfinite(value)) {
            log_warning(str_printf("StreetPreview: --progress wants a number, not '%s'; using 0", text));
            return 0.0;
        }
        return value;
    }
    return 0.0;
}

std::unique_ptr<StreetPreview> StreetPreview::from_args(const std::vector<std::string>& args) {
    auto preview = std::make_unique<StreetPreview>(progress_from_args(args));
    // A repeated --theme overrides the earlier one, unlike --progress.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--theme") continue;
        if (i + 1 < args.size()) preview->theme = args[i + 1];
        else log_warning("StreetPreview: --theme wants a theme name; showing dacha");
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string value = i + 1 < args.size() ? args[i + 1] : "";
        if (args[i] == "--village") {
            if (value.empty())
                log_warning("StreetPreview: --village wants a node of the village map; showing the straight street");
            preview->village_node = value;
        } else if (args[i] == "--arm") {
            // Without a value this stays empty, which leaves the choice of arm to
            // stand_at_village.
            preview->village_arm = value;
        } else if (args[i] == "--stand") {
            char* end = nullptr;
            const double m = std::strtod(value.c_str(), &end);
            // A bad number leaves the default distance in place.
            if (end == value.c_str() || *end != '\0' || !std::isfinite(m)) {
                log_warning(str_printf("StreetPreview: --stand wants metres, not '%s'; standing 8 m off", value.c_str()));
            } else {
                preview->village_stand_m = static_cast<float>(m);
            }
        }
    }
    return preview;
}
