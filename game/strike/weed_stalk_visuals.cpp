// The look's half of WeedStalk: the plant's mesh and material from PlantKit, and how the stalk
// acts out what the rules decide: a damped shake, a cracked top hanging over, notches that sag
// the plant, a cut that clips the look at a tilted plane and shows a fresh face, curls.
// Lean and shake are (x, z) offsets of the top in the look's frame (the visual's own units);
// only the hang reaches the hit geometry (hang_offset_at), and the shader bends by the same k².
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/math/basis.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/rigid_body_3d.h"
#include "game/strike/plant_looks.h"
#include "game/strike/plant_mesh.h"
#include "game/strike/prim_kit.h"
#include "game/strike/severed_tops.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"

namespace {

constexpr double PI = 3.14159265358979;
const glm::vec3 UP(0.0f, 1.0f, 0.0f);
const glm::vec4 MARK_COLOR(0.97f, 0.96f, 0.9f, 1.0f);

// Kinds with a recipe of their own wear it; any other kind gets the plain look.
bool kind_recipe_ready(const std::string& name) { return plant_looks::has_recipe(name); }

// With no active RenderServer the handle comes back empty. Empty data still gets a mesh, just one
// without a surface, so a caller can fill it later.
MeshHandle make_mesh(const MeshData& data) {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return {};
    const MeshHandle m = rs->mesh_create();
    if (!data.positions.empty()) rs->mesh_add_surface(m, data);
    return m;
}

// Drops y and normalises the (x, z) part, so the result's y component holds z. The test is on
// squared length: a horizontal part shorter than 0.01, as in a straight downward swing, gives the
// fallback instead of a division by almost zero.
glm::vec2 flat_dir(const glm::vec3& v, const glm::vec2& fallback) {
    const glm::vec2 f(v.x, v.z);
    return glm::dot(f, f) < 0.0001f ? fallback : glm::normalize(f);
}

}  // namespace

// What build_look sets up and the other methods change. Until build_look has run, visual and look
// are null, and the methods that need them return early. The node pointers do not own: the visual
// is a child of the stalk, and the marks, notches, curls and cut face are children of the visual.
struct WeedStalk::LookState {
    const PlantKit::Look* look = nullptr;
    bool kit_look = false;
    // Stalk units per look unit. Heights given to the stalk are divided by it before they go to
    // axis_at or radius_at.
    double scale = 1.0;
    MeshInstance3D* visual = nullptr;
    MaterialHandle material;
    bool cut = false;
    // Held in the look's frame, not in world space, with its normal pointing up towards the part
    // taken away.
    std::optional<Plane> plane;
    MeshInstance3D* cut_face = nullptr;
    double shake_left = 0.0;
    glm::vec2 shake_vector{0.0f};
    // The lean without any hang, which undo_hang returns to. The material gets current_lean +
    // loom, so each of the three can change without losing the others.
    glm::vec2 base_lean{0.0f};
    glm::vec2 current_lean{0.0f};
    glm::vec2 loom{0.0f};
    bool hanging = false;
    // World-space shift of the full-height top, unlike the leans, which are in look units.
    glm::vec3 hang_offset{0.0f};
    struct Notch {
        MeshInstance3D* node;
        // In stalk units as passed to add_notch, so cut_look can compare it directly with
        // standing_height().
        double h;
    };
    std::vector<Notch> notches;
    MeshInstance3D* curls = nullptr;
    std::vector<MeshInstance3D*> marks;
    double marks_h = 0.0;
};

WeedStalk::WeedStalk() : Node3D("WeedStalk"), look_(std::make_unique<LookState>()) {}
WeedStalk::~WeedStalk() = default;

bool WeedStalk::is_shaking() const { return look_->shake_left > 0.0; }
bool WeedStalk::is_visually_cut() const { return look_->cut; }
std::optional<Plane> WeedStalk::cut_plane() const { return look_->plane; }
bool WeedStalk::is_hanging() const { return look_->hanging; }
int WeedStalk::notch_count() const { return static_cast<int>(look_->notches.size()); }
const PlantKit::Look* WeedStalk::get_look() const { return look_->look; }
MeshInstance3D* WeedStalk::get_visual() const { return look_->visual; }
MaterialHandle WeedStalk::get_look_material() const { return look_->material; }
MeshInstance3D* WeedStalk::get_curls() const { return look_->curls; }
MeshInstance3D* WeedStalk::get_cut_face() const { return look_->cut_face; }
std::vector<MeshInstance3D*> WeedStalk::side_marks() const { return look_->marks; }
double WeedStalk::look_scale() const { return look_->scale; }

