// day_world.h: DayWorld, the root of the day's 3D world: the one object through which the day
// run reaches the street, the grass, the sky and the light. Its prefab (scenes/world/day_world)
// brings the children "Street", "GrassField", "DaySky", "Sun" and the environment; the day
// director adds the walker (a WalkRig) under it, and the world adopts the last walker to enter.
// Every frame it keeps the street, the main grass field and a cloud of dust motes on the walker.
// It owns a pool of three grass fields for the side streets of village junctions, and carries
// the route frame and the re-origin of village days to every part that needs them.
// Contract: children are found by name when the world enters the tree and held by handle, so
// a missing or freed one is skipped without a word. Pool calls with none or the main field are
// ignored. Views of zero width or height change nothing. Units: metres, seconds, radians.
// Main thread only.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/math/transform_3d.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"

class DaySky;
class GrassField;
class Particles3D;
class Street;

class DayWorld : public Node3D {
public:
    static constexpr double WIDE_ASPECT = 1.2;  // width / height from which a view is wide
    static constexpr float WIDE_GRASS = 9.0f;   // least grass strip width in a wide view, m
    static constexpr int FIELDS = 3;
    static constexpr const char* GRASS_PREFAB = "scenes/world/grass_field";
    static constexpr const char* MOTES_NAME = "Motes";
    // Where the motes float: above and ahead of the walker, in world axes.
    static inline const glm::vec3 MOTES_OFFSET{0.0f, 1.3f, -4.5f};

    DayWorld();
    ~DayWorld() override;
    const char* get_class_name() const override { return "DayWorld"; }

    Street* get_street() const;
    GrassField* get_grass() const;                 // the main (walked) field
    std::vector<GrassField*> get_fields() const;   // the pool in its order, live fields only
    DaySky* get_sky() const;                      // nullptr without a "DaySky" child
    Particles3D* get_motes() const;
    Node3D* get_walker() const { return walker_.get(); }

    // Pool: a hidden spare shown and reset for a side street, or nullptr when none is left.
    GrassField* take_field();
    void release_field(GrassField* field);          // hides a spare again
    GrassField* make_main(GrassField* field);      // -> the previous main field, or nullptr
    void reset_fields();                            // the pool back to its start state

    void cut_grass(const glm::vec3& a, const glm::vec3& b, float radius);  // every visible field
    void set_grass_density(float density);         // on each field whose density differs

    // The route frame (village map to world) for the street, every field and the sky.
    void set_frame(const Transform3D& frame, bool snap = false);
    const Transform3D& get_world_to_map() const { return world_to_map_; }
    // Re-origins the loose contents (neighbours, props, a title camera) and the fields' poses.
    void rebase(const Transform3D& xform);

    void set_progress(double t);                              // to the sky
    void set_theme(std::string_view theme, bool immediate = false);  // to the street

    bool is_wide_view() const;
    static bool is_wide_view(int width, int height);
    void fit_view();                    // from the window's size
    void fit_view(int width, int height);
    float get_phone_blade_width() const { return phone_blade_width_; }

    // Follows `walker` from now on (and at once). The game adopts walkers by itself.
    void set_walker(Node3D* walker);

protected:
    void on_enter_tree() override;
    void on_process(double) override { follow(); }

private:
    void make_spare_fields(GrassField* main);
    void build_motes();
    void adopt(Node* child);
    void follow();
    void on_view_resized(glm::ivec2 size);
    bool is_pooled(const Node* node) const;

    Handle<Street> street_;
    Handle<DaySky> sky_;
    Handle<Particles3D> motes_;
    Handle<Node3D> walker_;
    std::vector<Handle<GrassField>> fields_;
    int main_index_ = 0;
    Transform3D world_to_map_;
    float phone_blade_width_ = 0.0f;
    bool started_ = false;
    uint64_t speck_serial_ = 0;  // the server the speck picture was made on
    TextureHandle speck_texture_;
    MaterialHandle speck_material_;
};
