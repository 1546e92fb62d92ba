/*
 * Keeps a byte mask of mown and leaning grass in CPU memory and drives one instanced tuft mesh
 * through material parameters. Setters store their values at once and push them when a material
 * exists on the active server; entering the tree makes the mask, material, texture and tufts and
 * pushes what was stored before. A walker's point passes through the pose into the field's plane
 * and becomes a whole texel index, which decides what cuts may touch, which old rows and columns
 * are wiped and where the blades stand. Cuts only mark mask rows dirty, and the per-frame update
 * sends them to the texture. Render handles count only while the active server's serial equals the
 * stored one.
 */
#include "game/world/grass_field.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/random.h"
#include "engine/render/render_server.h"
#include "engine/scene/multi_mesh_instance_3d.h"

namespace {

// The tolerance is absolute up to a size of 1 and relative to `a` above it: for a = 20 it is
// 0.0002.
bool near_equal(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max(1.0f, std::abs(a)); }

// Never negative, unlike %.
int floor_mod(int64_t a, int n) {
    // C++ gives the remainder the sign of `a`, so -1 % 256 is -1; adding n turns it into 255, a
    // valid mask row or column.
    const int64_t m = a % n;
    return static_cast<int>(m < 0 ? m + n : m);
}

int nearest(double v) { return static_cast<int>(std::lround(v)); }  // halves away from zero

// Uncut, no lean. Alpha is written once when the mask is made and stays 255.
constexpr uint8_t EMPTY_TEXEL[4] = {0, 128, 128, 255};

}  // namespace

GrassField::~GrassField() { free_render(); }

MultiMeshInstance3D* GrassField::get_blades() const { return blades_.get(); }

// The blades let go of the multimesh before it is freed. A material that came with the blades
// belongs to them, so only one made here is freed. With another server active, or none, nothing is
// touched.
void GrassField::free_render() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_) return;
    if (MultiMeshInstance3D* blades = blades_.get()) blades->set_multimesh({});
    rs->multimesh_free(multimesh_);
    rs->mesh_free(tuft_mesh_);
    rs->texture_free(texture_);
    rs->texture_free(randoms_);
    if (own_material_) rs->material_free(material_);
    multimesh_ = {};
    tuft_mesh_ = {};
    texture_ = {};
    randoms_ = {};
    material_ = {};
}

// --- Settings.

void GrassField::set_density(float density) {
    // NaN would pass through clamp unchanged, so anything not finite becomes 0 first.
    density_ = std::isfinite(density) ? std::clamp(density, 0.0f, 60.0f) : 0.0f;
    if (is_inside_tree()) rebuild_tufts();
}

glm::vec2 GrassField::strip() const {
    return (blade_area.x > 0.0f && blade_area.y > 0.0f) ? blade_area : patch_size;
}

float GrassField::get_blade_width() const { return strip().x; }

// Once a width is set, the strip no longer follows patch_size: a 20 by 20 patch with no
// blade_area, set to 9, gets blade_area (9, 20).
void GrassField::set_blade_width(float width) {
    if (!std::isfinite(width)) return;
    // The inner max keeps clamp's upper limit from falling below its lower one when the patch is
    // narrower than 1 m.
    const float want = std::clamp(width, 1.0f, std::max(1.0f, patch_size.x));
    if (near_equal(want, get_blade_width())) return;
    blade_area = glm::vec2(want, strip().y);
    if (is_inside_tree()) rebuild_tufts();
}

// The rate is fixed here from the gap still to cover: going from 1.0 to 0.4 in 2 s gives 0.3 a
// second, which on_process then applies. A share that is not finite means the full field, and a
// duration that is zero, negative or not finite means a jump.
void GrassField::set_share(float share, float seconds) {
    share_goal_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f;
    if (seconds > 0.0f && std::isfinite(seconds)) {
        share_rate_ = std::abs(share_goal_ - share_) / seconds;
    } else {
        share_rate_ = 0.0f;
        share_ = share_goal_;
    }
    apply_share();
}

