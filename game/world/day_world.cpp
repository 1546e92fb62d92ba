/*
 * Keeps a walker's surroundings together: a street, a pool of grass fields, drifting specks and a
 * sky. The first entry into the tree finds street, main field and sky among the children and
 * builds the spare fields and specks; from then on follow keeps street, main field and specks at
 * the walker. In the pool a hidden field is free: take_field shows one, make_main can promote it,
 * release_field hides it again. set_frame passes a new map frame to street, fields and sky, while
 * rebase shifts the contents in world coordinates.
 */
#include "game/world/day_world.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/particles_3d.h"
#include "game/world/day_sky.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {

// The tolerance is relative above 1 and absolute below: around 200 a gap of up to 0.02 counts as
// equal, around 0.5 one of up to 0.0001.
bool near_equal(float a, float b) { return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(a)); }

void switch_off_junction(GrassField& f) {
    f.set_yield(glm::vec4(0.0f));
    f.set_cross_path(INFINITY);
}

glm::ivec2 window_size() {
    if (App* app = engine_services().app) return app->get_window_size();
    if (RenderServer* rs = RenderServer::get_active()) return rs->get_window_size();
    return {0, 0};
}

}  // namespace

DayWorld::DayWorld() : Node3D("DayWorld") { set_process(true); }

DayWorld::~DayWorld() {
    RenderServer* rs = RenderServer::get_active();
    if (rs && speck_serial_ == rs->get_serial()) {
        rs->material_free(speck_material_);
        rs->texture_free(speck_texture_);
    }
}

Street* DayWorld::get_street() const { return street_.get(); }

Particles3D* DayWorld::get_motes() const { return motes_.get(); }

GrassField* DayWorld::get_grass() const {
    if (main_index_ < 0 || main_index_ >= static_cast<int>(fields_.size())) return nullptr;
    return fields_[static_cast<size_t>(main_index_)].get();
}

// Fields that are gone are left out, so a position in this list need not match main_index_.
std::vector<GrassField*> DayWorld::get_fields() const {
    std::vector<GrassField*> out;
    for (const Handle<GrassField>& h : fields_)
        if (GrassField* f = h.get()) out.push_back(f);
    return out;
}

DaySky* DayWorld::get_sky() const { return sky_.get(); }

void DayWorld::on_enter_tree() {
    // Searching and building happen once; a second entry would otherwise add another set of spare
    // fields and specks.
    if (!started_) {
        started_ = true;
        street_ = dynamic_cast<Street*>(find_child("Street", false));
        GrassField* main = dynamic_cast<GrassField*>(find_child("GrassField", false));
        if (main) {
            // The scene's own field goes in first, at index 0, which reset_fields relies on.
            fields_.push_back(main);
            make_spare_fields(main);
        }
        sky_ = dynamic_cast<DaySky*>(find_child("DaySky", false));
        // Read before fit_view can widen the blades, as this is the width narrow views return to.
        if (main) phone_blade_width_ = main->get_blade_width();
        build_motes();
    }
    if (App* app = engine_services().app) {
        if (!app->window_resized.is_connected(this, &DayWorld::on_view_resized))
            app->window_resized.connect(this, &DayWorld::on_view_resized);
    }
    fit_view();
    if (!child_entered_tree.is_connected(this, &DayWorld::adopt)) child_entered_tree.connect(this, &DayWorld::adopt);
    for (int i = 0; i < get_child_count(); ++i) adopt(get_child(i));
    follow();
    // The cloud was pre-run where the emitter stood before the follow placed it.
    if (Particles3D* motes = motes_.get()) motes->restart();
}

void DayWorld::make_spare_fields(GrassField* main) {
    SceneRegistry* scenes = get_tree() ? &get_tree()->get_scenes() : nullptr;
    bool warned = false;
    for (int i = 0; i < FIELDS - 1; ++i) {
        std::unique_ptr<GrassField> field;
        if (scenes && scenes->has(GRASS_PREFAB)) {
            std::unique_ptr<Node> made = scenes->instantiate(GRASS_PREFAB);
            // A prefab root that is not a GrassField stays with made and is destroyed with it; the
            // plain field below steps in.
            if (auto* f = dynamic_cast<GrassField*>(made.get())) {
                made.release();
                field.reset(f);
            }
        }
        if (!field) {
            if (!warned) log_warning(str_printf("DayWorld: no grass field from %s, using a plain one", GRASS_PREFAB));
            warned = true;
            field = std::make_unique<GrassField>();
        }
        field->set_name(str_printf("GrassField%d", i + 2));
        // In the main field's order: density first, as the other settings build on it.
        field->set_density(main->get_density());
        field->patch_size = main->patch_size;
        field->mask_resolution = main->mask_resolution;
        field->blade_area = main->blade_area;
        field->edge_fade = main->edge_fade;
        field->blade_height = main->blade_height;
        field->blade_width = main->blade_width;
        field->focus_point = main->focus_point;
        field->follow_x = main->follow_x;
        field->lean_margin = main->lean_margin;
        field->path_half_width = main->path_half_width;
        field->path_period = main->path_period;
        field->layout_seed = main->layout_seed;
        field->set_position(main->get_position());
        field->hide();
        fields_.push_back(add_child(std::move(field)));
    }
}

