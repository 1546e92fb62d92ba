// strike_fx_lens.cpp: StrikeFx's lens: the sap drops, the leaf cover and the fluff veil, their
// controls, and the 2D mesh makers they are built with.
#include "game/fx/strike_fx_lens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/render/canvas_geometry.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/ui_root.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr glm::vec2 fallback_screen{1080.0f, 1920.0f};
constexpr double drop_cling_sec = 0.2;   // a drop clings this long before it runs
constexpr double drop_settle_sec = 0.12; // the landing splat settles within this
constexpr double drop_fade_sec = 0.5;
constexpr float trail_width = 0.55f;     // drop units

glm::vec4 rgba(glm::vec3 c, float a) { return glm::vec4(c, a); }

// Edge point of the leaf blade at t along the midrib (0 base, 1 tip) on side s.
glm::vec2 leaf_edge(double t, double s, double waves, double phase) {
    const double x = -0.12 + 1.12 * t;
    const double lobe = 0.46 * std::sin(pi * t) * (1.0 - 0.35 * t * t);
    const double y = s * (lobe + 0.025 * std::sin(t * waves + phase) * std::sin(pi * t));
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

// ---- the mesh makers ----

void StrikeFx::fill(std::vector<glm::vec2>& verts, std::vector<glm::vec4>& cols, const std::vector<glm::vec2>& poly,
                    glm::vec4 col) {
    // The triangulation gives indices into poly; they are flattened here into three plain vertices
    // per triangle, because mesh_2d takes an unindexed list.
    for (uint32_t i : canvas_geometry::triangulate(poly)) {
        verts.push_back(poly[i]);
        cols.push_back(col);
    }
}

void StrikeFx::bar(std::vector<glm::vec2>& verts, std::vector<glm::vec4>& cols, glm::vec2 a, glm::vec2 b, float width,
                   glm::vec4 col) {
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    // Written as a negated comparison so that a NaN length is turned away as well as a zero one;
    // either would spoil the division below.
    if (!(len > 0.0f)) return;
    // The normal is scaled to half the width, so the bar lies evenly on both sides of the line
    // from a to b. The ends are cut flat at a and b.
    const glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    for (glm::vec2 p : {a - n, a + n, b + n, a - n, b + n, b - n}) {
        verts.push_back(p);
        cols.push_back(col);
    }
}

void StrikeFx::blob(std::vector<glm::vec2>& verts, std::vector<glm::vec4>& cols, glm::vec2 at, float r, glm::vec4 col) {
    // A fan of eight triangles around the centre, 24 vertices per blob; FluffVeil::set_seeds sizes
    // its buffers by this number.
    for (int k = 0; k < 8; ++k) {
        const double a0 = 2.0 * pi * k / 8.0;
        const double a1 = 2.0 * pi * (k + 1) / 8.0;
        verts.push_back(at);
        verts.push_back(at + r * glm::vec2(static_cast<float>(std::cos(a0)), static_cast<float>(std::sin(a0))));
        verts.push_back(at + r * glm::vec2(static_cast<float>(std::cos(a1)), static_cast<float>(std::sin(a1))));
        cols.insert(cols.end(), 3, col);
    }
}

StrikeFx::Mesh2D StrikeFx::mesh_2d(const std::vector<glm::vec2>& verts, const std::vector<glm::vec4>& cols) {
    Mesh2D m;
    // Only whole triangles with a colour for each vertex get through: 8 positions with 7 colours
    // give 6 vertices. Empty input gives an empty mesh.
    const size_t n = std::min(verts.size(), cols.size()) / 3 * 3;
    m.vertices.reserve(n);
    m.indices.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        CanvasVertex v;
        v.pos = verts[i];
        v.color = pack_color(cols[i]);
        v.sdf = canvas_untextured;
        m.vertices.push_back(v);
        m.indices.push_back(static_cast<uint32_t>(i));
    }
    return m;
}

// ---- the controls ----

