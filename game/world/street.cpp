/*
 * Keeps a fixed ring of chunk nodes around the walker and fills each one with a mesh shared
 * through a cache keyed by theme and variant. A new position becomes a chunk index; refresh then
 * works out theme, variant and key for each index in view and touches only the slots that changed.
 * Theme marks say from which index a theme holds, and the build queue prepares meshes before they
 * are needed. The nodes must exist before marks or slots are used, so the entry points that need
 * them call make_nodes first. With a village map set, the ring logic stands aside and only the
 * ground follows.
 */
#include "game/world/street.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/stable_hash.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/meta/hitch.h"

namespace {

constexpr float two_pi = 6.28318530717958647692f;

// Rounds toward minus infinity, where a plain cast would round toward zero: −0.5 gives −1, not 0.
// Without this the chunks on both sides of the origin would share index 0.
int64_t floor_div(float value) { return static_cast<int64_t>(std::floor(value)); }

// C++ gives the remainder the sign of a, so −1 % 8 is −1; adding m turns it into slot 7. m must be
// positive.
int64_t positive_mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

const std::vector<std::string>& Street::THEMES() {
    // The first entry is also the fallback for an invalid start theme, for an empty mark list and
    // for a theme without a composer, so reordering the list changes those defaults.
    static const std::vector<std::string> themes = {"dacha", "garages", "construction", "river"};
    return themes;
}

bool Street::is_theme(std::string_view theme) {
    const auto& t = THEMES();
    return std::find(t.begin(), t.end(), theme) != t.end();
}

const std::vector<Street::Color>& Street::FENCE_COLORS() {
    static const std::vector<Color> v = {{0.3f, 0.5f, 0.36f, 1},   {0.33f, 0.47f, 0.62f, 1},
                                         {0.55f, 0.42f, 0.28f, 1}, {0.6f, 0.58f, 0.52f, 1},
                                         {0.62f, 0.33f, 0.22f, 1}, {0.72f, 0.66f, 0.38f, 1}};
    return v;
}
const std::vector<Street::Color>& Street::FENCE_PAINTS() {
    static const std::vector<Color> v = {{0.72f, 0.36f, 0.3f, 1}, {0.52f, 0.66f, 0.52f, 1},
                                         {0.58f, 0.72f, 0.82f, 1}, {0.46f, 0.62f, 0.6f, 1},
                                         {0.82f, 0.72f, 0.48f, 1}, {0.68f, 0.46f, 0.36f, 1}};
    return v;
}
const std::vector<Street::Color>& Street::LOG_COLORS() {
    static const std::vector<Color> v = {
        {0.47f, 0.33f, 0.21f, 1}, {0.4f, 0.29f, 0.2f, 1}, {0.44f, 0.39f, 0.33f, 1}, {0.52f, 0.38f, 0.22f, 1}};
    return v;
}
const std::vector<Street::Color>& Street::TRIM_COLORS() {
    // The first and third entries are the same white, so an even pick among the four lands on it
    // half the time.
    static const std::vector<Color> v = {
        {0.93f, 0.93f, 0.88f, 1}, {0.7f, 0.84f, 0.92f, 1}, {0.93f, 0.93f, 0.88f, 1}, {0.72f, 0.88f, 0.8f, 1}};
    return v;
}
const std::vector<Street::Color>& Street::WALL_COLORS() {
    static const std::vector<Color> v = {{0.83f, 0.68f, 0.3f, 1},  {0.36f, 0.56f, 0.42f, 1},
                                         {0.38f, 0.52f, 0.7f, 1},  {0.55f, 0.38f, 0.24f, 1},
                                         {0.78f, 0.74f, 0.62f, 1}, {0.62f, 0.3f, 0.24f, 1}};
    return v;
}
const std::vector<Street::Color>& Street::ROOF_COLORS() {
    static const std::vector<Color> v = {
        {0.42f, 0.44f, 0.46f, 1}, {0.5f, 0.22f, 0.16f, 1}, {0.24f, 0.36f, 0.28f, 1}, {0.56f, 0.55f, 0.5f, 1}};
    return v;
}
const std::vector<Street::Color>& Street::GARAGE_COLORS() {
    static const std::vector<Color> v = {{0.5f, 0.24f, 0.16f, 1},  {0.3f, 0.42f, 0.34f, 1},
                                         {0.4f, 0.46f, 0.54f, 1},  {0.62f, 0.62f, 0.6f, 1},
                                         {0.56f, 0.36f, 0.18f, 1}, {0.28f, 0.34f, 0.48f, 1}};
    return v;
}

Street::Color Street::darkened(const Color& c, float f) { return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a}; }
// Moves each channel by the fraction f of its distance to 1, so 0.5 with f 0.2 becomes 0.6. The
// result stays in range only while f is within 0..1; nothing is clamped.
Street::Color Street::lightened(const Color& c, float f) {
    return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}
