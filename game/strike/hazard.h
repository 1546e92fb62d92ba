// hazard.h: a thing among the weeds a swing must not touch: a stone or a rebar end (hard,
// layer 3) or a flower bed or a garden gnome (forbidden, layer 4). A passive trigger area
// with its own look (one mesh per kind, shared for the run) and a hit capsule for the
// slicer's geometric test; struck by the slicer, it only announces it (what a hit costs is
// the day director's).
// A hazard joins GROUP on entering the tree and never leaves it; whoever spawned it frees
// it. Fields are in the hazard's own frame, metres. Main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/scene/area_3d.h"

class PropMesh;

class Hazard : public Area3D {
public:
    static constexpr const char* GROUP = "hazards";
    static constexpr std::array<const char*, 4> KINDS = {"stone", "rebar", "flowers", "gnome"};
    static constexpr uint32_t HARD_LAYER_BITS = 4;       // layer 3
    static constexpr uint32_t FORBIDDEN_LAYER_BITS = 8;  // layer 4

    static constexpr glm::vec3 STONE_COLOR{0.56f, 0.6f, 0.66f};
    static constexpr glm::vec3 STONE_DARK{0.42f, 0.46f, 0.52f};
    static constexpr glm::vec3 RUST_COLOR{0.62f, 0.3f, 0.14f};
    static constexpr glm::vec3 GLINT_COLOR{0.95f, 0.97f, 1.0f};
    static constexpr glm::vec3 FLOWER_STEM{0.16f, 0.62f, 0.22f};
    static constexpr std::array<glm::vec3, 5> FLOWER_COLORS = {
        glm::vec3{1.0f, 0.2f, 0.25f}, glm::vec3{1.0f, 0.85f, 0.1f}, glm::vec3{1.0f, 0.45f, 0.75f},
        glm::vec3{1.0f, 1.0f, 1.0f}, glm::vec3{1.0f, 0.55f, 0.1f}};

    Hazard() : Area3D("Hazard") {}
    const char* get_class_name() const override { return "Hazard"; }

    // A built hazard of the kind at the origin, outside the tree.
    static std::unique_ptr<Hazard> make(std::string_view kind);
    // 4 for flowers and gnome, 3 for every other kind.
    static int layer_of(std::string_view kind);
    int layer() const { return layer_of(kind); }
    bool is_forbidden() const { return layer() == 4; }

    glm::vec3 hit_a_world() const { return to_global(hit_a); }
    glm::vec3 hit_b_world() const { return to_global(hit_b); }

    // Announces a hit; nothing else changes.
    void strike() { struck.emit(kind); }
    // Builds once; later calls do nothing.
    void build();
    bool is_built() const { return built_; }

    // The shared mesh of a kind, drawn on the first request (the stone for an unknown kind).
    static const PropMesh& look_mesh(std::string_view kind);
    // Meshes drawn so far, for checks and the benchmarks.
    static int look_build_count();
    // Tests and benchmarks only: forgets every drawn mesh.
    static void _drop_looks();

    std::string kind = "stone";
    glm::vec3 hit_a{0.0f};
    glm::vec3 hit_b{0.0f, 0.1f, 0.0f};
    double hit_radius = 0.1;
    double top_height = 0.15;

    Signal<std::string> struck;

protected:
    void on_enter_tree() override;

private:
    void build_look();
    bool built_ = false;
};