// Reads back what the material holds, so a loom in force is part of the result. Without a material
// or a vec2 "lean" parameter the answer is zero.
glm::vec2 WeedStalk::get_lean() const {
    if (!look_->material) return glm::vec2(0.0f);
    if (auto v = PlantKit::get_param(look_->material, "lean"))
        if (auto* l = std::get_if<glm::vec2>(&*v)) return *l;
    return glm::vec2(0.0f);
}

// A world direction in the look's frame (rotation only; the raw direction outside the tree).
static glm::vec3 into_look(const MeshInstance3D* visual, const glm::vec3& dir) {
    if (!visual || !visual->is_inside_tree()) return dir;
    // Orthonormalizing removes the scale build_look put on the visual, so a direction keeps its
    // length. Offsets with a real length need the full inverse, as set_loom uses.
    return visual->get_global_transform().basis.orthonormalized().xform_inv(dir);
}

static void put_lean(MaterialHandle m, const glm::vec2& lean) { PlantKit::set_param(m, "lean", lean); }

// Picks a look, hangs it under the stalk and gives it a material. A non-zero look_seed repeats the
// same variant, turn and material draws; seed 0 randomizes. A fixed look_variant skips the first
// draw, so the same seed then gives another turn.
void WeedStalk::build_look() {
    LookState& L = *look_;
    Random rng(static_cast<uint64_t>(look_seed));
    if (look_seed == 0) rng.randomize();
    const int variant = look_variant >= 0 ? look_variant : static_cast<int>(rng.next_u32() % 1000u);
    std::string name = look;
    // An explicit look name wins. The kind is tried when that is empty, and a name without a
    // recipe ends in the plain look below.
    if (name.empty() && PlantKit::has_look(kind)) name = kind;
    if (kind_recipe_ready(name) && name == "hogweed") {
        L.look = &PlantKit::hogweed(static_cast<float>(height), static_cast<float>(stem_radius), variant);
    } else if (kind_recipe_ready(name) && PlantKit::has_look(name)) {
        L.look = &PlantKit::look(name, variant);
    } else {
        L.look = &PlantKit::plain(static_cast<float>(height), static_cast<float>(stem_radius), plant_color::rgb(stem_color),
                                  plant_color::rgb(leaf_color), paired_leaves, segment_count_clamped());
    }
    L.kit_look = L.look->kind != "plain";
    // A 1.5 tall stalk with a look 1.0 tall gets scale 1.5. The 0.01 floor keeps a zero look
    // height from dividing by zero.
    L.scale = height / std::max(static_cast<double>(L.look->height), 0.01);
    auto visual = std::make_unique<MeshInstance3D>(L.look->mesh());
    visual->set_name("Look");
    // A kit look gets a random turn, so the look's axes no longer match the stalk's. That is why
    // directions go through into_look or side_direction before they are used on the mesh.
    if (L.kit_look) visual->rotate_y(static_cast<float>(rng.randf() * 2.0 * PI));
    if (L.scale != 1.0) visual->set_scale(glm::vec3(static_cast<float>(L.scale)));
    L.visual = add_child(std::move(visual));
    L.material = PlantKit::material(*L.look, L.kit_look ? &rng : nullptr);
    // Has to follow the material's creation, because get_lean reads from it. The lean the material
    // starts with becomes the resting lean.
    L.base_lean = L.current_lean = get_lean();
    L.visual->set_material_override(L.material);
}

// Starts a shake or replaces the running one; strengths do not add up. The direction is turned
// into the look's frame first, and one with no flat part shakes along the look's x.
void WeedStalk::shake(double strength, const glm::vec3& dir) {
    LookState& L = *look_;
    if (!L.visual || !L.material) return;
    const glm::vec2 flat = flat_dir(into_look(L.visual, dir), glm::vec2(1.0f, 0.0f));
    const double standing = standing_height();
    const double tall = std::clamp(standing, 0.15, 1.2);
    const double share = standing / std::max(height, 0.01);
    // The shader scales a bend by height share squared, so a short stub would hardly move.
    // Dividing by that square makes up for it: height 1, standing 0.5 and strength 1 give 0.07 *
    // 0.5 / 0.25 = 0.14, which is 0.035 at the cut. The 0.05 floor limits the boost on very low
    // stubs.
    const double bend = std::max(share * share, 0.05);
    L.shake_vector = flat * static_cast<float>(std::clamp(strength, 0.0, 1.5) * 0.07 * tall / bend);
    L.shake_left = SHAKE_SEC;
    set_process(true);
}