// Alpha is taken from a, even at t = 1.
Street::Color Street::mixed(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// The composers capture this, so they read the street's settings when a chunk is built, not now.
// They are valid only as long as this object stays at its address.
Street::Street() {
    set_name("Street");
    set_composer("dacha", [this](MeshKit& k, Random& rng, int variant) { _chunk_dacha(k, rng, variant); });
    set_composer("construction",
                 [this](MeshKit& k, Random& rng, int variant) { _chunk_construction(k, rng, variant); });
    set_composer("garages", [this](MeshKit& k, Random& rng, int variant) { _chunk_garages(k, rng, variant); });
    set_composer("river", [this](MeshKit& k, Random& rng, int variant) { _chunk_river(k, rng, variant); });
}

// The cache owns its meshes; the nodes merely show them. If the render server has already gone,
// there is nothing left to hand the handles back to.
Street::~Street() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return;
    for (auto& [key, cached] : cache_) rs->mesh_free(cached.mesh);
    rs->mesh_free(ground_mesh_);
    rs->material_free(street_material_);
    rs->material_free(ground_material_);
}

// --- Nodes and light.

void Street::make_nodes() {
    // Entering the tree, set_center and set_theme may each come first, so this runs once for
    // whichever does. Ring size and start theme are read here; changing them later leaves the slot
    // arrays as they were.
    if (nodes_made_) return;
    nodes_made_ = true;
    // The first mark starts at NO_INDEX, below any index the walk reaches, so each chunk has a
    // theme, also those behind the origin.
    marks_ = {{NO_INDEX, is_theme(start_theme) ? start_theme : THEMES()[0]}};
    RenderServer* rs = RenderServer::get_active();
    if (rs && rs->is_ready()) {
        street_material_ = rs->material_create_shader("shaders/street");
        ground_material_ = rs->material_create_shader("shaders/ground");
        rs->material_set_param(ground_material_, "color", ground_color);
    }
    // Night, tint and water colour may have been set before the materials existed; this hands the
    // stored values over.
    push_light();

    // The ground: one upward quad, white (the ground shader paints it).
    MeshKit ground;
    const float h = 400.0f;
    ground.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, Color(1.0f), {0, 1, 0});
    ground_mesh_ = ground.commit(rs);
    auto plane = std::make_unique<MeshInstance3D>(ground_mesh_);
    plane->set_name("Ground");
    plane->set_material_override(ground_material_);
    ground_ = add_child(std::move(plane));

    // Fresh slots hold NO_INDEX, which makes the first refresh treat every slot as out of date.
    slots_.assign(static_cast<size_t>(ring_size()), Slot{});
    slot_nodes_.clear();
    for (int i = 0; i < ring_size(); ++i) {
        auto chunk = std::make_unique<MeshInstance3D>();
        chunk->set_name(str_printf("Chunk%d", i));
        chunk->set_material_override(street_material_);
        // The tree owns the chunk node; slot_nodes_ keeps a plain pointer at the same position as
        // its entry in slots_.
        slot_nodes_.push_back(add_child(std::move(chunk)));
    }
}

