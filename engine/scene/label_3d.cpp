/*
 * Turns text into one mesh of glyph quads that two instances draw, one with the text material and
 * one with the outline material. Setters store their value, then call rebuild() when the layout or
 * quad size depends on it, or push_materials() when only drawing does. rebuild() ends in
 * push_materials(), which ends in on_visibility_changed(), so a rebuild refreshes everything but
 * the transform. These steps need server_, which is set only between entering and leaving the
 * tree.
 */
#include "engine/scene/label_3d.h"

#include "engine/render/render_server.h"
#include "engine/render/sdf_font.h"

Label3D::~Label3D() { free_all(); }

void Label3D::set_text(std::string text) {
    // Setting the same text again, say each frame, costs no new layout.
    if (text == text_) return;
    text_ = std::move(text);
    rebuild();
}

void Label3D::set_font(std::string resource_path) {
    font_ = std::move(resource_path);
    rebuild();
}

void Label3D::set_font_size(int pixels) {
    // At least 1, as the size is a divisor in push_materials().
    font_size_ = std::max(1, pixels);
    rebuild();
}

void Label3D::set_outline_size(int pixels) {
    outline_size_ = std::max(0, pixels);
    push_materials();
}

void Label3D::set_pixel_size(float metres) {
    pixel_size_ = metres;
    rebuild();
}

void Label3D::set_modulate(const glm::vec4& color) {
    modulate_ = color;
    if (server_) server_->material_set_param(text_material_, "color", modulate_);
}

void Label3D::set_outline_modulate(const glm::vec4& color) {
    outline_modulate_ = color;
    if (server_) server_->material_set_param(outline_material_, "color", outline_modulate_);
}

void Label3D::set_billboard(bool enabled) {
    billboard_ = enabled;
    push_materials();
}

void Label3D::set_no_depth_test(bool enabled) {
    no_depth_test_ = enabled;
    push_materials();
}

void Label3D::set_fog(bool enabled) {
    fog_ = enabled;
    push_materials();
}

void Label3D::set_render_priority(int priority) {
    priority_ = priority;
    push_materials();
}

void Label3D::set_outline_render_priority(int priority) {
    outline_priority_ = priority;
    push_materials();
}

void Label3D::set_autowrap(bool enabled) {
    autowrap_ = enabled;
    rebuild();
}

void Label3D::set_width(float pixels) {
    width_ = pixels;
    rebuild();
}

void Label3D::set_line_spacing(float pixels) {
    line_spacing_ = pixels;
    rebuild();
}

float Label3D::get_line_height() const {
    // Outside the tree server_ is null, so the active server is asked and the height can be known
    // before the label enters.
    RenderServer* rs = server_ ? server_ : RenderServer::get_active();
    SdfFont* font = rs ? rs->get_font(font_) : nullptr;
    return font ? font->line_height() * static_cast<float>(font_size_) / static_cast<float>(SdfFont::base_size) : 0.0f;
}

void Label3D::enter_tree_internal() {
    Node3D::enter_tree_internal();
    RenderServer* rs = RenderServer::get_active();
    // A label that enters before the server is ready stays undrawn until it enters a tree again,
    // because server_ is set nowhere else.
    if (!rs || !rs->is_ready()) return;
    server_ = rs;
    mesh_ = rs->mesh_create();
    text_material_ = rs->material_create_shader("shaders/label_sdf");
    outline_material_ = rs->material_create_shader("shaders/label_sdf");
    text_instance_ = rs->instance_create();
    outline_instance_ = rs->instance_create();
    // Both instances share the mesh; only the material differs, so the outline needs no geometry
    // of its own.
    for (InstanceHandle i : {text_instance_, outline_instance_}) rs->instance_set_mesh(i, mesh_);
    rs->instance_set_material_override(text_instance_, text_material_);
    rs->instance_set_material_override(outline_instance_, outline_material_);
    rebuild();
    on_transform_changed();
    on_visibility_changed();
}

void Label3D::exit_tree_internal() {
    free_all();
    Node3D::exit_tree_internal();
}

void Label3D::free_all() {
    // A null server_ marks everything as freed, which lets the destructor run after
    // exit_tree_internal() without freeing twice.
    if (!server_) return;
    server_->instance_free(text_instance_);
    server_->instance_free(outline_instance_);
    server_->mesh_free(mesh_);
    server_->material_free(text_material_);
    server_->material_free(outline_material_);
    text_instance_ = outline_instance_ = {};
    mesh_ = {};
    text_material_ = outline_material_ = {};
    server_ = nullptr;
}