void WeedStalk::shake_look(double strength, const glm::vec3& along) { shake(strength, along); }

// Runs while a shake has time left, then switches processing off again; shake() switches it back
// on.
void WeedStalk::on_process(double delta) {
    LookState& L = *look_;
    if (L.shake_left <= 0.0) {
        set_process(false);
        return;
    }
    L.shake_left -= delta;
    if (L.shake_left <= 0.0 || !L.material) {
        L.shake_left = 0.0;
        set_process(false);
        // Writes an exact zero at the end, since the damped wave would otherwise leave the plant
        // slightly off its rest position.
        PlantKit::set_param(L.material, "shake", glm::vec2(0.0f));
        return;
    }
    const double age = SHAKE_SEC - L.shake_left;
    // Starts at full deflection and swings about 5.7 times a second while fading. At age 0.1 s the
    // factor is exp(-0.7) * cos(3.6), about -0.45, so the plant is already past centre on the
    // other side.
    PlantKit::set_param(L.material, "shake", L.shake_vector * static_cast<float>(std::exp(-7.0 * age) * std::cos(36.0 * age)));
}

// Sets an extra lean from a world offset, replacing the last one. The offset has a length, so the
// inverse includes scale: 0.3 in the world on a look scaled by 1.5 becomes 0.2. Outside the tree
// the visual's own basis stands in for the global one.
void WeedStalk::set_loom(const glm::vec3& world_offset) {
    LookState& L = *look_;
    if (!L.visual) return;
    glm::vec3 local = world_offset;
    if (L.visual->is_inside_tree()) local = L.visual->get_global_transform().basis.inverse().xform(world_offset);
    else local = L.visual->get_basis().inverse().xform(world_offset);
    L.loom = glm::vec2(local.x, local.z);
    put_lean(L.material, L.current_lean + L.loom);
}

void WeedStalk::hang_top(const glm::vec3& along) {
    LookState& L = *look_;
    if (!L.material || !L.visual) return;
    const glm::vec2 flat = flat_dir(into_look(L.visual, along), glm::vec2(1.0f, 0.0f));
    // No crack or one crack gives 1.0, and each further one adds 0.35, so three cracks hang the
    // top 1.7 times as far.
    const double factor = 1.0 + 0.35 * std::max(cracks_ - 1, 0);
    const glm::vec2 hang = flat * static_cast<float>(L.look->height * HANG_SHARE * factor);
    // Counted from base_lean, not from the current lean, so hanging again after another crack
    // replaces the old hang instead of adding to it.
    L.current_lean = L.base_lean + hang;
    put_lean(L.material, L.current_lean + L.loom);
    L.hanging = true;
    // The full basis, scale included, turns the lean from look units into a world-sized offset for
    // hang_offset_at.
    const Basis& b = L.visual->get_global_transform().basis;
    L.hang_offset = b.xform(glm::vec3(hang.x, 0.0f, hang.y));
}

// Follows the drawn bend: at half height k is 0.5 and the shift is a quarter of the top's. Heights
// below the root or above the full height are clamped, and a stalk that is not hanging gives zero.
glm::vec3 WeedStalk::hang_offset_at(double h) const {
    const LookState& L = *look_;
    if (!L.hanging) return glm::vec3(0.0f);
    const double k = std::clamp(h / std::max(height, 0.01), 0.0, 1.0);
    return L.hang_offset * static_cast<float>(k * k);
}

// Straightens the top but keeps the notch sag, which lives in base_lean, and the loom, which is
// added again here.
void WeedStalk::undo_hang() {
    LookState& L = *look_;
    if (!L.hanging) return;
    L.hanging = false;
    L.hang_offset = glm::vec3(0.0f);
    L.current_lean = L.base_lean;
    put_lean(L.material, L.current_lean + L.loom);
}