int GrassField::get_drawn_count() const {
    if (share_ >= 0.999f) return tuft_count_;
    return std::clamp(static_cast<int>(static_cast<float>(tuft_count_) * share_), 0, tuft_count_);
}

// Two limits work together, one in instances and one in tufts. With 4000 tufts at share 0.25, 1000
// are drawn: 8 clumps hold 1024, and tuft_limit cuts the last 24.
void GrassField::apply_share() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_) return;
    const int drawn = get_drawn_count();
    rs->multimesh_set_visible_count(multimesh_, clumps_for(drawn));
    if (material_) rs->material_set_param(material_, "tuft_limit", static_cast<float>(drawn));
}

// A handle from an earlier server may still be non-zero, so the serial must match before it is
// used.
bool GrassField::has_material() const {
    RenderServer* rs = RenderServer::get_active();
    return rs && material_ && rs->get_serial() == serial_;
}

void GrassField::set_yield(const glm::vec4& rect) {
    yield_ = rect;
    push_junction_params();
}

void GrassField::set_cross_path(float z) {
    cross_z_ = std::isfinite(z) ? z : NO_CROSS;
    push_junction_params();
}

void GrassField::set_map_frame(const Transform3D& to_map) {
    to_map_ = to_map;
    push_junction_params();
}

void GrassField::set_water(const std::vector<glm::vec4>& rects) {
    // Comparisons with NaN are false, so such rectangles are dropped along with empty and reversed
    // ones. Dropped ones do not use up a place in the MAX_WATER limit.
    water_.clear();
    for (const glm::vec4& r : rects)
        if (r.z > r.x && r.w > r.y && static_cast<int>(water_.size()) < MAX_WATER) water_.push_back(r);
    push_junction_params();
}

bool GrassField::is_dry_at(const glm::vec3& world) const {
    // Map y is the z component after the transform, hence m.z against r.y and r.w. The edges count
    // as water.
    const glm::vec3 m = to_map_.xform(world);
    for (const glm::vec4& r : water_)
        if (m.x >= r.x && m.x <= r.z && m.z >= r.y && m.z <= r.w) return false;
    return true;
}

// All junction settings go out together, so any one setter, or entering the tree, brings the
// material fully up to date.
void GrassField::push_junction_params() {
    RenderServer* rs = RenderServer::get_active();
    MaterialHandle m = has_material() ? material_ : MaterialHandle{};
    // Before the field enters the tree, a prefab's "Blades" may already carry the material.
    if (!m && !is_inside_tree() && rs)
        if (auto* blades = dynamic_cast<MultiMeshInstance3D*>(find_child(BLADES_NAME, false)))
            m = blades->get_material_override();
    if (!m) return;  // kept, and pushed when the field enters the tree
    // Stored as corner and size, sent as two corners: (1, 2, 3, 4) becomes (1, 2, 4, 6).
    rs->material_set_param(m, "yield_rect", glm::vec4(yield_.x, yield_.y, yield_.x + yield_.z, yield_.y + yield_.w));
    rs->material_set_param(m, "yield_on", is_yield_on() ? 1.0f : 0.0f);
    rs->material_set_param(m, "cross_z", cross_z_);
    rs->material_set_param(m, "to_map", to_map_.to_mat4());
    static const char* const water_names[MAX_WATER] = {"water_0", "water_1", "water_2",
                                                       "water_3", "water_4", "water_5"};
    // Unused slots are overwritten with zeros, so a shorter list leaves no rectangle of a longer
    // one behind.
    for (size_t i = 0; i < static_cast<size_t>(MAX_WATER); ++i)
        rs->material_set_param(m, water_names[i], i < water_.size() ? water_[i] : glm::vec4(0.0f));
}

// The mask and the centre index are in pose-local terms, so a new pose carries the existing cuts
// along without touching a texel. The inverse is cached because every world point goes through it
// in to_plane.
void GrassField::set_pose(const Transform3D& pose) {
    pose_ = pose;
    pose_inverse_ = pose.affine_inverse();
    place_window();
}