void DayWorld::build_motes() {
    ParticleSettings s;
    s.amount = 40;
    s.lifetime = 7.0f;
    s.preprocess = 7.0f;
    s.world_space = true;
    s.shape = EmissionShape::Box;
    s.box_extents = glm::vec3(2.4f, 1.3f, 5.0f);
    s.direction = glm::vec3(1.0f, 0.25f, 0.3f);
    s.spread = 60.0f;
    s.gravity = glm::vec3(0.0f, 0.02f, 0.0f);
    s.velocity_min = 0.05f;
    s.velocity_max = 0.22f;
    s.scale_min = 0.5f;
    s.scale_max = 1.4f;
    s.alpha_curve.points = {{0.0f, 0.0f}, {0.15f, 1.0f}, {0.8f, 1.0f}, {1.0f, 0.0f}};
    s.color = glm::vec4(1.0f);

    auto motes = std::make_unique<Particles3D>();
    motes->set_name(MOTES_NAME);
    motes->set_settings(s);
    motes->set_quad_size(0.034f);
    if (RenderServer* rs = RenderServer::get_active()) {
        speck_serial_ = rs->get_serial();
        // A soft round speck: white, fading from the centre to the rim.
        speck_texture_ = rs->texture_create_gradient(
            {{0.0f, {1.0f, 1.0f, 1.0f, 1.0f}}, {0.45f, {1.0f, 1.0f, 1.0f, 0.8f}}, {1.0f, {1.0f, 1.0f, 1.0f, 0.0f}}}, 16,
            true);
        StandardMaterialDesc d;
        d.unshaded = true;
        d.vertex_color_as_albedo = true;
        d.albedo = glm::vec4(1.0f, 0.93f, 0.7f, 0.75f);
        d.albedo_texture = speck_texture_;
        // Fog would add its own colour through the additive blend, so it is off.
        d.fog = false;
        d.state.blend = BlendMode::Add;
        d.state.cull = CullMode::Disabled;
        speck_material_ = rs->material_create_standard(d);
        motes->set_material_override(speck_material_);
    }
    motes->set_emitting(true);
    motes_ = add_child(std::move(motes));
}

void DayWorld::adopt(Node* child) {
    if (auto* rig = dynamic_cast<WalkRig*>(child)) {
        walker_ = rig;
        follow();
    }
}

void DayWorld::set_walker(Node3D* walker) {
    walker_ = walker;
    follow();
}

void DayWorld::follow() {
    Node3D* walker = walker_.get();
    Street* street = street_.get();
    if (!walker || !street) return;
    // A walker under this world still counts while the world itself is outside the tree.
    if (!walker->is_inside_tree() && !is_ancestor_of(walker)) return;  // it left the world
    const glm::vec3 p = walker->get_global_position();
    street->set_center(p);
    if (GrassField* main = get_grass()) {
        main->follow_walker(p);
        // On a village day the turns logic hands the map's water to the fields instead.
        if (!street->is_village()) {
            const std::vector<glm::vec4> water = street->straight_water();
            // The main field's list stands for the whole pool, so unchanged water is not handed
            // out again.
            if (water != main->get_water())
                for (GrassField* f : get_fields()) f->set_water(water);
        }
    }
    if (Particles3D* motes = motes_.get()) motes->set_global_position(p + MOTES_OFFSET);
}

// Gives the first hidden field, or null when the whole pool is in use. Share, junction and map
// frame are set fresh; the pose is not, so the caller places the field.
GrassField* DayWorld::take_field() {
    GrassField* main = get_grass();
    for (GrassField* f : get_fields()) {
        if (f == main || f->is_visible()) continue;
        f->show();
        f->set_share(1.0f);
        switch_off_junction(*f);
        f->set_map_frame(world_to_map_);
        return f;
    }
    return nullptr;
}

// Null, the main field and fields from elsewhere are ignored. To give back the main field, promote
// another with make_main first, then release the one it returns.
void DayWorld::release_field(GrassField* field) {
    if (!field || field == get_grass() || !is_pooled(field)) return;
    field->hide();
    switch_off_junction(*field);
}

