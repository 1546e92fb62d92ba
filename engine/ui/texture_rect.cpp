/*
 * Draws a texture, or a region of one, into the control's rectangle. on_draw starts with a source
 * rectangle in the picture and a destination covering the control, lets the stretch mode adjust
 * one or the other, applies the flips to the source and issues one draw; tiling issues its own
 * draws and returns early.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

void TextureRect::set_texture(std::shared_ptr<CanvasTexture> t) {
    texture_ = std::move(t);
    update_minimum_size();
}

void TextureRect::set_region(std::optional<CanvasRect> region) {
    region_ = region;
    update_minimum_size();
}

glm::vec2 TextureRect::get_minimum_size() const {
    if (expand_ == ExpandMode::IgnoreSize || !texture_) return {0.0f, 0.0f};
    return region_ ? region_->size : texture_->get_size();
}

void TextureRect::on_draw(Canvas& canvas) {
    if (!texture_ || texture_->get_width() <= 0 || texture_->get_height() <= 0) return;
    CanvasRect src = region_.value_or(CanvasRect{{0, 0}, texture_->get_size()});
    // Clipped to the picture, so a region reaching past its edge is sized by the part that exists.
    src = src.intersection({{0, 0}, texture_->get_size()});
    if (src.size.x <= 0.0f || src.size.y <= 0.0f) return;
    const glm::vec2 size = get_size();
    CanvasRect dst{{0, 0}, size};
    switch (stretch_) {
        case StretchMode::Scale: break;
        case StretchMode::Tile: {
            // Tiles of the picture's size from the top-left, the last ones cut.
            for (float y = 0; y < size.y; y += src.size.y) {
                for (float x = 0; x < size.x; x += src.size.x) {
                    // The source is cut along with the tile, so edge tiles are cropped and not
                    // squeezed: a 64-wide picture across 100 gives tiles of 64 and 36.
                    const glm::vec2 s = glm::min(src.size, size - glm::vec2(x, y));
                    canvas.draw_texture_rect_region(texture_.get(), {{x, y}, s}, {src.position, s});
                }
            }
            return;
        }
        case StretchMode::Keep: dst.size = src.size; break;
        case StretchMode::KeepCentered: dst = {(size - src.size) * 0.5f, src.size}; break;
        case StretchMode::KeepAspect:
        case StretchMode::KeepAspectCentered: {
            // The smaller ratio makes both sides fit. A 50 by 50 picture in 200 by 100 gets k = 2,
            // so it is drawn 100 by 100, and centring puts it at (50, 0).
            const float k = std::min(size.x / src.size.x, size.y / src.size.y);
            dst.size = src.size * k;
            if (stretch_ == StretchMode::KeepAspectCentered) dst.position = (size - dst.size) * 0.5f;
            break;
        }
        case StretchMode::KeepAspectCovered: {
            // Fill the rectangle, cropping the picture's middle.
            const float k = std::max(size.x / src.size.x, size.y / src.size.y);
            // The same picture here gets k = 4, so 50 by 25 of it is shown, starting 12.5 down.
            const glm::vec2 shown = size / k;
            src.position += (src.size - shown) * 0.5f;
            src.size = shown;
            break;
        }
    }
    // Flipping starts at the far edge with a negative size: x 10, width 30 becomes x 40, width
    // -30. It must follow the switch, whose arithmetic needs positive sizes.
    if (flip_h_) {
        src.position.x += src.size.x;
        src.size.x = -src.size.x;
    }
    if (flip_v_) {
        src.position.y += src.size.y;
        src.size.y = -src.size.y;
    }
    canvas.draw_texture_rect_region(texture_.get(), dst, src);
}