void Street::push_light() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return;
    rs->material_set_param(street_material_, "night", night_);
    rs->material_set_param(street_material_, "tint", glm::vec3(tint_));
    rs->material_set_param(ground_material_, "tint", glm::vec3(tint_));
    rs->material_set_param(street_material_, "water_color", glm::vec3(water_color_));
    rs->material_set_param(street_material_, "to_map", to_map_.to_mat4());
    rs->material_set_param(ground_material_, "to_map", to_map_.to_mat4());
}

// The value is kept as well as sent, so push_light can repeat it for a material created later.
// Only the street material takes it; the tint goes to the ground too.
void Street::set_night(float amount) {
    night_ = std::clamp(amount, 0.0f, 1.0f);
    if (RenderServer* rs = RenderServer::get_active()) rs->material_set_param(street_material_, "night", night_);
}

void Street::set_day_tint(const Color& tint) {
    tint_ = tint;
    if (RenderServer* rs = RenderServer::get_active()) {
        rs->material_set_param(street_material_, "tint", glm::vec3(tint_));
        rs->material_set_param(ground_material_, "tint", glm::vec3(tint_));
    }
}

void Street::set_water_color(const Color& color) {
    water_color_ = color;
    if (RenderServer* rs = RenderServer::get_active())
        rs->material_set_param(street_material_, "water_color", glm::vec3(water_color_));
}

void Street::on_enter_tree() {
    add_to_group("day_tint");
    add_to_group("day_night");
    make_nodes();
    // A set_center call made before entering the tree has already laid the ring, and re-entering
    // keeps it, so the node's own position counts only when nothing is built.
    if (!built_) set_center(get_global_position());
    set_process(true);
}

void Street::on_process(double) { process_build_queue(); }

// --- The ring.

void Street::set_center(const glm::vec3& world) {
    make_nodes();
    if (village_) {
        // The map places the pieces; the ground only follows, snapped so its mottling stays put.
        const auto snap = [this](float v) { return std::round(v / chunk_length) * chunk_length; };
        if (ground_) ground_->set_position({snap(world.x), 0.0f, snap(world.z)});
        return;
    }
    // The walk runs along −z, so distance is −z: at z −40 this is floor(2.5) = 2, the chunk from
    // −32 to −48.
    const int64_t index = floor_div(-world.z / chunk_length);
    // built_ lets the first call through even when the index is 0, which is also the initial value
    // of center_.
    if (built_ && index == center_) return;
    center_ = index;
    built_ = true;
    refresh();
}

// Brings the ring into line with center_ and the marks. It can be called again at no cost beyond
// the key checks, because slots that already match are skipped.
void Street::refresh() {
    if (ground_) ground_->set_position({0.0f, 0.0f, -static_cast<float>(center_) * chunk_length});
    for (int64_t index = center_ - chunks_behind; index <= center_ + chunks_ahead; ++index) {
        // The window holds exactly ring_size() consecutive indices, so no two share a slot. With
        // eight slots, going from centre 0 to 1 drops index −1 and adds index 7, both slot 7; the
        // other seven nodes stay untouched.
        const size_t slot = static_cast<size_t>(positive_mod(index, ring_size()));
        const std::string theme = theme_of_index(index);
        const int variant = _variant_of(index);
        const std::string key = chunk_key(theme, variant);
        Slot& s = slots_[slot];
        // The key is compared too, since an immediate theme change gives the same index another
        // mesh.
        if (s.index == index && s.key == key) continue;
        s.index = index;
        s.key = key;
        // Builds the mesh on the spot if the queue has not reached it yet, which costs time in
        // this frame.
        const Cached& mesh = mesh_for(theme, variant);
        slot_nodes_[slot]->set_mesh(mesh.mesh);
        slot_nodes_[slot]->set_position({0.0f, 0.0f, -static_cast<float>(index) * chunk_length});
    }
}

