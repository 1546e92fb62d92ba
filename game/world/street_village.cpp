// Street's village mode: entering and leaving it, the route frame, the pool of placed pieces,
// the chunk key forms, the keys of a map street's chunks, the warm-up of every village mesh and
// the two providers the turns logic sets.
#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/stable_hash.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/meta/hitch.h"
#include "game/run/village_map.h"
#include "game/world/street.h"

namespace {

// The first two parts of a chunk key split at ':' (the second empty when there is none).
struct KeyParts {
    // Both views point into the key handed to split_key, so the parts must not outlive that
    // string.
    std::string_view first;
    std::string_view second;
    bool has_second = false;
};

// "garages:1" gives "garages" and "1"; anything from a second colon on is dropped. has_second
// tells a key without a colon from one whose second part is empty.
KeyParts split_key(std::string_view key) {
    KeyParts parts;
    const size_t colon = key.find(':');
    parts.first = key.substr(0, colon);
    if (colon == std::string_view::npos) return parts;
    parts.has_second = true;
    parts.second = key.substr(colon + 1);
    parts.second = parts.second.substr(0, parts.second.find(':'));
    return parts;
}

}  // namespace

// Variants per theme that reach well beyond their own chunk. edge_variant swaps them out on the
// first and last chunk of a street, where they would stick out into the junction.
const std::map<std::string, std::vector<int>, std::less<>>& Street::FAR_VARIANTS() {
    // The garages' variant 1 puts a 30 m block of flats 7 m past both chunk ends.
    static const std::map<std::string, std::vector<int>, std::less<>> far = {{"garages", {1}}};
    return far;
}

// Only the pointer is kept, so the map must outlive the mode. Entering just hides the ring's slot
// nodes; the pieces come later through show_chunks. Leaving with null puts the pieces back in the
// pool, resets the frame and has the ring laid out again from the origin.
void Street::set_village(const VillageMap* map) {
    make_nodes();
    village_ = map;
    for (MeshInstance3D* node : slot_nodes_) node->set_visible(map == nullptr);
    if (map) return;
    show_chunks({});
    soon_.clear();
    set_frame(Transform3D());
    built_ = false;
    set_center(glm::vec3(0.0f));
}

// Pieces keep their pose in map space and the frame is multiplied on top, so moving the whole
// village never alters the stored poses. The materials get the inverse, to go from world back to
// map; the frame must therefore be invertible.
void Street::set_frame(const Transform3D& frame) {
    make_nodes();
    frame_ = frame;
    for (Piece& piece : pieces_) piece.node->set_transform(frame_ * piece.map);
    to_map_ = frame.affine_inverse();
    if (RenderServer* rs = RenderServer::get_active()) {
        rs->material_set_param(street_material_, "to_map", to_map_.to_mat4());
        rs->material_set_param(ground_material_, "to_map", to_map_.to_mat4());
    }
}