// Side i of the stalk's frame, in the look's frame.
static glm::vec3 side_direction(const MeshInstance3D* visual, int i, int sides) {
    // Side 0 faces +z and the angle grows towards +x, so with four sides side 1 faces +x. At least
    // one side is assumed, to avoid dividing by zero.
    const double th = 2.0 * PI * i / std::max(sides, 1);
    const glm::vec3 d(static_cast<float>(std::sin(th)), 0.0f, static_cast<float>(std::cos(th)));
    // Undoes the visual's own turn, so a side keeps its direction on the stalk whatever yaw
    // build_look drew.
    const glm::vec3 local = visual->get_basis().orthonormalized().xform_inv(d);
    const glm::vec2 f = flat_dir(local, glm::vec2(0.0f, 1.0f));
    return {f.x, 0.0f, f.y};
}

// Hangs a mesh under the visual, where it shares the look's units, turn and scale. Callers pass
// the plant's own material, so the part follows the same lean, shake and clipping. The returned
// pointer does not own the node.
static MeshInstance3D* add_part(MeshInstance3D* visual, const std::string& name, const MeshData& data,
                                MaterialHandle material) {
    auto node = std::make_unique<MeshInstance3D>();
    node->set_name(name);
    node->set_mesh(make_mesh(data), true);
    node->set_material_override(material);
    return visual->add_child(std::move(node));
}

// Puts one mark on each side at height h. Once marks exist a further call does nothing, even with
// another height.
void WeedStalk::show_side_marks(double h) {
    LookState& L = *look_;
    if (sides <= 0 || !L.visual || !L.look || !L.marks.empty()) return;
    L.marks_h = h;
    const float y = static_cast<float>(h / L.scale);
    const glm::vec3 centre = L.look->axis_at(y);
    const float r = L.look->radius_at(y);
    // A size that does not match the number of sides starts the list afresh, which forgets notches
    // recorded under the old count.
    if (static_cast<int>(notched_.size()) != sides) notched_.assign(static_cast<size_t>(sides), false);
    for (int i = 0; i < sides; ++i) {
        const glm::vec3 dir = side_direction(L.visual, i, sides);
        const glm::vec3 across = glm::normalize(glm::cross(UP, dir));
        const glm::vec3 at = centre + dir * r * 1.06f;
        PlantMesh pm;
        pm.glow = 0.6f;
        // Two thin bars turned 0.7 radians (about 40 degrees) either way around the outward
        // direction cross into an X.
        for (float turn : {0.7f, -0.7f}) {
            const glm::mat3 frame(across, UP, dir);
            const glm::mat3 basis = glm::mat3(Basis(dir, turn).m) * frame;
            pm.box(at, glm::vec3(r * 1.5f, r * 0.26f, 0.004f), MARK_COLOR, basis);
        }
        MeshInstance3D* mark = add_part(L.visual, "Mark" + std::to_string(i), pm.commit(), L.material);
        // A side already notched still gets its mark, only hidden, so that the index in marks
        // stays equal to the side number add_notch looks up.
        mark->set_visible(!notched_[static_cast<size_t>(i)]);
        L.marks.push_back(mark);
    }
}