void GrassField::set_day_tint(const glm::vec4& tint) {
    tint_ = glm::vec3(tint);
    if (has_material()) RenderServer::get_active()->material_set_param(material_, "tint", tint_);
}

// --- The mask.

int GrassField::mask_size_for(int resolution) {
    // An even side lets the window reach exactly half of it to each side of the centre; 255
    // becomes 254.
    const int r = std::clamp(resolution, 16, 1024);
    return r - (r % 2);
}

void GrassField::make_mask() {
    // A non-zero res_ means the mask exists. Size and extent stay fixed from here on, as every
    // stored index depends on them.
    if (res_ > 0) return;
    res_ = mask_size_for(mask_resolution);
    // The floor of 1 cm keeps the texel size above zero, since positions are divided by it.
    mask_extent_ = glm::vec2(std::max(patch_size.x, 0.01f), std::max(patch_size.y, 0.01f));
    mask_.resize(static_cast<size_t>(res_) * static_cast<size_t>(res_) * 4);
    for (size_t i = 0; i < mask_.size(); i += 4)
        std::copy(EMPTY_TEXEL, EMPTY_TEXEL + 4, mask_.begin() + static_cast<long>(i));
    empty_mask_ = mask_;
    row_used_.assign(static_cast<size_t>(res_), 0);
    column_used_.assign(static_cast<size_t>(res_), 0);
    dirty_rows_.assign(static_cast<size_t>(res_), 0);
}

// The row flag says what to upload, and dirty_ lets on_process skip the scan when nothing changed.
// Both must be set together.
void GrassField::mark_dirty(size_t row) {
    dirty_rows_[row] = 1;
    dirty_ = true;
}

void GrassField::mark_all_dirty() {
    std::fill(dirty_rows_.begin(), dirty_rows_.end(), 1);
    dirty_ = true;
}

void GrassField::upload_mask(RenderServer& rs) {
    // One sub-image a run of changed rows (a run may wrap past the last row: two then).
    const int n = res_;
    int row = 0;
    while (row < n) {
        if (!dirty_rows_[static_cast<size_t>(row)]) {
            ++row;
            continue;
        }
        // With rows 254, 255, 0 and 1 of 256 dirty, this sends 0 to 1 and then 254 to 255. Flags
        // are cleared as the run is measured.
        const int first = row;
        while (row < n && dirty_rows_[static_cast<size_t>(row)]) dirty_rows_[static_cast<size_t>(row++)] = 0;
        rs.texture_update_rgba8_rows(texture_, mask_.data(), mask_.size(), first, row - first);
    }
    dirty_ = false;
}

void GrassField::make_texture(RenderServer& rs) {
    if (texture_ || !rs.is_ready()) return;
    // Linear bytes (not colour), repeating: the shader reads the field's plane modulo the patch.
    texture_ = rs.texture_create_rgba8(res_, res_, mask_.data(), false, TextureRepeat::Repeat, false);
    // The new texture was filled from the whole mask, including cuts made before it existed, so
    // nothing is left to send.
    std::fill(dirty_rows_.begin(), dirty_rows_.end(), 0);
    dirty_ = false;
}

glm::vec2 GrassField::to_plane(const glm::vec3& world) const {
    const glm::vec3 p = pose_inverse_.xform(world);
    return {p.x, p.z};
}

// The range is half open and holds exactly res_ indices a side: with 256 and centre 0 it is -128
// to 127. That way no two indices in the window share a slot in the wrapping mask.
bool GrassField::in_window(const glm::ivec2& index) const {
    const int half = res_ / 2;
    return index.x >= center_index_.x - half && index.x < center_index_.x + half &&
           index.y >= center_index_.y - half && index.y < center_index_.y + half;
}