// Makes the shown pieces match the list: matching ones stay, the rest go to the pool, new ones
// take a pooled node or a new one. A piece whose id and key are unchanged keeps its old pose even
// if the entry carries another.
void Street::show_chunks(const std::vector<ChunkPlacement>& list) {
    make_nodes();
    std::vector<const ChunkPlacement*> wanted;  // by id, in the order of first appearance
    const auto wanted_of = [&wanted](std::string_view id) -> const ChunkPlacement* {
        for (const ChunkPlacement* w : wanted)
            if (w->id == id) return w;
        return nullptr;
    };
    for (const ChunkPlacement& entry : list) {
        auto it = std::find_if(wanted.begin(), wanted.end(), [&](const ChunkPlacement* w) { return w->id == entry.id; });
        // For a repeated id the last entry wins but keeps the first one's place. The pointers
        // refer into list and are used only during this call.
        if (it != wanted.end()) *it = &entry;
        else wanted.push_back(&entry);
    }

    std::vector<Piece> kept;
    kept.reserve(pieces_.size());
    for (Piece& piece : pieces_) {
        const ChunkPlacement* w = wanted_of(piece.id);
        // The same id with a new key counts as a different piece: the old node is pooled here and
        // the new mesh is placed below.
        if (w && w->key == piece.key) {
            kept.push_back(std::move(piece));  // untouched, pose included
            continue;
        }
        piece.node->set_visible(false);
        spares_.push_back(piece.node);
    }
    pieces_ = std::move(kept);

    for (const ChunkPlacement* w : wanted) {
        if (std::any_of(pieces_.begin(), pieces_.end(), [&](const Piece& p) { return p.id == w->id; })) continue;
        MeshInstance3D* node = nullptr;
        if (!spares_.empty()) {
            node = spares_.back();
            spares_.pop_back();
        } else {
            auto made = std::make_unique<MeshInstance3D>();
            // A node is either in pieces_ or in spares_, so their sum is the number made so far
            // and the name stays unique.
            made->set_name(str_printf("Village%d", static_cast<int>(pieces_.size() + spares_.size())));
            made->set_material_override(street_material_);
            node = add_child(std::move(made));
        }
        // A mesh that is not cached yet is built right here, within the call; set_soon exists to
        // have it ready beforehand.
        node->set_mesh(mesh_for_key(w->key));
        node->set_transform(frame_ * w->map);
        node->set_visible(true);
        pieces_.push_back({w->id, w->key, w->map, node});
    }
}

// keys come nearest first. In a village, queued builds that are no longer wanted are dropped;
// otherwise they stay.
void Street::set_soon(const std::vector<std::string>& keys) {
    make_nodes();
    soon_ = keys;
    // The queue builds from its end: the nearest goes in last.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&](const std::string& k) {
                                    return village_ && std::find(keys.begin(), keys.end(), k) == keys.end();
                                }),
                 queue_.end());
    // Walking backwards, A, B, C are pushed as C, B, A, so A is at the end and built first.
    // Removing an old entry before pushing avoids duplicates and moves the key to its new rank.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        if (is_cached(*it)) continue;
        queue_.erase(std::remove(queue_.begin(), queue_.end(), *it), queue_.end());
        queue_.push_back(*it);
    }
    // Must come after soon_ is set, since that list decides which meshes survive.
    release_unneeded();
}

// Frees the cached meshes that are neither on a shown piece nor in soon_. It does nothing outside
// a village, where the ring uses the cache.
void Street::release_unneeded() {
    if (!village_) return;
    RenderServer* rs = RenderServer::get_active();
    for (auto it = cache_.begin(); it != cache_.end();) {
        const std::string& key = it->first;
        const bool shown = std::any_of(pieces_.begin(), pieces_.end(), [&](const Piece& p) { return p.key == key; });
        if (shown || std::find(soon_.begin(), soon_.end(), key) != soon_.end()) {
            ++it;
            continue;
        }
        if (rs) rs->mesh_free(it->second.mesh);
        // The hidden ring slots may still hold the mesh just freed, so they are emptied too. This
        // has to happen before the erase, because key refers into the cache entry.
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].key != key) continue;
            slots_[i] = Slot();  // the ring lays it out afresh once the village day is over
            if (i < slot_nodes_.size()) slot_nodes_[i]->set_mesh(MeshHandle());
        }
        it = cache_.erase(it);
    }
}

MeshHandle Street::mesh_for_key(std::string_view key) { return cached_for_key(key).mesh; }

// "jn:" and "lm:" lead to junctions and landmarks, anything else is read as theme and variant. A
// missing or non-numeric variant becomes 0. The reference points to the stored mesh record, so do
// not hold it across release_unneeded.
const Street::Cached& Street::cached_for_key(std::string_view key) {
    const KeyParts parts = split_key(key);
    if (parts.has_second && parts.first == "jn") return junction_mesh(parts.second);
    if (parts.has_second && parts.first == "lm") return landmark_mesh(parts.second);
    const int variant = parts.has_second ? std::atoi(std::string(parts.second).c_str()) : 0;
    return mesh_for(parts.first, variant);
}

