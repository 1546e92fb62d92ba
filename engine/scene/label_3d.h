// label_3d.h: text in the 3D world: UTF-8 (Cyrillic included) from the game font as SDF
// glyphs, with an outline, centred on the node's origin in its xy plane (facing +z), or turned
// to the camera when billboarded. Drawn from both sides, blended; text and outline have their
// own render priorities. Sizes: font pixels; `pixel_size` metres per font pixel.
// Without a RenderServer it keeps its settings and draws nothing. Main thread only.
#pragma once
#include <string>

#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"

class RenderServer;

class Label3D : public Node3D {
public:
    static constexpr const char* default_font = "fonts/game.ttf";

    Label3D() = default;
    ~Label3D() override;
    const char* get_class_name() const override { return "Label3D"; }

    void set_text(std::string text);
    const std::string& get_text() const { return text_; }
    void set_font(std::string resource_path);
    void set_font_size(int pixels);
    int get_font_size() const { return font_size_; }
    void set_outline_size(int pixels);
    int get_outline_size() const { return outline_size_; }
    void set_pixel_size(float metres);
    float get_pixel_size() const { return pixel_size_; }
    void set_modulate(const glm::vec4& color);  // sRGB, straight alpha
    const glm::vec4& get_modulate() const { return modulate_; }
    void set_outline_modulate(const glm::vec4& color);
    const glm::vec4& get_outline_modulate() const { return outline_modulate_; }
    void set_billboard(bool enabled);
    void set_no_depth_test(bool enabled);
    void set_fog(bool enabled);
    void set_render_priority(int priority);
    void set_outline_render_priority(int priority);
    // Words wrap within `width` font pixels when autowrap is on; "\n" always breaks.
    void set_autowrap(bool enabled);
    void set_width(float pixels);
    void set_line_spacing(float pixels);
    float get_line_height() const;  // the font's, in font pixels at this size (0 without a font)
    int get_line_count() const { return line_count_; }
    glm::vec2 get_text_size() const { return text_size_; }  // font pixels, from the last layout

protected:
    void enter_tree_internal() override;
    void exit_tree_internal() override;
    void on_transform_changed() override;
    void on_visibility_changed() override;

private:
    void rebuild();
    void push_materials();
    void free_all();

    std::string text_;
    std::string font_ = default_font;
    int font_size_ = 32;
    int outline_size_ = 12;
    float pixel_size_ = 0.005f;
    glm::vec4 modulate_{1.0f};
    glm::vec4 outline_modulate_{0.0f, 0.0f, 0.0f, 1.0f};
    bool billboard_ = false;
    bool no_depth_test_ = false;
    bool fog_ = true;
    int priority_ = 0;
    int outline_priority_ = -1;
    bool autowrap_ = false;
    float width_ = 500.0f;
    float line_spacing_ = 0.0f;
    int line_count_ = 0;
    glm::vec2 text_size_{0.0f};

    RenderServer* server_ = nullptr;
    MeshHandle mesh_;
    MaterialHandle text_material_, outline_material_;
    InstanceHandle text_instance_, outline_instance_;
    TextureHandle atlas_;
};
