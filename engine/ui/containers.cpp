#include "engine/ui/containers.h"

#include <algorithm>

namespace {

// Shares `room` among items by ratio, never giving one less than its minimum: an item whose
// share falls below its minimum keeps the minimum and the rest is shared again.
std::vector<float> share_room(const std::vector<float>& mins, const std::vector<float>& ratios, float room) {
    const size_t n = mins.size();
    std::vector<float> out(mins);
    std::vector<bool> fixed(n, false);
    for (bool again = true; again;) {
        again = false;
        float total = 0.0f, pool = room;
        for (size_t i = 0; i < n; ++i) {
            if (fixed[i])
                pool -= mins[i];
            else
                total += ratios[i];
        }
        for (size_t i = 0; i < n && !again; ++i) {
            if (fixed[i]) continue;
            const float share = total > 0.0f ? pool * ratios[i] / total : 0.0f;
            if (share < mins[i]) {
                fixed[i] = true;
                out[i] = mins[i];
                again = true;
            } else {
                out[i] = share;
            }
        }
    }
    return out;
}

}  // namespace

void Container::fit_child_in_rect(Control* child, const CanvasRect& rect) {
    const glm::vec2 min = child->get_combined_minimum_size();
    glm::vec2 pos = rect.position, size = rect.size;
    auto axis = [](float& p, float& s, float m, int flags) {
        if (flags & size_flags::fill) return;
        const float room = s;
        s = std::min(m, room);
        if (flags & size_flags::shrink_center) p += (room - s) * 0.5f;
        if (flags & size_flags::shrink_end) p += room - s;
    };
    axis(pos.x, size.x, min.x, child->get_h_size_flags());
    axis(pos.y, size.y, min.y, child->get_v_size_flags());
    size = glm::max(size, min);
    child->compute_offsets_for(pos, size);
    child->set_rect_internal(pos, size);
}

void Container::set_child_rect(Control* child, glm::vec2 position, glm::vec2 size) {
    child->set_rect_internal(position, size);
}

std::vector<Control*> Container::visible_children() const {
    std::vector<Control*> out;
    for (int i = 0; i < get_child_count(); ++i) {
        auto* c = as_control(get_child(i));
        if (c && c->is_visible() && !c->is_queued_for_deletion()) out.push_back(c);
    }
    return out;
}

// --- boxes ---

glm::vec2 BoxContainer::get_minimum_size() const {
    const auto kids = visible_children();
    const float sep = get_theme_constant("separation");
    glm::vec2 m(0.0f);
    const int a = vertical_ ? 1 : 0;
    for (Control* c : kids) {
        const glm::vec2 cm = c->get_combined_minimum_size();
        m[a] += cm[a];
        m[1 - a] = std::max(m[1 - a], cm[1 - a]);
    }
    if (kids.size() > 1) m[a] += sep * static_cast<float>(kids.size() - 1);
    return m;
}

void BoxContainer::sort_children() {
    const auto kids = visible_children();
    if (kids.empty()) return;
    const int a = vertical_ ? 1 : 0;
    const glm::vec2 size = get_size();
    // A column's widths first, so children whose height follows their width (wrapped text)
    // are measured at the width they will get. A row's heights change no child's width: set
    // there, they would only flip a shorter child to the row's height and back in every pass,
    // and mark the row's subtree for layout again each time.
    if (vertical_) {
        for (Control* c : kids) set_child_rect(c, c->get_position(), {size.x, c->get_size().y});
    }
    const float sep = get_theme_constant("separation");
    const float len = size[a];
    std::vector<float> mins, ratios;
    std::vector<size_t> expanding;
    float fixed_total = sep * static_cast<float>(kids.size() - 1);
    std::vector<float> final(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
        const float m = kids[i]->get_combined_minimum_size()[a];
        final[i] = m;
        const int flags = vertical_ ? kids[i]->get_v_size_flags() : kids[i]->get_h_size_flags();
        if (flags & size_flags::expand) {
            expanding.push_back(i);
            mins.push_back(m);
            ratios.push_back(kids[i]->get_stretch_ratio());
        } else {
            fixed_total += m;
        }
    }
    float used = fixed_total;
    if (!expanding.empty()) {
        const auto shares = share_room(mins, ratios, std::max(len - fixed_total, 0.0f));
        for (size_t k = 0; k < expanding.size(); ++k) {
            final[expanding[k]] = shares[k];
            used += shares[k];
        }
    }
    float at = 0.0f;
    if (expanding.empty()) {
        const float slack = std::max(len - used, 0.0f);
        if (alignment_ == BoxAlignment::Center) at = slack * 0.5f;
        if (alignment_ == BoxAlignment::End) at = slack;
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        CanvasRect cell;
        cell.position[a] = at;
        cell.position[1 - a] = 0.0f;
        cell.size[a] = final[i];
        cell.size[1 - a] = size[1 - a];
        fit_child_in_rect(kids[i], cell);
        at += final[i] + sep;
    }
}