StrikeFx::SapDrop::SapDrop(int i) : Control("Drop" + std::to_string(i)), index(i) {
    set_mouse_filter(MouseFilter::Ignore);
    hide();
}

std::vector<glm::vec2> StrikeFx::SapDrop::drop_polygon() {
    std::vector<glm::vec2> pts;
    for (int k = 0; k < 14; ++k) {
        const double a = 2.0 * pi * k / 14.0;
        double x = std::sin(a), y = -std::cos(a);
        // With y down, negative y is the upper half. The width must be narrowed before y is
        // stretched, as it depends on the unstretched value: the second point, about (0.43,
        // -0.90), becomes (0.22, -1.22). The topmost point ends at -1.35 while the belly keeps its
        // radius of 1.
        if (y < 0.0) {
            x *= 1.0 + 0.55 * y;
            y *= 1.35;
        }
        pts.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    return pts;
}

void StrikeFx::SapDrop::set_trail_end(glm::vec2 end) {
    // place_drop calls this on every update; while the drop still clings, the end stays the same
    // and no redraw is asked for.
    if (end == trail_end_) return;
    trail_end_ = end;
    queue_redraw();
}

void StrikeFx::SapDrop::on_draw(Canvas& canvas) {
    // The shapes are constant in drop units, so they are built at the first draw and shared by the
    // whole pool. Size, stretch and fade come from the control's transform and modulate, set in
    // place_drop.
    static const std::vector<glm::vec2> belly = drop_polygon();
    static const std::vector<glm::vec2> rim = [] {
        std::vector<glm::vec2> pts = drop_polygon();
        for (glm::vec2& p : pts) p = p * 0.62f + glm::vec2(0.0f, 0.18f);
        return pts;
    }();
    static const std::vector<glm::vec2> glint = {{-0.45f, -0.35f}, {-0.2f, -0.55f}, {-0.12f, -0.2f}, {-0.35f, -0.08f}};
    const glm::vec4 trail_col = rgba(SAP, 0.4f);
    // Before the drop starts to run the trail has no length, so a dot as wide as the trail stands
    // in for the line. Both are drawn ahead of the belly, which then covers the trail's near end.
    if (glm::length(trail_end_) > 1e-4f) {
        const glm::vec2 line[2] = {glm::vec2(0.0f), trail_end_};
        canvas.draw_polyline(line, trail_col, trail_width, true);
    } else {
        canvas.draw_circle(glm::vec2(0.0f), trail_width * 0.5f, trail_col);
    }
    canvas.draw_polygon(belly, rgba(SAP, 0.5f));
    canvas.draw_polygon(rim, glm::vec4(0.8f, 1.0f, 0.45f, 0.35f));
    canvas.draw_polygon(glint, glm::vec4(1.0f, 1.0f, 0.95f, 0.75f));
}

std::vector<glm::vec2> StrikeFx::LeafCover::leaf_outline() {
    std::vector<glm::vec2> pts;
    pts.reserve(58);
    // One side runs from base to tip and the other back from tip to base, which makes a single
    // closed loop. The two sides get different ripple counts and phases, so the leaf is not a
    // mirror image of itself.
    for (int i = 0; i <= 28; ++i) pts.push_back(leaf_edge(i / 28.0, 1.0, 26.0, 0.0));
    for (int i = 28; i >= 0; --i) pts.push_back(leaf_edge(i / 28.0, -1.0, 23.0, 1.0));
    return pts;
}

StrikeFx::LeafCover::LeafCover() : Control("Leaf"), outline_(leaf_outline()) {
    set_mouse_filter(MouseFilter::Ignore);
    hide();
    std::vector<glm::vec2> verts;
    std::vector<glm::vec4> cols;
    // The append order is the paint order: dark blade, lighter inner blade, stalk, midrib, side
    // veins. Moving a call changes what covers what.
    fill(verts, cols, outline_, glm::vec4(0.1f, 0.33f, 0.13f, 1.0f));
    std::vector<glm::vec2> inner = outline_;
    // Shrinks the outline towards the midrib and shifts it slightly, so x runs from about -0.08 to
    // 0.97 instead of -0.12 to 1, and a dark border is left all round.
    for (glm::vec2& p : inner) p = glm::vec2(0.94f * p.x + 0.03f, 0.84f * p.y);
    fill(verts, cols, inner, glm::vec4(0.16f, 0.46f, 0.19f, 1.0f));
    bar(verts, cols, {-0.34f, 0.0f}, {-0.08f, 0.0f}, 0.035f, glm::vec4(0.44f, 0.3f, 0.38f, 1.0f));
    bar(verts, cols, {-0.1f, 0.0f}, {0.95f, 0.0f}, 0.02f, glm::vec4(0.55f, 0.76f, 0.42f, 1.0f));
    for (int k = 0; k < 5; ++k) {
        const float at = 0.08f + 0.17f * static_cast<float>(k);
        // The veins get shorter towards the tip, where the blade narrows: the first has a reach of
        // 0.36, the last, at x = 0.76, only about 0.19.
        const float reach = 0.36f * (1.0f - 0.12f * static_cast<float>(k));
        for (float s : {-1.0f, 1.0f})
            bar(verts, cols, {at, 0.0f}, {at + 0.6f * reach, s * 0.8f * reach}, 0.011f,
                glm::vec4(0.5f, 0.72f, 0.4f, 1.0f));
    }
    mesh_ = mesh_2d(verts, cols);
}

void StrikeFx::LeafCover::on_draw(Canvas& canvas) { canvas.get_list().add_mesh(nullptr, mesh_.vertices, mesh_.indices); }

StrikeFx::FluffVeil::FluffVeil() : Control("Fluff") {
    set_mouse_filter(MouseFilter::Ignore);
    hide();
}

void StrikeFx::FluffVeil::set_seeds(const std::vector<Seed>& seeds) {
    seeds_ = seeds;
    std::vector<glm::vec2> verts;
    std::vector<glm::vec4> cols;
    // Three blobs of 24 vertices each make 72 per seed: a faint halo, the body and a small
    // highlight up and to the left.
    verts.reserve(seeds.size() * 72);
    cols.reserve(seeds.size() * 72);
    for (const Seed& s : seeds_) {
        blob(verts, cols, s.at, 1.6f * s.r, glm::vec4(1.0f, 1.0f, 0.97f, 0.22f));
        blob(verts, cols, s.at, s.r, glm::vec4(1.0f, 1.0f, 0.98f, 0.7f));
        blob(verts, cols, s.at - glm::vec2(0.3f * s.r), 0.35f * s.r, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    }
    mesh_ = mesh_2d(verts, cols);
    queue_redraw();
}

void StrikeFx::FluffVeil::on_draw(Canvas& canvas) { canvas.get_list().add_mesh(nullptr, mesh_.vertices, mesh_.indices); }

// ---- the lens ----

void StrikeFx::build_lens() {
    // The tree takes ownership of the layer and its controls; the members keep plain pointers to
    // them. All are made together, so one non-null pointer means that the others exist too.
    lens_ = add_child(std::make_unique<CanvasLayer>("Lens", LENS_LAYER));
    for (int i = 0; i < DROP_POOL; ++i) drops_[static_cast<size_t>(i)] = lens_->add_child(std::make_unique<SapDrop>(i));
    leaf_ = lens_->add_child(std::make_unique<LeafCover>());
    veil_ = lens_->add_child(std::make_unique<FluffVeil>());
}

glm::vec2 StrikeFx::screen_size() const {
    // Every placement on the lens is a share of this size, so the result must be usable in all
    // cases: outside the tree, without a UiRoot, or with a view below one unit, the fixed portrait
    // size is given.
    if (!is_inside_tree()) return fallback_screen;
    if (const UiRoot* ui = get_tree()->get_app_object<UiRoot>(UiRoot::app_name)) {
        const glm::vec2 v = ui->get_view_size();
        if (v.x >= 1.0f && v.y >= 1.0f) return v;
    }
    return fallback_screen;
}

StrikeFx::SapDrop* StrikeFx::get_drop(int index) const {
    return index >= 0 && index < DROP_POOL ? drops_[static_cast<size_t>(index)] : nullptr;
}

void StrikeFx::sap_drop_rule(const glm::vec3& point) {
    const Camera3D* cam = get_camera();
    if (!cam) return;
    // The gates come before the random draw, so a cut that is too far away or falls in the
    // cooldown takes nothing from rng. A failed draw starts no cooldown, and the next cut may try
    // again.
    if (drop_cooldown_ > 0.0) return;
    if (glm::length(cam->get_global_position() - point) > DROP_NEAR_M) return;
    if (rng.randf() >= DROP_CHANCE) return;
    // The cooldown of 2.5 s outlasts a drop's life of 1.7 s, so drops made by this rule do not
    // overlap; a second one needs a direct call of lens_drop.
    drop_cooldown_ = DROP_COOLDOWN_SEC;
    const glm::vec2 size = screen_size();
    // Landing no lower than half the height leaves room for the run of 0.2 heights, so the drop's
    // centre ends at 0.7 at the most.
    const double u1 = rng.randf_range(0.22, 0.78);
    const double u2 = rng.randf_range(0.18, 0.5);
    lens_drop(glm::vec2(static_cast<float>(size.x * u1), static_cast<float>(size.y * u2)));
}

void StrikeFx::lens_drop(glm::vec2 at) {
    if (!drops_[0]) return;
    // The pool is used in turn without a look at what is still running: with two drops, a third
    // call takes over the oldest and restarts it at the new point.
    const int i = next_drop_;
    next_drop_ = (next_drop_ + 1) % DROP_POOL;
    SapDrop* d = drops_[static_cast<size_t>(i)];
    d->age = 0.0;
    d->landing = at;
    d->set_position(at);
    d->show();
    // Poses the drop at age 0 at once, so a reused control does not show the faded, run-down state
    // of its last life until the next update.
    place_drop(i);
    set_process(true);
}

void StrikeFx::place_drop(int i) {
    SapDrop* d = drops_[static_cast<size_t>(i)];
    const double h = std::max(static_cast<double>(screen_size().y), 1.0);
    const double age = d->age;
    // The run stays 0 while the drop clings, then rises to 1 at the end of its life. Squared
    // below, it starts slowly: at age 0.95 s run is 0.5, and on a screen 1920 high the drop has
    // moved 0.25 * 0.2 * 1920 = 96 pixels.
    const double run = std::clamp((age - drop_cling_sec) / (DROP_LIFE - drop_cling_sec), 0.0, 1.0);
    const double down = run * run * DROP_RUN * h;
    // Scaled by run, so the sideways swing grows from nothing and the drop does not jump when it
    // lets go. The index shifts the phase to keep two drops from swinging in step.
    const double wobble = std::sin(age * 7.0 + 2.0 * i) * 0.004 * h * run;
    d->set_position(d->landing + glm::vec2(static_cast<float>(wobble), static_cast<float>(down)));
    const double splat = 1.0 + 0.35 * std::clamp(1.0 - age / drop_settle_sec, 0.0, 1.0);
    const double size = DROP_SIZE * h;
    const glm::vec2 scale(static_cast<float>(splat * size), static_cast<float>(splat * (1.0 + 0.3 * run) * size));
    d->set_scale(scale);
    const float alpha = static_cast<float>(std::clamp((DROP_LIFE - age) / drop_fade_sec, 0.0, 1.0));
    d->set_modulate(glm::vec4(1.0f, 1.0f, 1.0f, alpha));
    // The trail has to end at the landing point, so the offset is reversed and divided by the
    // scale to bring it into drop units. In the example above the vertical scale is 1.15 * 40.32,
    // about 46.4, and the end lies at y = -2.07. The minimum height of 1 keeps the divisor above
    // zero.
    d->set_trail_end(glm::vec2(static_cast<float>(-wobble) / scale.x, static_cast<float>(-down) / scale.y));
}

void StrikeFx::cover_leaf(double side) {
    if (!leaf_ || !lens_jokes) return;
    // Any size of side is reduced to its sign, because place_leaf uses it as a mirror factor.
    // Calling this while a leaf shows restarts it from the new side.
    leaf_->side = side < 0.0 ? -1.0 : 1.0;
    leaf_->age = 0.0;
    leaf_->show();
    place_leaf();
    set_process(true);
    // Emitted last, so a handler already finds the leaf placed and is_leaf_covering true.
    leaf_covered.emit(LEAF_SEC);
}

void StrikeFx::place_leaf() {
    const glm::vec2 size = screen_size();
    const double w = size.x, h = size.y;
    const double age = std::max(leaf_->age, 0.0);
    const double s = leaf_->side;
    // The length follows the square root of the screen's area, so the leaf's area keeps the same
    // ratio to the screen's in any format. At 1080 × 1920 the root is 1440 and the leaf about 1397
    // pixels long.
    const double length = 0.97 * std::sqrt(w * h);
    double slide = std::clamp(age / LEAF_IN_SEC, 0.0, 1.0);
    // Eases out: the leaf comes in fast and slows down as it arrives. Half way through the 0.14 s
    // it has covered 0.75 of the distance.
    slide = 1.0 - (1.0 - slide) * (1.0 - slide);
    const double fall = std::clamp((age - (LEAF_SEC - LEAF_OUT_SEC)) / LEAF_OUT_SEC, 0.0, 1.0);
    const glm::dvec2 stalk(w * (0.5 + 0.5 * s), 0.6 * h);
    // The blade reaches one length from its origin, so starting 1.1 lengths beyond the edge keeps
    // it wholly off the screen at age 0.
    const glm::dvec2 start = stalk + glm::dvec2(s * 1.1 * length, 0.0);
    const glm::dvec2 at = start + (stalk - start) * slide + glm::dvec2(0.0, fall * fall * 0.9 * h);
    const double sway = std::sin(age * 5.5) * 0.04 * (1.0 - fall);
    // Leaf units point along +x, so a leaf from the right is turned by half a circle to point
    // inwards. The tilt is multiplied by the side, which makes the tip point upwards from either
    // edge.
    const double rotation = (s > 0.0 ? pi : 0.0) + s * (0.4 + sway);
    leaf_->set_position(glm::vec2(at));
    leaf_->set_rotation(static_cast<float>(rotation));
    leaf_->set_scale(glm::vec2(static_cast<float>(length)));
}

void StrikeFx::veil_fluff() {
    if (!veil_ || !lens_jokes) return;
    const glm::vec2 size = screen_size();
    const double w = size.x, h = size.y;
    std::vector<FluffVeil::Seed> seeds;
    seeds.reserve(VEIL_SEEDS);
    for (int i = 0; i < VEIL_SEEDS; ++i) {
        // A bell curve around a point a little above the middle; the clamps pull far outliers
        // back, so no seed centre lies off the screen.
        const double x = std::clamp(0.5 + rng.randfn(0.0, 0.24), 0.02, 0.98) * w;
        const double y = std::clamp(0.42 + rng.randfn(0.0, 0.2), 0.03, 0.9) * h;
        const double r = rng.randf_range(0.012, 0.03) * h;
        seeds.push_back({glm::vec2(static_cast<float>(x), static_cast<float>(y)), static_cast<float>(r)});
    }
    // The seeds are in pixels of the current screen, so a later change of view size does not
    // rescale a running veil.
    veil_->set_seeds(seeds);
    const double drift_x = rng.randf_range(-0.02, 0.03);
    veil_->drift = glm::vec2(static_cast<float>(drift_x * h), static_cast<float>(0.05 * h));
    veil_->age = 0.0;
    veil_->show();
    place_veil();
    set_process(true);
    fluff_veiled.emit(VEIL_SEC);
}

void StrikeFx::place_veil() {
    const double age = veil_->age;
    veil_->set_position(veil_->drift * static_cast<float>(std::max(age, 0.0)));
    // The product of a fade-in over 0.08 s and a fade-out over the last 0.35 s: nothing shows at
    // age 0, and at 0.825 s the veil is at half strength.
    const double alpha = std::clamp(age / 0.08, 0.0, 1.0) * std::clamp((VEIL_SEC - age) / 0.35, 0.0, 1.0);
    veil_->set_modulate(glm::vec4(1.0f, 1.0f, 1.0f, static_cast<float>(alpha)));
}

// May be called before the lens is built. The signals carry the full life at the start and nothing
// is emitted here, so a listener is not told of the early end.
void StrikeFx::clear_lens() {
    if (leaf_) {
        leaf_->hide();
        leaf_->age = -1.0;
    }
    if (veil_) {
        veil_->hide();
        veil_->age = -1.0;
    }
}

bool StrikeFx::is_leaf_covering() const { return leaf_ && leaf_->is_visible(); }

bool StrikeFx::is_fluff_veiling() const { return veil_ && veil_->is_visible(); }

int StrikeFx::active_drops() const {
    int n = 0;
    for (const SapDrop* d : drops_) n += d && d->is_visible() ? 1 : 0;
    return n;
}

double StrikeFx::leaf_cover_share() const {
    if (!is_leaf_covering()) return 0.0;
    const glm::vec2 size = screen_size();
    // Samples the screen instead of computing an intersection: the centres of 24 × 24 cells are
    // taken back into leaf units and tested against the outline. Parts of the leaf beyond the
    // screen thus count for nothing. The result moves in steps of 1/576; 288 hits give 0.5. The
    // stalk is not in the outline and is not counted.
    const Transform2D to_leaf = leaf_->get_transform().affine_inverse();
    const std::vector<glm::vec2>& outline = leaf_->get_outline();
    constexpr int cells = 24;
    int inside = 0;
    for (int gy = 0; gy < cells; ++gy)
        for (int gx = 0; gx < cells; ++gx) {
            const glm::vec2 p((gx + 0.5f) / cells * size.x, (gy + 0.5f) / cells * size.y);
            inside += canvas_geometry::point_in_polygon(outline, to_leaf.xform(p)) ? 1 : 0;
        }
    return static_cast<double>(inside) / (cells * cells);
}

bool StrikeFx::lens_busy() const {
    // The cooldown counts as busy because only update_lens runs it down. A drop is gone after 1.7
    // s, and without this term the remaining 0.8 s would not be reported as work still to do.
    return drop_cooldown_ > 0.0 || active_drops() > 0 || is_leaf_covering() || is_fluff_veiling();
}

void StrikeFx::update_lens(double delta) {
    // Stands for every control below, as build_lens makes them together with the layer.
    if (!lens_) return;
    drop_cooldown_ = std::max(0.0, drop_cooldown_ - delta);
    for (int i = 0; i < DROP_POOL; ++i) {
        SapDrop* d = drops_[static_cast<size_t>(i)];
        if (!d->is_visible()) continue;
        d->age += delta;
        // The end of life is tested before placing, so a long frame that jumps past it hides the
        // drop directly. The leaf and the veil do the same and also go back to their idle age of
        // -1.
        if (d->age >= DROP_LIFE)
            d->hide();
        else
            place_drop(i);
    }
    if (leaf_->is_visible()) {
        leaf_->age += delta;
        if (leaf_->age >= LEAF_SEC) {
            leaf_->hide();
            leaf_->age = -1.0;
        } else {
            place_leaf();
        }
    }
    if (veil_->is_visible()) {
        veil_->age += delta;
        if (veil_->age >= VEIL_SEC) {
            veil_->hide();
            veil_->age = -1.0;
        } else {
            place_veil();
        }
    }
}