void Label3D::on_transform_changed() {
    // Read before the server check, so the move notice is re-armed even when nothing is drawn.
    const glm::mat4 m = get_global_transform().to_mat4();
    if (!server_) return;
    server_->instance_set_transform(text_instance_, m);
    server_->instance_set_transform(outline_instance_, m);
}

void Label3D::on_visibility_changed() {
    if (!server_) return;
    const bool v = is_visible_in_tree();
    server_->instance_set_visible(text_instance_, v);
    // An outline size of 0 hides the outline instance, which is why push_materials() calls this
    // method after a size change.
    server_->instance_set_visible(outline_instance_, v && outline_size_ > 0);
}

void Label3D::push_materials() {
    if (!server_) return;
    RenderState st;
    st.blend = BlendMode::Mix;
    st.cull = CullMode::Disabled;
    st.depth_test = !no_depth_test_;
    // Text and outline lie in the same plane; without depth writes neither can hide the other
    // through the depth buffer.
    st.depth_write = false;
    st.render_priority = priority_;
    server_->material_set_state(text_material_, st);
    st.render_priority = outline_priority_;
    server_->material_set_state(outline_material_, st);
    const float billboard = billboard_ ? 1.0f : 0.0f;
    // Converts the outline from font pixels to atlas pixels: the default 12 at font size 32 is
    // 0.375 of base_size.
    const float outline_px = static_cast<float>(outline_size_) * static_cast<float>(SdfFont::base_size) /
                             static_cast<float>(std::max(1, font_size_));
    // The glyph edge is at 0.5, and each atlas pixel outwards lowers the threshold by
    // distance_per_pixel(). The width is capped at the spread, beyond which the field holds no
    // distances, and the floor keeps the threshold above zero.
    const float outline_threshold =
        std::max(0.02f, 0.5f - std::min(outline_px, static_cast<float>(SdfFont::spread)) * SdfFont::distance_per_pixel());
    for (MaterialHandle m : {text_material_, outline_material_}) {
        server_->material_set_param(m, "billboard", billboard);
        server_->material_set_param(m, "glyphs", atlas_);
        server_->material_set_fog(m, fog_);
    }
    server_->material_set_param(text_material_, "threshold", 0.5f);
    server_->material_set_param(text_material_, "color", modulate_);
    server_->material_set_param(outline_material_, "threshold", outline_threshold);
    server_->material_set_param(outline_material_, "color", outline_modulate_);
    on_visibility_changed();
}

void Label3D::rebuild() {
    if (!server_) return;
    SdfFont* font = server_->get_font(font_);
    MeshData data;
    // Reset first, so a missing font leaves zero lines, zero size and an empty mesh instead of the
    // previous text.
    line_count_ = 0;
    text_size_ = glm::vec2(0.0f);
    if (font) {
        TextLayoutOptions options;
        options.font_size = static_cast<float>(font_size_);
        options.line_spacing = line_spacing_;
        options.autowrap = autowrap_;
        options.width = width_;
        const TextLayout layout = layout_text(*font, text_, options);
        line_count_ = layout.line_count;
        text_size_ = layout.size;
        // Outline room around each glyph quad is already in the SDF cell (its spread).
        for (const TextQuad& q : layout.quads) {
            // Index of the quad's first vertex: the second quad starts at 4 and uses 4, 5, 6 and
            // 4, 6, 7.
            const uint32_t base = static_cast<uint32_t>(data.positions.size());
            // Font pixels to metres: an edge at 30 with the default 0.005 lies 0.15 from the
            // origin.
            const glm::vec2 lo = q.lo * pixel_size_, hi = q.hi * pixel_size_;
            data.positions.insert(data.positions.end(), {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}});
            data.uv0.insert(data.uv0.end(), {{q.uv_lo.x, q.uv_lo.y}, {q.uv_lo.x, q.uv_hi.y}, {q.uv_hi.x, q.uv_hi.y}, {q.uv_hi.x, q.uv_lo.y}});
            for (int k = 0; k < 4; ++k) data.normals.emplace_back(0, 0, 1);
            // Clockwise seen from +z: lo-lo, lo-hi, hi-hi; lo-lo, hi-hi, hi-lo.
            data.indices.insert(data.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        // Taken after the layout and before push_materials(), which binds this atlas to both
        // materials.
        atlas_ = font->flush(*server_);
    }
    server_->mesh_clear(mesh_);
    // Empty text leaves the cleared mesh without a surface.
    if (!data.positions.empty()) server_->mesh_add_surface(mesh_, data);
    push_materials();
}
