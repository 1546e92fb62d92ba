// pickup.h: a find hovering among the weeds (tar, soda, kvass, apple, plantain) or a stick to
// take home ("stick:" + id). A passive trigger area on layer 5 with its own bobbing look, a
// glint star and a hit capsule for the slicer's geometric test; take() succeeds once, and
// what the find does is the run state's. A pickup is in GROUP while it stands untaken; whoever spawned
// it frees it. Fields are in the pickup's own frame, metres. Main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/scene/area_3d.h"

class PropMesh;

class Pickup : public Area3D {
public:
    static constexpr const char* GROUP = "pickups";
    static constexpr std::array<const char*, 5> KINDS = {"tar", "soda", "kvass", "apple", "plantain"};
    static constexpr std::string_view STICK_PREFIX = "stick:";
    static constexpr uint32_t PICKUP_LAYER_BITS = 16;  // layer 5
    static constexpr glm::vec3 GLINT_COLOR{1.0f, 0.97f, 0.7f};

    Pickup() : Area3D("Pickup") {}
    const char* get_class_name() const override { return "Pickup"; }

    // A built pickup of the kind at the origin, outside the tree.
    static std::unique_ptr<Pickup> make(std::string_view kind);

    bool is_stick() const;
    std::string stick_id() const;  // empty unless a stick pickup
    bool is_taken() const { return taken_; }
    glm::vec3 hit_a_world() const { return to_global(hit_a); }
    glm::vec3 hit_b_world() const { return to_global(hit_b); }

    // Takes the pickup once: true the first time, false (and nothing done) later.
    bool take();
    void build();
    bool is_built() const { return built_; }
    double bob_time() const { return time_; }

    // The shared meshes, each drawn on its first request: a find's (the apple's for any other
    // kind), the glint star, the ring under a stick and a stick of one colour.
    static const PropMesh& find_mesh(std::string_view kind);
    static const PropMesh& glint_mesh();
    static const PropMesh& ring_mesh();
    static const PropMesh& stick_mesh(const glm::vec3& color);
    // The cache key of a stick's mesh: "stick/" + rrggbbaa.
    static std::string stick_key(const glm::vec3& color);
    // Meshes drawn so far, for checks and the benchmarks.
    static int look_build_count();
    // Tests and benchmarks only: forgets every drawn mesh.
    static void _drop_looks();

    std::string kind = "apple";
    glm::vec3 hit_a{0.0f, 0.12f, 0.0f};
    glm::vec3 hit_b{0.0f, 0.38f, 0.0f};
    double hit_radius = 0.14;

    Signal<std::string> taken;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void build_look(Node3D* body);
    bool built_ = false;
    bool taken_ = false;
    double time_ = 0.0;
    Node3D* body_ = nullptr;
    Node3D* glint_ = nullptr;
};