std::vector<glm::vec4> Street::straight_water() const {
    std::vector<int64_t> wet;
    if (!village_)
        for (const Slot& s : slots_)
            if (s.index != NO_INDEX && s.key.rfind("river:", 0) == 0) wet.push_back(s.index);
    // Slots lie in ring order, not walk order, so the indices must be sorted before neighbours can
    // be joined.
    std::sort(wet.begin(), wet.end());
    std::vector<glm::vec4> out;
    for (size_t i = 0; i < wet.size();) {
        size_t j = i;
        while (j + 1 < wet.size() && wet[j + 1] == wet[j] + 1) ++j;
        // Wet chunks 3, 4, 5 and 8 give two rectangles, z −96 to −48 and z −144 to −128. The far
        // edge uses the last index plus one because a chunk extends from its index toward −z.
        const float near = -static_cast<float>(wet[i]) * chunk_length;
        const float far = -static_cast<float>(wet[j] + 1) * chunk_length;
        out.push_back({-RIVER_FAR_X, far, -RIVER_SHORE_X, near});
        i = j + 1;
    }
    return out;
}

const Street::Slot& Street::get_slot(int slot) const {
    // A slot number out of range gets this shared empty slot, so the returned reference is always
    // valid.
    static const Slot none;
    return slot >= 0 && slot < static_cast<int>(slots_.size()) ? slots_[static_cast<size_t>(slot)] : none;
}

MeshInstance3D* Street::get_slot_node(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slot_nodes_.size()) ? slot_nodes_[static_cast<size_t>(slot)]
                                                                      : nullptr;
}

// --- Themes.

std::string Street::theme_of_index(int64_t index) const {
    std::string theme = marks_.empty() ? THEMES()[0] : marks_.front().second;
    for (const auto& [first, t] : marks_)
        if (first <= index) theme = t;
    return theme;
}

std::string Street::get_theme_at(float world_z) const {
    if (village_ && theme_provider) return theme_provider(-static_cast<double>(world_z));
    // Before make_nodes has run there are no marks, so this answers with the theme that will be
    // used first.
    if (marks_.empty()) return is_theme(start_theme) ? start_theme : THEMES()[0];
    return theme_of_index(floor_div(-world_z / chunk_length));
}

void Street::set_theme(std::string_view theme, bool immediate) {
    if (!is_theme(theme)) {
        log_warning(str_printf("Street: unknown theme %s", std::string(theme).c_str()));
        return;
    }
    // Must come before the marks are changed: make_nodes writes the start theme into them and
    // would otherwise overwrite this choice later. It also ensures that marks_.back() below has an
    // element.
    make_nodes();
    if (village_) return;  // the map decides the themes
    if (immediate || !built_) {
        // One mark from the beginning replaces all earlier ones, so chunks behind the walker
        // change as well. If the ring is not laid yet, the first set_center picks this up.
        marks_ = {{NO_INDEX, std::string(theme)}};
        if (built_) refresh();
        return;
    }
    // The first index past the view: at centre 10 with six ahead it is 17. Marks from there on
    // have not been reached, so a later call replaces them, and asking for the theme already in
    // force just cancels the pending change. The first mark is never removed.
    const int64_t from = center_ + chunks_ahead + 1;
    while (marks_.size() > 1 && marks_.back().first >= from) marks_.pop_back();
    if (marks_.back().second != theme) marks_.emplace_back(from, std::string(theme));
    for (int v = 0; v < VARIANTS; ++v) {
        const std::string key = chunk_key(theme, v);
        // Skips keys that are built or already waiting, so repeated calls do not lengthen the
        // queue.
        if (is_cached(key) || std::find(queue_.begin(), queue_.end(), key) != queue_.end()) continue;
        queue_.push_back(key);
    }
}

// Builds all the theme's variants now instead of one a frame, so it belongs where a pause does not
// matter.
void Street::prewarm(std::string_view theme) {
    for (int v = 0; v < VARIANTS; ++v) mesh_for(theme, v);
}

// --- Variants, keys and seeds.

int Street::raw_variant(int64_t index) const {
    return static_cast<int>(stable_hash({layout_seed, index}) % static_cast<uint64_t>(VARIANTS));
}

// Raw 5 after raw 5 wraps to 0. The comparison uses the previous raw value, not the previous
// result, so any index can be worked out from two hashes without following the chain from the
// start.
int Street::bump_variant(int raw, int raw_previous) { return raw == raw_previous ? (raw + 1) % VARIANTS : raw; }

int Street::_variant_of(int64_t index) const { return bump_variant(raw_variant(index), raw_variant(index - 1)); }