// --- grid ---

glm::vec2 GridContainer::get_minimum_size() const {
    const auto kids = visible_children();
    const size_t cols = static_cast<size_t>(columns_);
    const size_t rows = (kids.size() + cols - 1) / cols;
    std::vector<float> cw(cols, 0.0f), rh(rows, 0.0f);
    for (size_t i = 0; i < kids.size(); ++i) {
        const glm::vec2 m = kids[i]->get_combined_minimum_size();
        cw[i % cols] = std::max(cw[i % cols], m.x);
        rh[i / cols] = std::max(rh[i / cols], m.y);
    }
    const size_t used_cols = std::min(cols, kids.size());
    glm::vec2 out(0.0f);
    for (size_t c = 0; c < used_cols; ++c) out.x += cw[c];
    for (float h : rh) out.y += h;
    if (used_cols > 1) out.x += get_theme_constant("h_separation") * static_cast<float>(used_cols - 1);
    if (rows > 1) out.y += get_theme_constant("v_separation") * static_cast<float>(rows - 1);
    return out;
}

void GridContainer::sort_children() {
    const auto kids = visible_children();
    if (kids.empty()) return;
    const size_t cols = std::min(static_cast<size_t>(columns_), kids.size());
    const size_t rows = (kids.size() + cols - 1) / cols;
    const float hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
    std::vector<float> cw(cols, 0.0f), rh(rows, 0.0f);
    std::vector<bool> cexp(cols, false), rexp(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        const glm::vec2 m = kids[i]->get_combined_minimum_size();
        cw[i % cols] = std::max(cw[i % cols], m.x);
        rh[i / cols] = std::max(rh[i / cols], m.y);
        if (kids[i]->get_h_size_flags() & size_flags::expand) cexp[i % cols] = true;
        if (kids[i]->get_v_size_flags() & size_flags::expand) rexp[i / cols] = true;
    }
    // Expanding columns (rows) share what is left equally, none below its minimum.
    auto spread = [](std::vector<float>& sizes, const std::vector<bool>& exp, float room, float sep) {
        float fixed = sep * static_cast<float>(sizes.size() - 1);
        std::vector<float> mins, ratios;
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (exp[i]) {
                mins.push_back(sizes[i]);
                ratios.push_back(1.0f);
            } else {
                fixed += sizes[i];
            }
        }
        if (mins.empty()) return;
        const auto shares = share_room(mins, ratios, std::max(room - fixed, 0.0f));
        for (size_t i = 0, k = 0; i < sizes.size(); ++i)
            if (exp[i]) sizes[i] = shares[k++];
    };
    spread(cw, cexp, get_size().x, hs);
    spread(rh, rexp, get_size().y, vs);
    float y = 0.0f;
    for (size_t r = 0; r < rows; ++r) {
        float x = 0.0f;
        for (size_t c = 0; c < cols; ++c) {
            const size_t i = r * cols + c;
            if (i < kids.size()) fit_child_in_rect(kids[i], {{x, y}, {cw[c], rh[r]}});
            x += cw[c] + hs;
        }
        y += rh[r] + vs;
    }
}

// --- margin, centre, panel ---

void MarginContainer::set_margins(float left, float top, float right, float bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
}

glm::vec2 MarginContainer::get_minimum_size() const {
    glm::vec2 m(0.0f);
    for (Control* c : visible_children()) m = glm::max(m, c->get_combined_minimum_size());
    return m + glm::vec2(get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                         get_theme_constant("margin_top") + get_theme_constant("margin_bottom"));
}

