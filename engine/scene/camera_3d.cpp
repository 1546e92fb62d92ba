/*
 * Keeps at most one camera of a tree current and feeds the RenderServer from it. Cameras in the
 * tree share a group, and make_current() clears the flag on the others before it sets its own.
 * Setters and moves end in push(), which sends a complete CameraData and does nothing for a camera
 * that is not current. unproject_position() and project_ray_normal() redo the projection here from
 * the same settings and the window size.
 */
#include "engine/scene/camera_3d.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"

namespace {

constexpr const char* cameras_group = "_cameras_3d";

CameraData data_of(const Camera3D& c) {
    CameraData d;
    d.transform = c.get_global_transform().to_mat4();
    d.fov_degrees = c.get_fov();
    d.keep_width = c.get_keep_aspect() == Camera3D::KeepAspect::KeepWidth;
    d.near_plane = c.get_near();
    d.far_plane = c.get_far();
    d.view_offset = c.get_view_offset();
    return d;
}

}  // namespace

void Camera3D::set_fov(float degrees) {
    fov_ = degrees;
    push();
}

void Camera3D::set_keep_aspect(KeepAspect keep) {
    keep_ = keep;
    push();
}

void Camera3D::set_near(float metres) {
    near_ = metres;
    push();
}

void Camera3D::set_far(float metres) {
    far_ = metres;
    push();
}

void Camera3D::set_view_offset(const glm::vec3& offset) {
    view_offset_ = offset;
    push();
}

Camera3D* Camera3D::get_current(const SceneTree* tree) {
    if (!tree) return nullptr;
    for (Node* n : tree->get_nodes_in_group(cameras_group))
        if (auto* c = dynamic_cast<Camera3D*>(n); c && c->current_) return c;
    return nullptr;
}

void Camera3D::make_current() {
    if (!is_inside_tree()) {
        // Outside a tree there is no group to search, so the wish is stored and
        // enter_tree_internal() honours it.
        want_current_ = true;
        return;
    }
    for (Node* n : get_tree()->get_nodes_in_group(cameras_group))
        if (auto* c = dynamic_cast<Camera3D*>(n); c && c != this) c->current_ = false;
    current_ = true;
    push();
}

void Camera3D::clear_current() {
    want_current_ = false;
    if (!current_) return;
    current_ = false;
    if (!is_inside_tree()) return;
    // The first other camera in the group takes over; with none, nothing is pushed and the tree
    // has no current camera.
    for (Node* n : get_tree()->get_nodes_in_group(cameras_group))
        if (auto* c = dynamic_cast<Camera3D*>(n); c && c != this) {
            c->make_current();
            return;
        }
}

void Camera3D::enter_tree_internal() {
    Node3D::enter_tree_internal();
    add_to_group(cameras_group);
    // Runs after the base class has entered the tree, since make_current() would otherwise only
    // store the wish again.
    if (want_current_ || !get_current(get_tree())) make_current();
    want_current_ = false;
}

void Camera3D::exit_tree_internal() {
    const bool was_current = current_;
    // Leaves the group and drops the flag before the handover, so the search cannot pick this
    // camera. The base class exits last because get_tree() is still needed here.
    remove_from_group(cameras_group);
    current_ = false;
    if (was_current) {
        want_current_ = true;  // current again if it comes back
        for (Node* n : get_tree()->get_nodes_in_group(cameras_group))
            if (auto* c = dynamic_cast<Camera3D*>(n); c && c != this && c->is_inside_tree()) {
                c->make_current();
                break;
            }
    }
    Node3D::exit_tree_internal();
}

void Camera3D::on_transform_changed() {
    if (current_) push();
}

void Camera3D::push() {
    if (!current_ || !is_inside_tree()) return;
    // Without a RenderServer the transform is still read, because the read re-arms the move
    // notice; data_of() does it otherwise.
    if (RenderServer* rs = RenderServer::get_active()) rs->set_camera(data_of(*this));
    else (void)get_global_transform();
}

glm::vec2 Camera3D::window_size() const {
    if (RenderServer* rs = RenderServer::get_active()) return glm::vec2(rs->get_window_size());
    return {1.0f, 1.0f};
}

glm::vec2 Camera3D::unproject_position(const glm::vec3& world) const {
    const CameraData d = data_of(*this);
    const glm::vec2 size = window_size();
    const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
    float fov = glm::radians(std::clamp(d.fov_degrees, 1.0f, 179.0f));
    // Turns the horizontal angle into the vertical one glm::perspective takes: 90 degrees at
    // 1600x900 gives 2 * atan(1 / 1.778), about 58.7 degrees.
    if (d.keep_width) fov = 2.0f * std::atan(std::tan(fov * 0.5f) / aspect);
    const glm::mat4 view = glm::inverse(d.transform * glm::translate(glm::mat4(1.0f), d.view_offset));
    const glm::mat4 proj = glm::perspective(fov, aspect, std::max(d.near_plane, 1e-4f), std::max(d.far_plane, d.near_plane + 1e-3f));
    const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
    // Near the camera's own plane w approaches zero and the division would blow up, so the answer
    // is (0, 0). Points behind still get a mirrored pixel; is_position_behind() tells them apart.
    if (std::abs(clip.w) < 1e-6f) return glm::vec2(0.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y};
}

bool Camera3D::is_position_behind(const glm::vec3& world) const {
    const Transform3D& g = get_global_transform();
    const glm::vec3 forward = -glm::normalize(g.basis.get_column(2));
    // Measured along the view axis against the near distance: with near at 0.05, a point 0.03 in
    // front already counts as behind.
    return glm::dot(world - g.origin, forward) < near_;
}

glm::vec3 Camera3D::project_ray_normal(const glm::vec2& window_point) const {
    const glm::vec2 size = window_size();
    const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
    float fov = glm::radians(std::clamp(fov_, 1.0f, 179.0f));
    if (keep_ == KeepAspect::KeepWidth) fov = 2.0f * std::atan(std::tan(fov * 0.5f) / aspect);
    const float t = std::tan(fov * 0.5f);
    // Inverse of the mapping in unproject_position(): in a 1600x900 window, pixel (1600, 450)
    // becomes (1, 0) and the centre becomes (0, 0).
    const glm::vec2 ndc(window_point.x / size.x * 2.0f - 1.0f, 1.0f - window_point.y / size.y * 2.0f);
    const glm::vec3 local = glm::normalize(glm::vec3(ndc.x * t * aspect, ndc.y * t, -1.0f));
    // Orthonormalized so that a scaled node does not bend the ray.
    return glm::normalize(get_global_transform().basis.orthonormalized().xform(local));
}