std::string Street::chunk_key(std::string_view theme, int variant) {
    return str_printf("%s:%d", std::string(theme).c_str(), variant);
}

// The chunk index is left out on purpose of sharing: every chunk with the same theme and variant
// must look alike, or one cached mesh could not serve them all. It also makes a freed mesh come
// back identical.
uint64_t Street::chunk_seed(std::string_view theme, int variant) const {
    return stable_hash({layout_seed, theme, variant});
}

// --- Building.

void Street::set_composer(std::string_view theme, Composer composer) {
    composers_[std::string(theme)] = std::move(composer);
}

void Street::build_chunk_kit(std::string_view theme, int variant, MeshKit& kit) const {
    // Footpath and pole take no random numbers, so the composer starts at the beginning of the
    // sequence. A draw added before it would change every chunk of every theme.
    Random rng(chunk_seed(theme, variant));
    _footpath(kit);
    _pole(kit);
    // A theme without a composer of its own (a village street's odd data) is built as the first.
    auto it = composers_.find(theme);
    if (it == composers_.end() || !it->second) it = composers_.find(THEMES()[0]);
    if (it != composers_.end() && it->second) it->second(kit, rng, variant);
}

const Street::Cached& Street::mesh_for(std::string_view theme, int variant) {
    const std::string key = chunk_key(theme, variant);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    const int64_t started = Hitch::begin();
    MeshKit kit;
    build_chunk_kit(theme, variant, kit);
    // The box reaches 14 m past both ends of the chunk, z −30 to 14 at the default length, for
    // features that overhang their chunk.
    const Cached& stored = store_kit(key, kit, -(chunk_length + 14.0f), 14.0f);
    if (Hitch::on()) Hitch::end(started, "street " + key);  // the label only when timing
    return stored;
}

// The key must not be in the cache yet: emplace keeps an existing entry and would not store the
// new mesh. The returned reference stays valid while other keys are added, because a map does not
// move its entries, and ends when this entry is erased.
const Street::Cached& Street::store_kit(const std::string& key, const MeshKit& kit, float z_lo, float z_hi) {
    Cached cached;
    // Counted from the kit rather than the render mesh, so the figure is right without a render
    // server too.
    cached.triangles = kit.triangle_count();
    RenderServer* rs = RenderServer::get_active();
    cached.mesh = kit.commit(rs);
    if (rs && cached.mesh) {
        RenderBounds box;
        // Culling relies on this box, so geometry placed outside it can vanish while still in
        // view.
        box.lo = {-90.0f, -1.0f, z_lo};
        box.hi = {90.0f, 41.0f, z_hi};
        box.empty = false;
        rs->mesh_set_custom_bounds(cached.mesh, box);
    }
    return cache_.emplace(key, cached).first->second;
}

// Takes from the back, so the key pushed last is built first. The result says whether a key was
// taken, not whether a mesh was built: a key without a colon is dropped and still gives true.
bool Street::process_build_queue() {
    if (queue_.empty()) return false;
    const std::string key = queue_.back();
    queue_.pop_back();
    if (key.find(':') == std::string::npos) return true;
    cached_for_key(key);  // a theme chunk, or a village day's junction or landmark
    return true;
}

int Street::get_cached_triangles(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? 0 : it->second.triangles;
}

MeshHandle Street::get_cached_mesh(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? MeshHandle{} : it->second.mesh;
}

int Street::get_triangle_count() const {
    // Starts with the two triangles of the ground quad. A mesh shown in several slots counts once
    // for each, and an empty slot adds 0.
    int total = 2;
    if (village_) {
        for (const Piece& p : pieces_) total += get_cached_triangles(p.key);
        return total;
    }
    for (const Slot& s : slots_) total += get_cached_triangles(s.key);
    return total;
}

int Street::get_draw_count() const {
    return (village_ ? static_cast<int>(pieces_.size()) : ring_size()) + 1;
}

// --- Frame helpers.

void Street::_at(MeshKit& kit, const glm::vec3& pos, float yaw) const {
    const Basis turn = yaw == 0.0f ? Basis() : Basis(glm::vec3(0, 1, 0), yaw);
    kit.xf = base_ * Transform3D(turn, pos);
}

