// texture_rect.h: TextureRect shows a picture (or a region of one) in its rectangle by a
// stretch mode; ColorRect fills its rectangle with one colour. Both multiply by modulate.
// Pictures are shared CanvasTextures (Image::to_texture). Main thread only.
#pragma once
#include <memory>
#include <optional>

#include "engine/ui/control.h"

class TextureRect : public Control {
public:
    enum class StretchMode { Scale, Tile, Keep, KeepCentered, KeepAspect, KeepAspectCentered, KeepAspectCovered };
    // KeepSize: the picture's size is the minimum size; IgnoreSize: no minimum from it.
    enum class ExpandMode { KeepSize, IgnoreSize };

    TextureRect() { set_mouse_filter(MouseFilter::Pass); }
    const char* get_class_name() const override { return "TextureRect"; }

    void set_texture(std::shared_ptr<CanvasTexture> t);
    const std::shared_ptr<CanvasTexture>& get_texture() const { return texture_; }
    // Texture pixels to show (nullopt: all).
    void set_region(std::optional<CanvasRect> region);
    void set_stretch_mode(StretchMode m) { stretch_ = m; queue_redraw(); }
    void set_expand_mode(ExpandMode m) { expand_ = m; update_minimum_size(); }
    void set_flip(bool h, bool v) { flip_h_ = h; flip_v_ = v; queue_redraw(); }
    glm::vec2 get_minimum_size() const override;

protected:
    void on_draw(Canvas& canvas) override;

private:
    std::shared_ptr<CanvasTexture> texture_;
    std::optional<CanvasRect> region_;
    StretchMode stretch_ = StretchMode::Scale;
    ExpandMode expand_ = ExpandMode::KeepSize;
    bool flip_h_ = false, flip_v_ = false;
};

class ColorRect : public Control {
public:
    ColorRect() = default;
    explicit ColorRect(glm::vec4 color) : color_(color) {}
    const char* get_class_name() const override { return "ColorRect"; }
    void set_color(glm::vec4 c) { color_ = c; queue_redraw(); }
    glm::vec4 get_color() const { return color_; }

protected:
    void on_draw(Canvas& canvas) override { canvas.draw_rect({{0, 0}, get_size()}, color_); }

private:
    glm::vec4 color_{1.0f};
};