// Wraps the unbounded index into the mask: with res_ 256, index (-1, 0) is column 255 of row 0,
// byte 1020.
size_t GrassField::slot_of(const glm::ivec2& index) const {
    const size_t col = static_cast<size_t>(floor_mod(index.x, res_));
    const size_t row = static_cast<size_t>(floor_mod(index.y, res_));
    return (row * static_cast<size_t>(res_) + col) * 4;
}

// Works in the field's plane: boxes the capsule in texel indices, limits the box to the window,
// then tests each texel centre's distance to the segment. Writing outside the window would land in
// a slot that belongs to other ground.
void GrassField::cut_segment(const glm::vec3& a, const glm::vec3& b, float radius) {
    make_mask();
    if (!std::isfinite(radius) || radius < 0.0f) return;
    const glm::vec2 A = to_plane(a), B = to_plane(b);
    // One sum tests all four values, because a NaN or an infinity in any of them makes it
    // non-finite.
    if (!std::isfinite(A.x + A.y + B.x + B.y)) return;
    const glm::vec2 t = texel();
    const float soft = std::max(t.x, t.y);
    const float margin = std::max(lean_margin, 0.0f);
    const float reach = radius + margin;
    const int half = res_ / 2;
    auto bound = [&](float v, float size, int centre, bool up) {
        const double q = static_cast<double>(v) / size;
        // Clamped as a double before the cast, since converting a value beyond int's range is
        // undefined.
        const double clamped = std::clamp(up ? std::ceil(q) : std::floor(q), static_cast<double>(centre - half),
                                          static_cast<double>(centre + half - 1));
        return static_cast<int>(clamped);
    };
    const int x0 = bound(std::min(A.x, B.x) - reach, t.x, center_index_.x, false);
    const int x1 = bound(std::max(A.x, B.x) + reach, t.x, center_index_.x, true);
    const int z0 = bound(std::min(A.y, B.y) - reach, t.y, center_index_.y, false);
    const int z1 = bound(std::max(A.y, B.y) + reach, t.y, center_index_.y, true);
    // A box wholly outside the window clamps to its edge; the distance test drops it.
    const glm::vec2 ab = B - A;
    const float len2 = glm::dot(ab, ab);
    for (int iz = z0; iz <= z1; ++iz) {
        for (int ix = x0; ix <= x1; ++ix) {
            const glm::vec2 q((static_cast<float>(ix) + 0.5f) * t.x, (static_cast<float>(iz) + 0.5f) * t.y);
            // The nearest point along the segment, 0 at A and 1 at B. A segment of almost no
            // length uses A alone, which also avoids dividing by zero.
            const float u = len2 > 1e-6f ? std::clamp(glm::dot(q - A, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const glm::vec2 away = q - (A + u * ab);
            const float dist = glm::length(away);
            if (dist >= reach) continue;
            uint8_t* texel_bytes = &mask_[slot_of({ix, iz})];
            bool wrote = false;
            // The edge fades over one texel centred on the radius: 255 from half a texel inside, 0
            // from half a texel outside. Exactly on the radius 127.5 is cut to 127, which
            // is_cut_at still reads as uncut.
            const int amount = static_cast<int>(std::clamp((radius - dist) / soft + 0.5f, 0.0f, 1.0f) * 255.0f);
            if (amount > texel_bytes[0]) {
                texel_bytes[0] = static_cast<uint8_t>(amount);
                wrote = true;
            }
            // Ground well inside the cut gets no lean. The other two tests guard the divisions by
            // dist and by margin below.
            if (dist > radius - soft && dist > 0.0001f && margin > 0.0f) {
                // Strength is 1 up to the radius and falls to 0 at reach: with radius 0.5 and
                // margin 0.3, a distance of 0.65 gives 0.5.
                const float s = std::clamp(1.0f - (dist - radius) / margin, 0.0f, 1.0f);
                const float gx = (static_cast<float>(texel_bytes[1]) - 128.0f) / 127.0f;
                const float gz = (static_cast<float>(texel_bytes[2]) - 128.0f) / 127.0f;
                // Squared lengths are compared, the stored push being decoded from its bytes
                // first.
                if (s * s > gx * gx + gz * gz) {
                    const glm::vec2 push = away / dist * s;
                    // Maps -1..1 to 1..255 with 128 as rest; full strength along +x stores 255,
                    // along -x stores 1.
                    texel_bytes[1] = static_cast<uint8_t>(128 + nearest(127.0 * push.x));
                    texel_bytes[2] = static_cast<uint8_t>(128 + nearest(127.0 * push.y));
                    wrote = true;
                }
            }
            if (wrote) {
                // The used flags tell clear_entering which slots hold anything, so every write to
                // the mask must set both.
                const size_t row = static_cast<size_t>(floor_mod(iz, res_));
                row_used_[row] = 1;
                column_used_[static_cast<size_t>(floor_mod(ix, res_))] = 1;
                mark_dirty(row);
            }
        }
    }
}

// The whole texture goes up again on the next update, even if the mask was already empty. The
// window stays where it is.
void GrassField::clear_cuts() {
    make_mask();
    mask_ = empty_mask_;
    std::fill(row_used_.begin(), row_used_.end(), 0);
    std::fill(column_used_.begin(), column_used_.end(), 0);
    mark_all_dirty();
}

bool GrassField::is_cut_at(const glm::vec3& world) const {
    if (res_ == 0 || !center_set_) return false;
    const glm::vec2 p = to_plane(world), t = texel();
    // Floor picks the texel that contains the point, while set_center rounds to the nearest
    // corner.
    const glm::ivec2 index(static_cast<int>(std::floor(p.x / t.x)), static_cast<int>(std::floor(p.y / t.y)));
    // Beyond the window the wrapped slot describes different ground, so its bytes must not be read
    // for this point.
    if (!in_window(index)) return false;
    return mask_[slot_of(index)] > 127;
}

float GrassField::cut_fraction() const {
    if (res_ == 0) return 0.0f;
    size_t cut = 0;
    // Walks the entire mask on each call, 65536 texels at a side of 256.
    for (size_t i = 0; i < mask_.size(); i += 4) cut += mask_[i] > 127 ? 1 : 0;
    return static_cast<float>(cut) / static_cast<float>(static_cast<size_t>(res_) * static_cast<size_t>(res_));
}

// --- The window.

void GrassField::follow_walker(const glm::vec3& walker) {
    const glm::vec2 p = to_plane(walker);
    // Unless follow_x is set, the window keeps its sideways place and only moves along z; the
    // first placement takes x from the walker. With the default focus_point, a walker at plane z =
    // 0 puts the centre near z = -8.5.
    float x = get_center().x;
    if (follow_x || !center_set_) x = p.x - focus_point.x;
    set_center(pose_.xform(glm::vec3(x, 0.0f, p.y - focus_point.y)));
}

glm::vec3 GrassField::get_center() const {
    // Before the mask exists res_ is 0, so the texel size is worked out from the settings instead
    // of dividing by zero.
    const glm::vec2 t = (res_ > 0) ? texel() : patch_size / static_cast<float>(mask_size_for(mask_resolution));
    return {static_cast<float>(center_index_.x) * t.x, 0.0f, static_cast<float>(center_index_.y) * t.y};
}

void GrassField::set_center(const glm::vec3& world) {
    make_mask();
    const glm::vec2 p = to_plane(world), t = texel();
    if (!std::isfinite(p.x + p.y)) return;
    // The centre moves in whole texels, so the mask never needs resampling. With a 20 m patch and
    // 256 texels, x = 1.0 is 12.8 texels, becomes index 13 and gives a centre of 1.015625.
    const glm::ivec2 index(nearest(p.x / t.x), nearest(p.y / t.y));
    if (center_set_ && index == center_index_) return;
    // Must run before center_index_ changes, as the old and new centres together define what
    // enters.
    if (center_set_) {
        clear_entering(center_index_.y, index.y, true);
        clear_entering(center_index_.x, index.x, false);
    }
    center_index_ = index;
    center_set_ = true;
    place_window();
}

// Ground entering on one side reuses the slots of ground leaving on the other, so old cuts there
// must be wiped. With 256 texels, moving from 0 to 3 brings in indices 128 to 130; moving from 0
// to -3 brings in -131 to -129, which are slots 125 to 127.
void GrassField::clear_entering(int from, int to, bool rows) {
    const int64_t d = static_cast<int64_t>(to) - from;
    if (d == 0) return;
    const int half = res_ / 2;
    const int64_t first = d > 0 ? static_cast<int64_t>(from) + half : static_cast<int64_t>(to) - half;
    // A jump longer than the window would visit slots twice; the cap clears each one once.
    const int64_t count = std::min<int64_t>(std::abs(d), res_);
    std::vector<uint8_t>& used = rows ? row_used_ : column_used_;
    const size_t n = static_cast<size_t>(res_);
    for (int64_t i = 0; i < count; ++i) {
        const size_t slot = static_cast<size_t>(floor_mod(first + i, res_));
        if (!used[slot]) continue;
        used[slot] = 0;
        for (size_t k = 0; k < n; ++k) {
            const size_t at = rows ? (slot * n + k) * 4 : (k * n + slot) * 4;
            // Only R, G and B are reset, as alpha never changes.
            std::copy(EMPTY_TEXEL, EMPTY_TEXEL + 3, mask_.begin() + static_cast<long>(at));
        }
        if (rows) mark_dirty(slot);
        else mark_all_dirty();  // a column crosses every row
    }
}

// Does nothing until blades, material and a centre all exist, so setters may call it at any time;
// on_enter_tree calls it again once they do.
void GrassField::place_window() {
    MultiMeshInstance3D* blades = blades_.get();
    if (!blades || !has_material() || !center_set_) return;
    const glm::vec3 c = get_center();
    blades->set_global_transform(pose_ * Transform3D::from_translation(c));
    RenderServer& rs = *RenderServer::get_active();
    rs.material_set_param(material_, "center", glm::vec2(c.x, c.z));
    // The centre's place in the repeating texture, wrapped as an integer so that it stays in 0..1
    // however far the walker goes: index -1 gives 255/256.
    rs.material_set_param(material_, "center_uv",
                          glm::vec2(static_cast<float>(floor_mod(center_index_.x, res_)),
                                    static_cast<float>(floor_mod(center_index_.y, res_))) /
                              static_cast<float>(res_));
}

// --- Tufts.

std::vector<glm::vec4> GrassField::tuft_randoms(int64_t seed, int count) {
    // Numbers are drawn tuft by tuft, so with the same seed a larger count keeps the randoms of
    // the earlier tufts and adds new ones at the end.
    Random rng(static_cast<uint64_t>(seed));
    std::vector<glm::vec4> out(static_cast<size_t>(std::max(count, 0)));
    for (glm::vec4& r : out)
        for (int k = 0; k < 4; ++k) r[k] = static_cast<float>(rng.randf());
    return out;
}

MeshData GrassField::tuft_mesh(float height, float width) {
    struct Blade {
        float yaw;
        glm::vec2 offset;
        float lean;
        float share;
    };
    // The second blade is turned 1.9 rad, has 0.8 of the height and leans the other way, so a tuft
    // shows some width from any side.
    const Blade blades[2] = {{0.0f, {-0.012f, 0.0f}, 0.1f, 1.0f}, {1.9f, {0.016f, 0.01f}, -0.14f, 0.8f}};
    MeshData d;
    const float w = width * 0.5f;
    for (const Blade& b : blades) {
        const float h = height * b.share, t = b.lean;
        // The bend grows with the square of the height: a blade 0.38 high with lean 0.1 is off by
        // 0.0095 at half height and 0.038 at the tip.
        const glm::vec3 corners[5] = {{-w, 0, 0},           {w, 0, 0},           {-0.7f * w, h / 2, 0.25f * t * h},
                                      {0.7f * w, h / 2, 0.25f * t * h}, {0, h, t * h}};
        const glm::vec2 uvs[5] = {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}};
        const float c = std::cos(b.yaw), s = std::sin(b.yaw);
        const auto base = static_cast<uint32_t>(d.positions.size());
        for (int i = 0; i < 5; ++i) {
            const glm::vec3& p = corners[i];
            // Right-handed turn about +y, then the offset.
            d.positions.emplace_back(c * p.x + s * p.z + b.offset.x, p.y, -s * p.x + c * p.z + b.offset.y);
            d.uv0.push_back(uvs[i]);
            d.normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
        // Two triangles for the lower part and one for the tip; `base` moves the second blade's
        // indices past the first blade's five vertices.
        for (uint32_t i : {0u, 1u, 2u, 1u, 3u, 2u, 2u, 3u, 4u}) d.indices.push_back(base + i);
    }
    return d;
}

// The copies lie exactly on top of each other and differ only in vertex order: tuft t starts at
// vertex 10 × t. A change to that order or to the vertices per tuft changes which tuft a vertex
// belongs to.
MeshData GrassField::clump_mesh(float height, float width, int tufts) {
    const MeshData one = tuft_mesh(height, width);
    MeshData d;
    for (int t = 0; t < tufts; ++t) {
        const auto base = static_cast<uint32_t>(d.positions.size());
        d.positions.insert(d.positions.end(), one.positions.begin(), one.positions.end());
        d.uv0.insert(d.uv0.end(), one.uv0.begin(), one.uv0.end());
        d.normals.insert(d.normals.end(), one.normals.begin(), one.normals.end());
        for (uint32_t i : one.indices) d.indices.push_back(base + i);
    }
    return d;
}

void GrassField::rebuild_tufts() {
    ++rebuilds_;
    const glm::vec2 s = strip();
    const double want = static_cast<double>(density_) * s.x * s.y;
    // Density 10 on a 20 by 20 strip gives 4000 tufts, and 60 gives 24000, just the maximum. The
    // count is kept even without a server.
    tuft_count_ = static_cast<int>(std::clamp(want, 0.0, static_cast<double>(MAX_TUFTS)));

    RenderServer* rs = RenderServer::get_active();
    MultiMeshInstance3D* blades = blades_.get();
    if (rs && blades && has_material()) {
        // The old handles are held until the blades and the material refer to the new ones, and
        // are freed only then.
        const MultiMeshHandle old_multimesh = multimesh_;
        const MeshHandle old_mesh = tuft_mesh_;
        const TextureHandle old_randoms = randoms_;
        tuft_mesh_ = rs->mesh_create();
        rs->mesh_add_surface(tuft_mesh_, clump_mesh(blade_height, blade_width, CLUMP));
        multimesh_ = rs->multimesh_create();
        rs->multimesh_set_mesh(multimesh_, tuft_mesh_);
        rs->multimesh_allocate(multimesh_, clumps_for(tuft_count_));
        randoms_ = {};
        if (tuft_count_ > 0) {
            // Rounded up to whole rows, since the upload reads full rows: 4000 tufts take 16 rows
            // of 256, and the last 96 texels stay zero.
            const int rows = (tuft_count_ + RANDOMS_ROW - 1) / RANDOMS_ROW;
            std::vector<glm::vec4> texels(static_cast<size_t>(rows) * RANDOMS_ROW, glm::vec4(0.0f));
            const std::vector<glm::vec4> randoms = tuft_randoms(layout_seed, tuft_count_);
            std::copy(randoms.begin(), randoms.end(), texels.begin());
            randoms_ = rs->texture_create_rgba32f(RANDOMS_ROW, rows, &texels[0].x);
        }
        rs->material_set_param(material_, "tuft_randoms", randoms_);
        rs->material_set_param(material_, "clump_size", static_cast<float>(CLUMP));
        // The mesh itself sits at the origin and the shader spreads the tufts, so the bounds must
        // be given by hand. They cover the strip with 1 m to spare on each side and twice the
        // blade height.
        RenderBounds box;
        box.merge(glm::vec3(-s.x / 2 - 1, -0.2f, -s.y / 2 - 1));
        box.merge(glm::vec3(s.x / 2 + 1, 2 * blade_height + 0.2f, s.y / 2 + 1));
        rs->multimesh_set_custom_bounds(multimesh_, box);
        blades->set_multimesh(multimesh_);
        rs->multimesh_free(old_multimesh);
        rs->mesh_free(old_mesh);
        rs->texture_free(old_randoms);
        rs->material_set_param(material_, "blade_area", s);
    }
    // The visible count belongs to the multimesh, so a new one needs the current share applied
    // again.
    apply_share();
}

// --- Lifecycle.

void GrassField::on_enter_tree() {
    add_to_group("day_tint");
    RenderServer* rs = RenderServer::get_active();
    // The old handles are dropped, not freed, because they belong to another server; everything
    // below is then made anew. Entering again on the same server keeps the material and texture.
    if (rs && rs->is_ready() && rs->get_serial() != serial_) {
        // A new server (or the first): handles of an older one mean nothing here.
        serial_ = rs->get_serial();
        multimesh_ = {};
        tuft_mesh_ = {};
        texture_ = {};
        randoms_ = {};
        material_ = {};
        own_material_ = false;
    }
    auto* blades = dynamic_cast<MultiMeshInstance3D*>(find_child(BLADES_NAME, false));
    if (!blades) {
        auto made = std::make_unique<MultiMeshInstance3D>();
        made->set_name(BLADES_NAME);
        blades = add_child(std::move(made));
    }
    // The blades get a world transform from place_window, so the field node's own transform must
    // not be added to it.
    blades->set_top_level(true);
    blades_ = blades;
    // Comes before make_texture, which uploads these bytes and needs res_.
    make_mask();
    if (rs && rs->is_ready() && rs->get_serial() == serial_) {
        if (!material_) {
            material_ = blades->get_material_override();
            // Set only when the prefab brought no material; free_render relies on it to leave a
            // borrowed one alone.
            own_material_ = !material_;
            if (own_material_) {
                material_ = rs->material_create_shader(SHADER);
                RenderState state;
                state.cull = CullMode::Disabled;  // single sheets, seen from both sides
                rs->material_set_state(material_, state);
            }
            blades->set_material_override(material_);
        }
        make_texture(*rs);
        rs->material_set_param(material_, "cut_mask", texture_);
        rs->material_set_param(material_, "field_size", mask_extent_);
        rs->material_set_param(material_, "edge_fade", edge_fade);
        rs->material_set_param(material_, "path_half_width", path_half_width);
        rs->material_set_param(material_, "path_period", path_period);
        rs->material_set_param(material_, "tint", tint_);
        push_junction_params();
    }
    rebuild_tufts();
    // A centre set before entering the tree is kept; otherwise the window starts at the node's own
    // position.
    if (!center_set_) set_center(get_global_position());
    // Needed for a centre that was set earlier, when there were no blades or material to move.
    place_window();
}

void GrassField::on_process(double delta) {
    if (share_ != share_goal_) {
        // The last step lands exactly on the goal, so the comparison above turns false and the
        // share is no longer pushed each frame.
        const float step = share_rate_ * static_cast<float>(delta);
        if (share_rate_ <= 0.0f || std::abs(share_goal_ - share_) <= step) share_ = share_goal_;
        else share_ += share_goal_ > share_ ? step : -step;
        apply_share();
    }
    if (!dirty_) return;
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_ || !texture_) return;  // kept dirty for a server to come
    upload_mask(*rs);
    // Counts updates that sent something, not the separate row runs within one.
    ++uploads_;
}
