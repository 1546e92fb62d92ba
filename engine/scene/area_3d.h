// area_3d.h: Area3D, a passive trigger area: it watches nothing and is only found by the
// physics queries (a convex shape, a ray, a point) on its collision layers. Shapes come from
// CollisionShape3D children or add_shape (collision_object_3d.h). Main thread only.
// Left out: monitoring (entered/exited signals); the game finds areas by query.
#pragma once
#include "engine/scene/collision_object_3d.h"

class Area3D : public CollisionObject3D {
public:
    Area3D() = default;
    explicit Area3D(std::string name) { set_name(std::move(name)); }
    const char* get_class_name() const override { return "Area3D"; }

protected:
    PhysicsObjectId create_object(PhysicsServer& server) override;
};