void MarginContainer::sort_children() {
    const float l = get_theme_constant("margin_left"), t = get_theme_constant("margin_top");
    const float r = get_theme_constant("margin_right"), b = get_theme_constant("margin_bottom");
    const CanvasRect inner{{l, t}, glm::max(get_size() - glm::vec2(l + r, t + b), glm::vec2(0.0f))};
    for (Control* c : visible_children()) {
        set_child_rect(c, c->get_position(), {inner.size.x, c->get_size().y});
        fit_child_in_rect(c, inner);
    }
}

glm::vec2 CenterContainer::get_minimum_size() const {
    glm::vec2 m(0.0f);
    for (Control* c : visible_children()) m = glm::max(m, c->get_combined_minimum_size());
    return m;
}

void CenterContainer::sort_children() {
    for (Control* c : visible_children()) {
        const glm::vec2 m = c->get_combined_minimum_size();
        fit_child_in_rect(c, {(get_size() - m) * 0.5f, m});
    }
}

glm::vec2 PanelContainer::get_minimum_size() const {
    glm::vec2 m(0.0f);
    for (Control* c : visible_children()) m = glm::max(m, c->get_combined_minimum_size());
    if (const StyleBox* s = get_theme_stylebox("panel")) m += s->get_minimum_size();
    return m;
}

void PanelContainer::sort_children() {
    CanvasRect inner{{0.0f, 0.0f}, get_size()};
    if (const StyleBox* s = get_theme_stylebox("panel")) {
        inner.position = {s->get_margin(Side::Left), s->get_margin(Side::Top)};
        inner.size = glm::max(get_size() - s->get_minimum_size(), glm::vec2(0.0f));
    }
    for (Control* c : visible_children()) {
        set_child_rect(c, c->get_position(), {inner.size.x, c->get_size().y});
        fit_child_in_rect(c, inner);
    }
}

void PanelContainer::on_draw(Canvas& canvas) { canvas.draw_style_box(get_theme_stylebox("panel"), {{0, 0}, get_size()}); }

void Panel::on_draw(Canvas& canvas) { canvas.draw_style_box(get_theme_stylebox("panel"), {{0, 0}, get_size()}); }

// --- flow ---

float FlowContainer::flow(float width, bool place) {
    const auto kids = visible_children();
    const float hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
    float y = 0.0f;
    size_t i = 0;
    bool first_line = true;
    while (i < kids.size()) {
        // Gather one line: at least one child, then as many as fit.
        size_t end = i;
        float line_w = 0.0f, line_h = 0.0f;
        while (end < kids.size()) {
            const glm::vec2 m = kids[end]->get_combined_minimum_size();
            const float w = line_w + (end > i ? hs : 0.0f) + m.x;
            if (end > i && w > width) break;
            line_w = w;
            line_h = std::max(line_h, m.y);
            ++end;
        }
        if (!first_line) y += vs;
        first_line = false;
        if (place) {
            std::vector<float> mins, ratios;
            std::vector<size_t> exp;
            for (size_t k = i; k < end; ++k) {
                if (kids[k]->get_h_size_flags() & size_flags::expand) {
                    exp.push_back(k);
                    mins.push_back(kids[k]->get_combined_minimum_size().x);
                    ratios.push_back(kids[k]->get_stretch_ratio());
                }
            }
            std::vector<float> widths;
            for (size_t k = i; k < end; ++k) widths.push_back(kids[k]->get_combined_minimum_size().x);
            if (!exp.empty()) {
                float fixed = line_w;
                for (float m : mins) fixed -= m;
                const auto shares = share_room(mins, ratios, std::max(width - fixed, 0.0f));
                for (size_t e = 0; e < exp.size(); ++e) widths[exp[e] - i] = shares[e];
            }
            float x = 0.0f;
            for (size_t k = i; k < end; ++k) {
                fit_child_in_rect(kids[k], {{x, y}, {widths[k - i], line_h}});
                x += widths[k - i] + hs;
            }
        }
        y += line_h;
        i = end;
    }
    return y;
}

glm::vec2 FlowContainer::get_minimum_size() const {
    float w = 0.0f;
    for (Control* c : visible_children()) w = std::max(w, c->get_combined_minimum_size().x);
    const float h = const_cast<FlowContainer*>(this)->flow(std::max(get_size().x, w), false);
    return {w, h};
}

void FlowContainer::sort_children() { flow(get_size().x, true); }
