// The look's half of WeedStalk. TODO: a stand-in until the plant geometry lands: the stalk
// shows nothing, and shake, hang, curls, notches, the glow and the nod are no-ops (the rules
// and their results do not depend on them). The severed piece already falls as a plain chunk
// in the stem's colour.
#include <algorithm>

#include "engine/scene/rigid_body_3d.h"
#include "game/strike/prim_kit.h"
#include "game/strike/severed_tops.h"
#include "game/strike/weed_stalk.h"

void WeedStalk::build_look() {}
void WeedStalk::shake_look(double, const glm::vec3&) {}
void WeedStalk::hang_top(const glm::vec3&) {}
void WeedStalk::undo_hang() {}
void WeedStalk::show_curls() {}
void WeedStalk::add_notch(int, double) {}
glm::vec3 WeedStalk::hang_offset_at(double) const { return glm::vec3(0.0f); }
void WeedStalk::show_reach_glow(double) {}
void WeedStalk::nod_look(const glm::vec3&) {}

void WeedStalk::look_after_sever(int seg, const glm::vec3& swing_dir, double force, const Plane&, double piece_length,
                                 bool) {
    SeveredTops* pool = SeveredTops::get_for(get_tree());
    if (!pool || piece_length <= 0.0) return;
    const Transform3D& g = get_global_transform();
    const glm::vec3 up = up_dir();
    const float from = static_cast<float>(segment_height() * seg + piece_length * 0.5);
    const Transform3D place(g.basis.orthonormalized(), base_point() + up * from);
    const double radius = chunk_radius > 0.0 ? chunk_radius : std::max(stem_radius, 0.02);
    pool->launch(place, piece_length, radius, PrimKit::material(stem_color), swing_dir, force, {}, Transform3D(),
                 heavy_top);
}