// Cuts a visible notch into the stem, facing the eye if one is given and otherwise against the
// swing. A side that has a mark overrides both direction and height, and its mark is hidden.
void WeedStalk::add_notch(int side, double h, const std::optional<glm::vec3>& eye, const glm::vec3& swing_dir) {
    LookState& L = *look_;
    if (!L.visual || !L.look) return;
    glm::vec3 facing_world = -swing_dir;
    if (eye) facing_world = *eye - L.visual->get_global_position();
    glm::vec2 f = flat_dir(into_look(L.visual, facing_world), glm::vec2(0.0f, 1.0f));
    glm::vec3 facing(f.x, 0.0f, f.y);
    float y = static_cast<float>(std::clamp(h, 0.05, 0.9 * height) / L.scale);
    if (side >= 0 && side < static_cast<int>(L.marks.size())) {
        facing = side_direction(L.visual, side, sides);
        y = static_cast<float>(L.marks_h / L.scale);
        L.marks[static_cast<size_t>(side)]->set_visible(false);
    }
    const glm::vec3 centre = L.look->axis_at(y);
    const float r = L.look->radius_at(y);
    const glm::vec3 face = centre + facing * r * 1.08f;
    PlantMesh pm;
    // Squashed about the face point's height: a wedge, not a round scar.
    pm.xf = glm::mat4(1.0f);
    pm.xf[1][1] = 0.55f;
    // Together with the 0.55 scale this keeps face.y in place: y becomes 0.55 * y + 0.45 * face.y.
    // With face.y at 1.0, a point at 1.1 moves to 1.055.
    pm.xf[3][1] = face.y * 0.45f;
    pm.glow = 0.45f;
    pm.disc(face, facing, r * 1.05f, plant_color::rgb(PlantKit::CUT_FACE_MID), plant_color::rgb(PlantKit::CUT_FACE), 10);
    pm.glow = 0.0f;
    pm.box(face + facing * 0.004f, glm::vec3(r * 1.5f, r * 0.3f, 0.004f), plant_color::rgb(PlantKit::HOLLOW_DARK),
           glm::mat3(glm::normalize(glm::cross(UP, facing)), UP, facing));
    MeshInstance3D* node =
        add_part(L.visual, "Notch" + std::to_string(L.notches.size()), pm.commit(), L.material);
    L.notches.push_back({node, h});
    if (L.material) {
        // The plant sags away from the notched side.
        const glm::vec2 sag = glm::vec2(facing.x, facing.z) * static_cast<float>(NOTCH_SAG * L.look->height);
        // Both leans move, so undo_hang does not stand the plant up again. Sag adds up over
        // notches, and two on exactly opposite sides cancel out.
        L.base_lean -= sag;
        L.current_lean -= sag;
        put_lean(L.material, L.current_lean + L.loom);
    }
}

// Builds four curls around the standing top. A felled stalk gets none, and a later call rebuilds
// them at the new height.
void WeedStalk::show_curls() {
    LookState& L = *look_;
    if (!L.visual || !L.look || is_felled()) return;
    const float y = static_cast<float>(standing_height() / L.scale);
    const glm::vec3 at = L.look->axis_at(y);
    const float r = std::max(L.look->radius_at(y), 0.004f);
    PlantMesh pm;
    pm.clip_fixed = true;
    // One clip point, 0.03 below the top, is set for the whole piece, because the curls rise above
    // the height where cut_look lays its plane.
    pm.clip_point = at - glm::vec3(0.0f, 0.03f, 0.0f);
    const glm::vec4 from = plant_color::rgb(WeedFactory::DANDELION_STEM);
    const glm::vec4 pale(0.86f, 0.97f, 0.7f, 1.0f);
    for (int k = 0; k < 4; ++k) {
        const float yaw = static_cast<float>(2.0 * PI * k / 4.0 + 0.4);
        const glm::vec3 out(std::cos(yaw), 0.0f, std::sin(yaw));
        const float cr = 0.016f + 0.004f * static_cast<float>(k % 2);
        const glm::vec3 c = at + out * (r + cr) + glm::vec3(0.0f, 0.004f, 0.0f);
        std::vector<glm::vec3> pts;
        std::vector<float> radii;
        std::vector<glm::vec4> cols;
        for (int i = 0; i <= 8; ++i) {
            const float t = static_cast<float>(i) / 8.0f;
            const float phi = t * 1.7f * static_cast<float>(PI);
            // At t = 0 the point lies on the stem's rim, since c is r + cr out and the first step
            // goes cr back. The curl then rises, turns outward and comes down through 306 degrees,
            // tightening to 0.65 of its radius.
            pts.push_back(c + (-out * std::cos(phi) + UP * std::sin(phi)) * cr * (1.0f - 0.35f * t));
            radii.push_back(r * 0.55f * (1.0f - 0.4f * t));
            cols.push_back(plant_color::mix(from, pale, t));
        }
        pm.tube(pts, radii, cols, 4, true);
    }
    if (!L.curls) {
        L.curls = add_part(L.visual, "Curls", pm.commit(), L.material);
    } else if (RenderServer* rs = RenderServer::get_active()) {
        // Refills the mesh the node already shows. Without the clear, the old curls would remain
        // next to the new ones.
        rs->mesh_clear(L.curls->get_mesh());
        rs->mesh_add_surface(L.curls->get_mesh(), pm.commit());
    }
}


