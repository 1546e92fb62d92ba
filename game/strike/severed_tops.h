// severed_tops.h: the pool of falling tops. Every piece a cut or a topple severs flies off
// along the swing as a small rigid body (or, for heavy tops, tips over slowly), lands on the
// ground and shrinks away. One pool for the whole process: a node named NODE_NAME directly
// under the tree's root, found or made by get_for. At most MAX_ALIVE bodies; a launch past
// that takes over the oldest in mid-flight. Bodies are parked (frozen, hidden), never freed.
// Units: metres, seconds, rad/s. Main thread only.
#pragma once
#include <deque>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/math/transform_3d.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"

class RigidBody3D;
class SceneTree;

class SeveredTops : public Node3D {
public:
    static constexpr int MAX_ALIVE = 40;
    static constexpr double LIFE = 2.0;
    static constexpr const char* NODE_NAME = "SeveredTops";
    static constexpr uint32_t GROUND_MASK = 1;
    static constexpr float LAUNCH_ALONG = 1.2f;
    static constexpr float LAUNCH_UP = 0.6f;
    static constexpr float LAUNCH_SPIN = 4.0f;
    static constexpr double FADE_SEC = 0.35;
    static constexpr double HEAVY_LIFE = 3.2;
    static constexpr float HEAVY_GRAVITY = 0.45f;
    static constexpr float HEAVY_SPIN = 1.1f;

    SeveredTops() : Node3D(NODE_NAME) {}
    const char* get_class_name() const override { return "SeveredTops"; }

    // The pool under the tree's root, made there on first use; nullptr without a tree.
    static SeveredTops* get_for(SceneTree* tree);

    // Launches a piece whose centre xform places (world); the body launched.
    RigidBody3D* launch(const Transform3D& xform, double length, double radius, MaterialHandle material,
                        const glm::vec3& swing_dir, double force, MeshHandle piece = {},
                        const Transform3D& piece_xform = Transform3D(), bool heavy = false);
    void tick(double delta);
    int alive_count() const { return static_cast<int>(alive_.size()); }
    int body_count() const { return static_cast<int>(bodies_.size()); }
    // Life left of a body, -1 when it is not alive.
    double life_left(const RigidBody3D* body) const;

protected:
    void on_enter_tree() override { set_process(true); }
    void on_process(double delta) override { tick(delta); }

private:
    struct Body {
        RigidBody3D* node = nullptr;
        double life = 0.0;
        Transform3D rest;  // the mesh's placement at full size
    };
    Body* make_body();
    void park(Body* body);

    std::vector<std::unique_ptr<Body>> bodies_;
    std::deque<Body*> alive_;  // oldest first
    std::vector<Body*> free_;
};
