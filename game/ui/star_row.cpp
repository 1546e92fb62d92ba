/*
 * Keeps a filled and a total star count and draws them as one centred row. set_stars turns the
 * counts into a least width; on_draw works out the layout from the present size, so no positions
 * are stored.
 */
#include "game/ui/star_row.h"

#include <algorithm>

#include "game/ui/find_art.h"

namespace {
constexpr float PITCH = 1.15f;  // star pitch over star height
}

StarRow::StarRow() : Control("StarRow") {
    set_mouse_filter(MouseFilter::Ignore);
    set_v_size_flags(size_flags::shrink_center);
}

void StarRow::set_stars(int new_filled, int new_total) {
    total_ = std::max(1, new_total);
    filled_ = std::clamp(new_filled, 0, std::max(0, new_total));
    const float h = get_custom_minimum_size().y;
    // The width follows the least height set before this call: height 40 with 3 stars gives 40 × 3
    // × 1.15 = 138.
    set_custom_minimum_size({h * static_cast<float>(total_) * PITCH, h});
    queue_redraw();
}

StarRow::Layout StarRow::layout_stars() const {
    Layout l;
    const glm::vec2 size = get_size();
    l.h = std::min(size.y, size.x / (static_cast<float>(total_) * PITCH));
    if (l.h <= 0.0f) {
        l.h = 0.0f;
        return l;
    }
    l.radius = 0.48f * l.h;
    const float pitch = PITCH * l.h;
    const float left = (size.x - pitch * static_cast<float>(total_)) * 0.5f;
    for (int i = 0; i < total_; ++i)
        l.centres.push_back({left + pitch * (static_cast<float>(i) + 0.5f), size.y * 0.5f});
    return l;
}

void StarRow::on_draw(Canvas& canvas) {
    const Layout l = layout_stars();
    for (size_t i = 0; i < l.centres.size(); ++i)
        FindArt::draw_star(canvas, l.centres[i], l.radius, static_cast<int>(i) < filled_);
}