void WeedStalk::drop_hung_meshes() {
    // A kit look draws the whole plant: stand-in meshes another part hung on the segment
    // areas (the fork bush's placeholders) would show through it.
    if (!look_->kit_look) return;
    for (StalkSegment* segment : segments_)
        for (int i = segment->get_child_count() - 1; i >= 0; --i)
            if (auto* mesh = dynamic_cast<MeshInstance3D*>(segment->get_child(i))) {
                // Hidden at once because the freeing is merely queued. Counting down keeps the
                // indexes valid whatever happens to the child list.
                mesh->set_visible(false);
                mesh->queue_free();
            }
}

void WeedStalk::show_reach_glow(double glow) {
    PlantKit::set_param(look_->material, "in_reach", static_cast<float>(glow));
}

// A nod never cuts a running shake short.
void WeedStalk::nod_look(const glm::vec3& dir) {
    if (!is_shaking()) shake(0.22, dir);
}

void WeedStalk::look_after_sever(int seg, const glm::vec3& swing_dir, double force, const Plane& plane,
                                 double piece_length, bool carries_head) {
    LookState& L = *look_;
    // Both values are saved before cut_look overwrites them: launch_top needs the old plane as the
    // upper end of the piece and the new one as its lower end.
    const std::optional<Plane> previous = L.plane;
    const bool was_cut = L.cut;
    cut_look(plane);
    launch_top(seg, swing_dir, force, piece_length, carries_head, previous, was_cut);
}

glm::vec3 WeedStalk::top_fall_dir(const glm::vec3& swing_dir) const {
    if (!heavy_top || !last_eye_) return swing_dir;
    // A heavy top tips away from the one who cut it, a little along the swing.
    glm::vec3 away = base_point() - *last_eye_;
    away.y = 0.0f;
    if (glm::dot(away, away) < 1e-8f) return swing_dir;
    // With the cutter's opposite side at (0, 0, 1) and a swing of (1, 0, 0), the top falls along
    // about (0.33, 0, 0.94). An eye right above the base, or two directions that cancel, gives the
    // plain swing.
    const glm::vec3 dir = glm::normalize(away) + swing_dir * 0.35f;
    return glm::dot(dir, dir) < 1e-12f ? swing_dir : glm::normalize(dir);
}

void WeedStalk::launch_top(int seg, const glm::vec3& swing_dir, double force, double piece_length, bool carries_head,
                           const std::optional<Plane>& previous, bool was_cut) {
    // No piece flies when nothing was cut off, the stalk is outside the tree or no pool is found;
    // the standing part has been clipped by then anyway.
    SeveredTops* pool = piece_length > 0.0 && is_inside_tree() ? SeveredTops::get_for(get_tree()) : nullptr;
    if (!pool) return;
    LookState& L = *look_;
    const Transform3D& g = get_global_transform();
    const glm::vec3 axis = g.basis.get_column(1);  // the stalk's up, as long as its y scale
    const double y_scale = glm::length(axis);
    // Middle of the piece in stalk units: segments of 0.3, seg 2 and a 0.6 long piece give 0.9.
    // Multiplying by the unnormalised axis then applies the y scale.
    const double centre = segment_height() * seg + piece_length * 0.5;
    const Transform3D place(g.basis.orthonormalized(), base_point() + axis * static_cast<float>(centre));
    double radius = 1.2 * stem_radius;
    if (chunk_radius > 0.0) radius = chunk_radius;
    // The last match wins: a head sets the radius over chunk_radius, which in turn beats the stem.
    if (carries_head) radius = 0.8 * head_radius;
    const glm::vec3 dir = top_fall_dir(swing_dir);
    const double length = piece_length * y_scale;
    if (L.kit_look && L.visual && L.look && L.material) {
        // The look itself, clipped to the stretch that was cut off, exactly where it stood.
        const MaterialHandle still = PlantKit::cut_material(L.material, true);
        if (L.plane) PlantKit::set_param(still, "clip_lo", glm::vec4(L.plane->normal, L.plane->d));
        // A stalk cut before already ended at its previous plane, so that plane becomes the
        // piece's upper limit.
        if (was_cut && previous) PlantKit::set_param(still, "clip_hi", glm::vec4(previous->normal, previous->d));
        // The visual's transform seen from the piece's centre: place * piece_xform gives back the
        // visual's global transform, so the mesh does not jump when the piece takes over.
        const Transform3D piece_xform = place.affine_inverse() * L.visual->get_global_transform();
        pool->launch(place, length, radius, still, dir, force, L.look->mesh(), piece_xform, heavy_top);
        return;
    }
    // Plain chunks share PrimKit's opaque colour materials (roughness 0.9, cached by colour).
    const glm::vec3 color = carries_head ? head_color : stem_color;
    pool->launch(place, length, radius, PrimKit::material(color), dir, force, {}, Transform3D(), heavy_top);
}

