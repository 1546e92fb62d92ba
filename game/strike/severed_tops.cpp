/*
 * Runs a bounded pool of physics bodies that show cut pieces flying off. launch() picks a body,
 * dresses it and sets it moving; tick() ages the live ones, shrinks them near the end and parks
 * them for reuse. Between calls a body's record is in either alive_ or free_, and bodies_ owns it,
 * while the node itself is a child of the pool.
 */
#include "game/strike/severed_tops.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_server.h"
#include "engine/scene/collision_shape_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/rigid_body_3d.h"

namespace {

// The unit chunk every body shows unless given a piece: shared by the whole game.
MeshHandle chunk_mesh() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return {};
    return rs->primitive_mesh(cylinder_desc(0.8f, 1.0f, 1.0f, 6));
}

// Tiny, infinite and NaN vectors all fail the test and give the fallback.
glm::vec3 unit_or(const glm::vec3& v, const glm::vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-5f && std::isfinite(l) ? v / l : fallback;
}

}  // namespace

SeveredTops* SeveredTops::get_for(SceneTree* tree) {
    if (!tree) return nullptr;
    Node* root = tree->get_root();
    if (auto* pool = dynamic_cast<SeveredTops*>(root->find_child(NODE_NAME, false))) return pool;
    // Something else by that name would give ours a number: look the new pool up by class.
    for (int i = 0; i < root->get_child_count(); ++i)
        if (auto* pool = dynamic_cast<SeveredTops*>(root->get_child(i))) return pool;
    return root->add_child(std::make_unique<SeveredTops>());
}

SeveredTops::Body* SeveredTops::make_body() {
    auto body = std::make_unique<Body>();
    auto rb = std::make_unique<RigidBody3D>("Top");
    rb->set_collision_layer(0);
    rb->set_collision_mask(GROUND_MASK);
    rb->set_mass(0.05f);
    rb->set_freeze(true);
    // launch() and tick() fetch these children by index with static casts, mesh at 0 and shape at
    // 1, so their order must not change.
    rb->make_child<MeshInstance3D>();
    rb->make_child<CollisionShape3D>(PhysicsShape::cylinder(0.02f, 0.1f));
    body->node = add_child(std::move(rb));
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
}

RigidBody3D* SeveredTops::launch(const Transform3D& xform, double length, double radius, MaterialHandle material,
                                 const glm::vec3& swing_dir, double force, MeshHandle piece,
                                 const Transform3D& piece_xform, bool heavy) {
    Body* body = nullptr;
    // Taking over the oldest skips park(), so a pointer returned by an earlier launch may now
    // stand for another piece.
    if (static_cast<int>(alive_.size()) >= MAX_ALIVE) {
        body = alive_.front();
        alive_.pop_front();
    } else if (!free_.empty()) {
        body = free_.back();
        free_.pop_back();
    } else {
        // Reached with free_ empty and fewer than MAX_ALIVE alive, which is why bodies_ stops
        // growing at 40.
        body = make_body();
    }
    alive_.push_back(body);
    body->life = heavy ? HEAVY_LIFE : LIFE;
    const float len = std::isfinite(length) ? static_cast<float>(std::max(length, 0.0)) : 0.0f;
    const float rad = std::isfinite(radius) ? static_cast<float>(std::max(radius, 0.0)) : 0.0f;

    RigidBody3D* rb = body->node;
    auto* mesh = static_cast<MeshInstance3D*>(rb->get_child(0));
    auto* shape = static_cast<CollisionShape3D*>(rb->get_child(1));
    if (piece.is_valid()) {
        mesh->set_mesh(piece);
        body->rest = piece_xform;
    } else {
        mesh->set_mesh(chunk_mesh());
        body->rest = Transform3D(Basis().scaled(glm::vec3(rad, len, rad)), glm::vec3(0.0f));
    }
    mesh->set_transform(body->rest);
    mesh->set_material_override(material);
    // The floors keep the collision cylinder from being degenerate at zero size; the visible chunk
    // keeps the given size.
    shape->set_shape(PhysicsShape::cylinder(std::max(rad, 0.02f), std::max(len, 0.001f)));

    // A body taken over in flight is not frozen yet, so it is held still while it is moved.
    rb->set_freeze(true);
    rb->set_global_transform(xform.orthonormalized());
    rb->show();
    rb->set_freeze(false);
    rb->set_sleeping(false);

    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 dir = unit_or(swing_dir, glm::vec3(0.0f, 0.0f, -1.0f));
    const float power = std::isfinite(force) ? static_cast<float>(std::clamp(force, 0.5, 6.0)) : 0.5f;
    const glm::vec3 axis = unit_or(glm::cross(dir, up), glm::vec3(1.0f, 0.0f, 0.0f));
    // Both branches write the gravity and both velocities, so a reused body keeps nothing of its
    // last launch. The heavy one ignores force.
    if (heavy) {
        const glm::vec3 flat = unit_or(glm::vec3(dir.x, 0.0f, dir.z), glm::vec3(0.0f, 0.0f, -1.0f));
        rb->set_gravity_scale(HEAVY_GRAVITY);
        rb->set_linear_velocity(flat * 0.25f);
        // For flat (0,0,-1) the cross product is +x; the minus makes the top end lean along the
        // swing. Light pieces spin the other way.
        rb->set_angular_velocity(glm::normalize(glm::cross(flat, up)) * -HEAVY_SPIN);
    } else {
        rb->set_gravity_scale(1.0f);
        // With a level dir and power 2 the piece gets 2.4 m/s along the swing, 1.2 m/s up and a
        // spin of 8 rad/s.
        rb->set_linear_velocity((dir * LAUNCH_ALONG + up * LAUNCH_UP) * power);
        rb->set_angular_velocity(axis * LAUNCH_SPIN * power);
    }
    return rb;
}

void SeveredTops::park(Body* body) {
    body->node->set_freeze(true);
    body->node->hide();
    free_.push_back(body);
}

void SeveredTops::tick(double delta) {
    // The negated test also turns away NaN.
    if (!(delta > 0.0)) return;
    for (auto it = alive_.begin(); it != alive_.end();) {
        Body* body = *it;
        body->life -= delta;
        if (body->life <= 0.0) {
            it = alive_.erase(it);
            park(body);
            continue;
        }
        if (body->life < FADE_SEC) {
            // With 0.175 s left the scale is 0.5. It is applied to rest and not to the current
            // transform, or the shrinking would compound each frame; the floor keeps the basis
            // from reaching zero.
            const float s = static_cast<float>(std::max(body->life / FADE_SEC, 0.01));
            auto* mesh = static_cast<MeshInstance3D*>(body->node->get_child(0));
            mesh->set_transform(Transform3D(body->rest.basis.scaled(glm::vec3(s)), body->rest.origin));
        }
        ++it;
    }
}

double SeveredTops::life_left(const RigidBody3D* node) const {
    for (const Body* b : alive_)
        if (b->node == node) return b->life;
    return -1.0;
}