// Builds the meshes for all streets and junctions of the map into the cache. The next set_soon
// releases those that are neither shown nor listed.
void Street::prewarm_village() {
    if (!village_) return;
    for (const std::string& id : village_->street_ids) {
        const int n = village_->chunk_count(id);
        for (int k = 0; k < n; ++k) mesh_for_key(edge_chunk_key(id, k));
    }
    for (const std::string& node : village_->node_ids) junction_mesh(node);
}

// The variant follows from the layout seed, street and index alone, so a chunk looks the same
// whenever it is asked for. The previous chunk's raw value goes in too, so that bump_variant can
// compare neighbours.
int Street::edge_variant(std::string_view street, int k) const {
    const std::string theme = village_ ? village_->theme_of(street) : THEMES()[0];
    const int n = village_ ? village_->chunk_count(street) : 0;
    const auto raw = [&](int i) {
        return static_cast<int>(stable_hash({layout_seed, street, i}) % static_cast<uint64_t>(VARIANTS));
    };
    int v = bump_variant(raw(k), raw(k - 1));
    if (k == 0 || k == n - 1) {
        auto far = FAR_VARIANTS().find(theme);
        if (far != FAR_VARIANTS().end() && std::find(far->second.begin(), far->second.end(), v) != far->second.end())
            v = (v + 2) % VARIANTS;
    }
    return v;
}

// A landmark set for this index takes precedence over theme and variant. Without a village, or for
// an unknown street, the first theme is used.
std::string Street::edge_chunk_key(std::string_view street, int k) const {
    const VillageStreet* s = village_ ? village_->find_street(street) : nullptr;
    if (s) {
        auto landmark = s->landmarks.find(k);
        if (landmark != s->landmarks.end()) return "lm:" + landmark->second;
    }
    return chunk_key(s ? s->theme : THEMES()[0], edge_variant(street, k));
}

// An empty provider must not be called, so without a village or a provider the answer is a default
// RouteChunkInfo.
RouteChunkInfo Street::route_chunk(int64_t index) const {
    if (!village_ || !chunk_provider) return {};
    return chunk_provider(index);
}

std::vector<std::string> Street::shown_ids() const {
    std::vector<std::string> out;
    out.reserve(pieces_.size());
    for (const Piece& p : pieces_) out.push_back(p.id);
    return out;
}

// Null if the id is not shown. Nodes are pooled, so after a later show_chunks the same pointer may
// carry another piece.
MeshInstance3D* Street::shown_node(std::string_view id) const {
    for (const Piece& p : pieces_)
        if (p.id == id) return p.node;
    return nullptr;
}

ChunkPlacement Street::shown_entry(std::string_view id) const {
    for (const Piece& p : pieces_)
        if (p.id == id) return {p.id, p.key, p.map};
    return {};
}

const Street::Cached& Street::landmark_mesh(std::string_view name) {
    const std::string key = "lm:" + std::string(name);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    MeshKit kit;
    build_landmark_kit(name, kit);
    // The last two numbers reach 14 beyond both ends of the chunk, which itself runs from 0 to
    // -chunk_length.
    return store_kit(key, kit, -(chunk_length + 14.0f), 14.0f);
}

// Built on first request and then served from the cache under "jn:" plus the node's name. The
// build is timed, and reported only while Hitch is on.
const Street::Cached& Street::junction_mesh(std::string_view node) {
    const std::string key = "jn:" + std::string(node);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    // Without a map there is nothing to compose; caching that would leave the junction bare for
    // the rest of the run, so the empty answer is not kept.
    static const Cached nothing;
    if (!village_) return nothing;
    const int64_t started = Hitch::begin();
    MeshKit kit;
    build_junction_kit(node, kit);
    // Deeper than a theme chunk: the river bank reaches 40 m along the river, 90 m to the water.
    const Cached& stored = store_kit(key, kit, -chunk_length - 90.0f, 90.0f);
    if (Hitch::on()) Hitch::end(started, "street " + key);
    return stored;
}