// Clips the look at the standing height, swaps in the cut material on the first cut, lays a face
// over the opening and hides what was above. It can run again for a lower cut; the plane and face
// are then moved.
void WeedStalk::cut_look(const Plane& plane) {
    LookState& L = *look_;
    if (!L.visual || !L.look) return;

    // The cut itself.
    double cut_h = standing_height();
    double limit_deg = MAX_CUT_TILT_DEG;
    if (is_felled()) {
        // A felled stalk has no segment standing, so a low stub is drawn instead, at most 30% of
        // one segment and nearly level.
        cut_h = std::min(STUB_HEIGHT, 0.3 * segment_height());
        limit_deg = 6.0;
    }
    glm::vec3 n = into_look(L.visual, plane.normal);
    n = glm::length(n) < 1e-4f ? UP : glm::normalize(n);
    // A plane may arrive with either sign. Turning the normal up means clip_hi faces the removed
    // part every time.
    if (n.y < 0.0f) n = -n;
    const float horiz = std::sqrt(n.x * n.x + n.z * n.z);
    const float tan_limit = static_cast<float>(std::tan(limit_deg * PI / 180.0));
    // horiz / n.y is the tangent of the tilt. At a 6 degree limit (about 0.105) a 45 degree cut
    // has ratio 1, so it keeps its heading but is laid back to 6 degrees. The n.y test comes first
    // to avoid dividing by zero on an upright plane.
    if (n.y < 0.0001f || horiz / n.y > tan_limit) {
        const glm::vec2 hd = horiz > 1e-6f ? glm::vec2(n.x, n.z) / horiz : glm::vec2(1.0f, 0.0f);
        n = glm::normalize(glm::vec3(hd.x * tan_limit, 1.0f, hd.y * tan_limit));
    }
    const float y = static_cast<float>(cut_h / L.scale);
    const glm::vec3 at = L.look->axis_at(y);
    L.plane = Plane(n, at);
    if (!L.cut) {
        L.cut = true;
        L.material = PlantKit::cut_material(L.material, false);
        L.visual->set_material_override(L.material);
        // Notches, marks and curls hold their own override, so they are moved to the new material
        // too. Later leans, shakes and planes are written to L.material, and a part left on
        // another one would not follow them.
        for (auto& notch : L.notches) notch.node->set_material_override(L.material);
        for (MeshInstance3D* mark : L.marks) mark->set_material_override(L.material);
        if (L.curls) L.curls->set_material_override(L.material);
    }
    PlantKit::set_param(L.material, "clip_hi", glm::vec4(L.plane->normal, L.plane->d));
    if (L.look->cut_face) {
        if (!L.cut_face) {
            auto face = std::make_unique<MeshInstance3D>();
            face->set_name("CutFace");
            if (RenderServer* rs = RenderServer::get_active()) face->set_mesh(rs->mesh_create(), true);
            L.cut_face = L.visual->add_child(std::move(face));
        }
        // While segments remain the face is 1.7 times the stem's radius; a stub gets the plain
        // radius. The floor is 0.013 in stalk units, hence the division by scale.
        const double share = remaining_ > 0 ? 1.7 : 1.0;
        const float radius = static_cast<float>(
            std::max(static_cast<double>(L.look->radius_at(y)) * share, 0.013 / L.scale));
        PlantKit::cut_face_mesh(L.cut_face->get_mesh(), at, n, radius, L.look->hollow);
        L.cut_face->set_material_override(L.material);
    }

    // What the cut took away.
    const double standing = standing_height();
    // One height serves all the marks, so they go together, and the notches go with them whatever
    // height they recorded.
    const bool marks_gone = !L.marks.empty() && L.marks_h > standing;
    for (auto& notch : L.notches)
        if (notch.h > standing || marks_gone) notch.node->set_visible(false);
    if (marks_gone)
        for (MeshInstance3D* mark : L.marks) mark->set_visible(false);
}