// Clears the vertex kind as well as the frame; otherwise the next builder's shapes would be shaded
// as the last tagged kind.
void Street::_home(MeshKit& kit) const {
    kit.xf = base_;
    kit.flag = {0.0f, 0.0f};
}

// Side 1 gives a quarter turn of −π/2 and side −1 gives +π/2, so the same model can be mirrored in
// facing for both sides of the road.
float Street::_face_road(int side) { return -static_cast<float>(side) * two_pi / 4.0f; }

Street::Color Street::_vary(const Color& c, Random& rng, float amount) {
    // One draw scales all three channels alike, so brightness shifts and the hue holds unless a
    // channel is clamped. At f 0.06 a channel of 0.5 becomes 0.53. The input's alpha is replaced
    // by 1.
    const float f = static_cast<float>(rng.randf_range(-amount, amount));
    return {std::clamp(c.r * (1 + f), 0.0f, 1.0f), std::clamp(c.g * (1 + f), 0.0f, 1.0f),
            std::clamp(c.b * (1 + f), 0.0f, 1.0f), 1.0f};
}

// Both waves are zero at every multiple of the period and repeat in slope there, so paths of
// neighbouring chunks meet without a step or kink. This needs the period to equal the chunk length
// and the second wave to be a whole multiple of the first. The offset stays below 0.32; at z 4 of
// 16 it is 0.12.
float Street::path_x(float z, float period) {
    const float a = two_pi * z / period;
    return 0.22f * std::sin(a) + 0.1f * std::sin(3.0f * a);
}

void Street::_footpath(MeshKit& kit) const {
    kit.flag = {static_cast<float>(KIND_GROUND), 0.0f};
    const float y = 0.025f, w = path_half_width, soft = 0.3f;
    // Strips of about 1 m, stretched to fill the length exactly: 16.5 m gives 16 strips of 1.03 m.
    // The minimum of 1 avoids a division by zero for a very short chunk.
    const int n = std::max(1, static_cast<int>(chunk_length));
    const float step = chunk_length / static_cast<float>(n);
    const glm::vec3 up(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        const float z0 = -static_cast<float>(i) * step, z1 = -static_cast<float>(i + 1) * step;
        const float x0 = path_x(z0, chunk_length), x1 = path_x(z1, chunk_length);
        // Bare dirt in the middle, then a 0.3 m border on each side that fades to ground_color, so
        // the path has no hard edge against the plane. The small height keeps it from flickering
        // with the ground.
        kit.quad({x0 - w, y, z0}, {x0 + w, y, z0}, {x1 + w, y, z1}, {x1 - w, y, z1}, C_DIRT, up);
        kit.quad_colors({x0 - w - soft, y, z0}, {x0 - w, y, z0}, {x1 - w, y, z1}, {x1 - w - soft, y, z1},
                        ground_color, C_DIRT, C_DIRT, ground_color, up);
        kit.quad_colors({x0 + w, y, z0}, {x0 + w + soft, y, z0}, {x1 + w + soft, y, z1}, {x1 + w, y, z1}, C_DIRT,
                        ground_color, ground_color, C_DIRT, up);
    }
    kit.flag = {0.0f, 0.0f};
}