// Returns the former main field, its visibility unchanged, for the caller to release. Null comes
// back when field is null, already main or not in the pool, and also when there was no former
// main.
GrassField* DayWorld::make_main(GrassField* field) {
    GrassField* previous = get_grass();
    if (!field || field == previous) return nullptr;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].get() == field) {
            main_index_ = static_cast<int>(i);
            return previous;
        }
    }
    return nullptr;  // not one of ours
}

void DayWorld::reset_fields() {
    // Back to the field found in the scene; it alone stays visible, and poses return to the
    // identity.
    main_index_ = 0;
    GrassField* main = get_grass();
    for (GrassField* f : get_fields()) {
        f->set_pose(Transform3D());
        f->set_share(1.0f);
        switch_off_junction(*f);
        f->set_visible(f == main);
    }
}

void DayWorld::cut_grass(const glm::vec3& a, const glm::vec3& b, float radius) {
    for (GrassField* f : get_fields())
        if (f->is_visible()) f->cut_segment(a, b, radius);
}

void DayWorld::set_grass_density(float density) {
    for (GrassField* f : get_fields())
        if (!near_equal(f->get_density(), density)) f->set_density(density);
}

void DayWorld::set_frame(const Transform3D& frame, bool snap) {
    // The street takes the frame itself, the fields its inverse. The inverse is kept so that
    // take_field can give it to a field taken later.
    world_to_map_ = frame.affine_inverse();
    if (Street* street = street_.get()) street->set_frame(frame);
    for (GrassField* f : get_fields()) f->set_map_frame(world_to_map_);
    // Only the turn about the vertical reaches the sky: a frame yawed by π/2 gives a heading of
    // π/2, which drifts back unless snap is set.
    if (DaySky* sky = get_sky()) sky->set_heading(frame.basis.get_rotation_euler().y, snap);
}

// node must not be null: the empty handle of a gone field would match it.
bool DayWorld::is_pooled(const Node* node) const {
    for (const Handle<GrassField>& h : fields_)
        if (h.get() == node) return true;
    return false;
}

void DayWorld::rebase(const Transform3D& xform) {
    for (GrassField* f : get_fields()) f->set_pose(xform * f->get_pose());
    for (int i = 0; i < get_child_count(); ++i) {
        auto* n = dynamic_cast<Node3D*>(get_child(i));
        // Street and specks get their place through set_frame and follow, the pooled fields have
        // just moved through their pose, and the walker is left to the caller.
        if (!n || n == street_.get() || n == walker_.get() || n == motes_.get() || is_pooled(n)) continue;
        // A directional light is skipped because the sky sets its basis; turning it here would
        // swing the sun.
        if (dynamic_cast<GrassField*>(n) || dynamic_cast<DirectionalLight3D*>(n)) continue;
        // With a shift of (10, 0, 0) a child at (2, 0, 5) goes to (12, 0, 5).
        n->set_transform(xform * n->get_transform());
    }
    // Specks live in world space and would hang at the old place, so the cloud starts afresh.
    if (Particles3D* motes = motes_.get()) motes->restart();
}

void DayWorld::set_progress(double t) {
    if (DaySky* sky = get_sky()) sky->set_progress(t);
}

void DayWorld::set_theme(std::string_view theme, bool immediate) {
    if (Street* street = street_.get()) street->set_theme(theme, immediate);
}

bool DayWorld::is_wide_view(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // The cast keeps the fraction: 1280 by 720 gives about 1.78, where whole numbers would give 1.
    return static_cast<double>(width) / height >= WIDE_ASPECT;
}

bool DayWorld::is_wide_view() const {
    if (!is_inside_tree()) return false;
    const glm::ivec2 size = window_size();
    return is_wide_view(size.x, size.y);
}

void DayWorld::fit_view() {
    if (!is_inside_tree()) return;
    const glm::ivec2 size = window_size();
    fit_view(size.x, size.y);
}

void DayWorld::fit_view(int width, int height) {
    if (width <= 0 || height <= 0 || !get_grass()) return;
    // Starts from the stored phone width, not the present one, so going back to a narrow view
    // restores it; max keeps a wide view from thinning the blades.
    const float width_m = is_wide_view(width, height) ? std::max(phone_blade_width_, WIDE_GRASS) : phone_blade_width_;
    for (GrassField* f : get_fields()) f->set_blade_width(width_m);
}

void DayWorld::on_view_resized(glm::ivec2 size) {
    if (is_inside_tree()) fit_view(size.x, size.y);
}
