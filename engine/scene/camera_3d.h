// camera_3d.h: a perspective camera looking along its −z. The current camera of the tree
// feeds the RenderServer every time it moves or changes. The first camera to enter a tree
// without one becomes current; make_current() takes over; when the current camera leaves,
// the next camera still in the tree takes over. Units: degrees for the fov, metres otherwise.
// unproject_position and is_position_behind work in window pixels (y down) of the last frame.
// Main thread only.
#pragma once
#include "engine/scene/node_3d.h"

class Camera3D : public Node3D {
public:
    enum class KeepAspect { KeepHeight, KeepWidth };  // fov is vertical or horizontal

    Camera3D() = default;
    const char* get_class_name() const override { return "Camera3D"; }

    void set_fov(float degrees);
    float get_fov() const { return fov_; }
    void set_keep_aspect(KeepAspect keep);
    KeepAspect get_keep_aspect() const { return keep_; }
    void set_near(float metres);
    float get_near() const { return near_; }
    void set_far(float metres);
    float get_far() const { return far_; }
    // Additive offset in the camera's own axes, metres (screen shake); not part of the transform.
    void set_view_offset(const glm::vec3& offset);
    const glm::vec3& get_view_offset() const { return view_offset_; }

    void make_current();
    void clear_current();  // hands over to another camera in the tree, if any
    void set_current(bool current) { current ? make_current() : clear_current(); }
    bool is_current() const { return current_; }

    // Window pixel of a world point (y down), as drawn by the current frame's size.
    glm::vec2 unproject_position(const glm::vec3& world) const;
    bool is_position_behind(const glm::vec3& world) const;
    glm::vec3 project_ray_normal(const glm::vec2& window_point) const;

    // The tree's current camera (nullptr when none).
    static Camera3D* get_current(const SceneTree* tree);

protected:
    void enter_tree_internal() override;
    void exit_tree_internal() override;
    void on_transform_changed() override;

private:
    void push();
    glm::vec2 window_size() const;

    float fov_ = 75.0f;
    KeepAspect keep_ = KeepAspect::KeepHeight;
    float near_ = 0.05f;
    float far_ = 400.0f;
    glm::vec3 view_offset_{0.0f};
    bool current_ = false;
    bool want_current_ = false;  // made current while outside the tree
};