void Street::_pole(MeshKit& k) const {
    const float L = chunk_length, zm = -L / 2.0f;
    // Foot and top of the slightly leaning pole. P(f) gives the point at fraction f along it, so a
    // height h is written h / 6.6 and parts fixed that way follow the lean.
    const glm::vec3 F(3.05f, 0.0f, zm), T(3.10f, 6.6f, zm - 0.13f);
    auto P = [&](float f) { return F + (T - F) * f; };
    const glm::vec3 up(0, 1, 0);
    const Color wood = darkened(C_WOOD_GREY, 0.15f);
    // The timber begins at 0.04 × 6.6 = 0.26 m, clear of the ground: the concrete stub beside it
    // stands on the ground, and the two rusty bands span both.
    k.cyl(P(0.04f), T, 0.11f, 0.08f, wood, 6, true);
    k.box({3.23f, 0.85f, zm}, {0.19f, 1.7f, 0.2f}, C_CONCRETE);
    k.box({3.23f, 1.74f, zm}, {0.13f, 0.08f, 0.14f}, darkened(C_CONCRETE, 0.1f));
    for (float y : {0.55f, 1.35f}) k.box({3.13f, y, zm - 0.01f}, {0.44f, 0.045f, 0.27f}, darkened(C_RUST, 0.25f));
    const glm::vec3 A = P(6.2f / 6.6f);
    k.box(A, {1.3f, 0.09f, 0.09f}, darkened(wood, 0.12f));
    for (float s : {-0.5f, 0.5f}) {
        k.rod(A + glm::vec3(0.9f * s, 0, 0), A - glm::vec3(0, 0.5f, 0), 0.016f, lightened(C_DARK, 0.1f), 3);
        const glm::vec3 I = A + glm::vec3(s, 0.04f, 0);
        k.cyl(I, I + glm::vec3(0, 0.1f, 0), 0.022f, 0.022f, lightened(C_DARK, 0.15f), 4, false);
        k.cyl(I + glm::vec3(0, 0.08f, 0), I + glm::vec3(0, 0.2f, 0), 0.05f, 0.03f, C_WHITE, 5, true);
        // Both ends have the same x and height at z 0 and −L, so the wire runs on unbroken into
        // the next chunk. It is highest at the insulator, about 6.41, and sags to 5.86 at the
        // chunk border. Moving one end means moving the other.
        const glm::vec3 wire[5] = {{3.05f + s, 5.86f, 0.0f},
                                   {3.05f + s, 5.98f, -L / 4.0f},
                                   I + glm::vec3(0, 0.17f, 0),
                                   {3.05f + s, 5.98f, -3.0f * L / 4.0f},
                                   {3.05f + s, 5.86f, -L}};
        for (int i = 0; i < 4; ++i) k.rod(wire[i], wire[i + 1], 0.012f, C_DARK, 3);
    }
    const Color arm = darkened(C_METAL, 0.3f);
    k.rod(P(5.5f / 6.6f), {2.45f, 6.02f, zm - 0.1f}, 0.028f, arm, 4);
    k.rod({2.45f, 6.02f, zm - 0.1f}, {1.95f, 6.02f, zm - 0.1f}, 0.028f, arm, 4);
    const glm::vec3 M(1.95f, 5.84f, zm - 0.1f);
    k.cyl(M + glm::vec3(0, 0.2f, 0), M, 0.05f, 0.24f, Color(0.3f, 0.4f, 0.38f, 1.0f), 7, false);
    // Only the disc and bulb carry the lamp kind; the shade above is already drawn and the flag is
    // cleared right after, so the rest of the pole is shaded normally.
    k.flag = {static_cast<float>(KIND_LAMP), 0.0f};
    k.disc(M + glm::vec3(0, 0.03f, 0), -up, 0.2f, C_WHITE, 7);
    k.ball(M - glm::vec3(0, 0.02f, 0), {0.07f, 0.09f, 0.07f}, C_WHITE, 5, 3);
    k.flag = {0.0f, 0.0f};
    // The paper notice, toward the approaching walker; its top leans toward +z.
    const glm::vec3 N(3.04f, 1.42f, zm + 0.118f);
    k.rect(N, {0.075f, 0, 0}, {0, 0.085f, 0.012f}, C_WHITE);
    const Color ink(0.3f, 0.32f, 0.5f, 1.0f);
    k.rect(N + glm::vec3(0, 0.03f, 0.004f), {0.05f, 0, 0}, {0, 0.008f, 0}, ink);
    k.rect(N + glm::vec3(0, 0, 0.004f), {0.05f, 0, 0}, {0, 0.008f, 0}, ink);
    for (int i = 0; i < 3; ++i)
        k.rect(N + glm::vec3(-0.05f + 0.05f * i, -0.11f, 0), {0.018f, 0, 0}, {0, 0.03f, 0}, darkened(C_WHITE, 0.06f));
}
