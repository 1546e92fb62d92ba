// screen_fit.h: checks from laid-out rectangles that what a page or the HUD shows can be read:
// every shown text inside the view and inside the panel that backs it, and named panels clear
// of one another. Rectangles are in view units; a fault comes back as one readable line.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"

namespace screen_fit {

inline CanvasRect bounds_of(const Transform2D& t, CanvasRect local) {
    const glm::vec2 a = t.xform(local.position), b = t.xform(local.position + glm::vec2(local.size.x, 0.0f)),
                    c = t.xform(local.position + glm::vec2(0.0f, local.size.y)), d = t.xform(local.position + local.size);
    const glm::vec2 lo = glm::min(glm::min(a, b), glm::min(c, d)), hi = glm::max(glm::max(a, b), glm::max(c, d));
    return {lo, hi - lo};
}

// The box the label's lines are drawn in (alignment as Label::on_draw), in view units.
inline CanvasRect text_rect(const Label& label) {
    const WrappedText& l = label.get_layout();
    const glm::vec2 size = label.get_size();
    float y = 0.0f;
    if (label.get_vertical_alignment() == VAlign::Center) y = (size.y - l.height) * 0.5f;
    if (label.get_vertical_alignment() == VAlign::Bottom) y = size.y - l.height;
    float lo = 1e9f, hi = -1e9f;
    for (const TextLine& line : l.lines) {
        float x = 0.0f;
        if (label.get_horizontal_alignment() == HAlign::Center) x = (size.x - line.width) * 0.5f;
        if (label.get_horizontal_alignment() == HAlign::Right) x = size.x - line.width;
        lo = std::min(lo, x);
        hi = std::max(hi, x + line.width);
    }
    if (lo > hi) return {};
    return bounds_of(label.get_global_transform(), {{lo, y}, {hi - lo, l.height}});
}

// The least distance from a label's drawn lines to the rims of a panel round it (negative
// once they leave it): how tight the backing sits.
inline float text_inset(const Label& label, const Control& panel) {
    const CanvasRect t = text_rect(label), p = panel.get_global_rect();
    return std::min({t.position.x - p.position.x, t.position.y - p.position.y,
                     p.position.x + p.size.x - t.position.x - t.size.x, p.position.y + p.size.y - t.position.y - t.size.y});
}

inline bool inside(CanvasRect inner, CanvasRect outer, float slack = 1.0f) {
    return inner.position.x >= outer.position.x - slack && inner.position.y >= outer.position.y - slack &&
           inner.position.x + inner.size.x <= outer.position.x + outer.size.x + slack &&
           inner.position.y + inner.size.y <= outer.position.y + outer.size.y + slack;
}

// The area two rectangles share, as a share of the smaller one.
inline float overlap_share(CanvasRect a, CanvasRect b) {
    const float w = std::min(a.position.x + a.size.x, b.position.x + b.size.x) - std::max(a.position.x, b.position.x);
    const float h = std::min(a.position.y + a.size.y, b.position.y + b.size.y) - std::max(a.position.y, b.position.y);
    if (w <= 0.0f || h <= 0.0f) return 0.0f;
    const float smaller = std::min(a.size.x * a.size.y, b.size.x * b.size.y);
    return smaller > 0.0f ? w * h / smaller : 0.0f;
}

inline std::string describe(CanvasRect r) {
    return "(" + std::to_string(static_cast<int>(r.position.x)) + "," + std::to_string(static_cast<int>(r.position.y)) +
           " " + std::to_string(static_cast<int>(r.size.x)) + "x" + std::to_string(static_cast<int>(r.size.y)) + ")";
}

inline bool is_panel(const Node* n) {
    return dynamic_cast<const PanelContainer*>(n) != nullptr || dynamic_cast<const Panel*>(n) != nullptr;
}

// A wrapped line that holds only a number, torn from the word it belongs to ("прочность" / "3");
// empty when there is none. A label of one line may be a number alone.
inline std::string lone_figure(const Label& label) {
    const std::vector<TextLine>& lines = label.get_layout().lines;
    if (lines.size() < 2) return {};
    for (const TextLine& line : lines) {
        const std::string& t = line.text;
        if (!t.empty() && t.find_first_not_of("0123456789,.%+-") == std::string::npos &&
            t.find_first_of("0123456789") != std::string::npos)
            return t;
    }
    return {};
}

// Every visible label with text under `root`: inside the view, and inside its nearest panel
// ancestor when it has one, with no figure left alone on a line; every visible button with text
// inside the view. Labels in a pop of their own (scale not 1) are left out, and in a ScrollBox
// only the panel counts.
inline std::vector<std::string> text_faults(const Control& root, glm::vec2 view) {
    std::vector<std::string> faults;
    const CanvasRect screen{{0.0f, 0.0f}, view};
    auto walk = [&](auto&& self, const Node& n) -> void {
        const auto* c = dynamic_cast<const Control*>(&n);
        if (c && !c->is_visible_in_tree()) return;
        // Inside a scrolling box a text may lie past the view: the player scrolls to it.
        bool scrolled = false;
        for (const Node* up = n.get_parent(); up && !scrolled; up = up->get_parent())
            scrolled = std::string(up->get_class_name()) == "ScrollBox";
        if (const auto* button = dynamic_cast<const Button*>(&n);
            button && !button->get_text().empty() && !scrolled && !inside(button->get_global_rect(), screen))
            faults.push_back("button '" + button->get_text() + "' " + describe(button->get_global_rect()) +
                             " leaves the view");
        // A label scaled on its own is in a pop or a slam; its resting place is what is read.
        if (const auto* label = dynamic_cast<const Label*>(&n);
            label && !label->get_text().empty() && label->get_scale() == glm::vec2(1.0f)) {
            const CanvasRect t = text_rect(*label);
            if (!scrolled && !inside(t, screen))
                faults.push_back("'" + label->get_text() + "' " + describe(t) + " leaves the view");
            if (const std::string lone = lone_figure(*label); !lone.empty())
                faults.push_back("'" + label->get_text() + "' wraps its figure '" + lone + "' onto a line alone");
            for (const Node* up = n.get_parent(); up; up = up->get_parent()) {
                if (!is_panel(up)) continue;
                const CanvasRect p = static_cast<const Control*>(up)->get_global_rect();
                if (!inside(t, p))
                    faults.push_back("'" + label->get_text() + "' " + describe(t) + " leaves its panel " +
                                     up->get_name() + " " + describe(p));
                break;
            }
        }
        for (int i = 0; i < n.get_child_count(); ++i) self(self, *n.get_child(i));
    };
    walk(walk, root);
    return faults;
}

// Every visible label with text under `root` whose drawn lines come nearer than `least` to
// the rims of its nearest panel: a backing too tight (a text off its panel is text_faults').
inline std::vector<std::string> tight_faults(const Control& root, float least) {
    std::vector<std::string> faults;
    auto walk = [&](auto&& self, const Node& n) -> void {
        const auto* c = dynamic_cast<const Control*>(&n);
        if (c && !c->is_visible_in_tree()) return;
        if (const auto* label = dynamic_cast<const Label*>(&n);
            label && !label->get_text().empty() && label->get_scale() == glm::vec2(1.0f)) {
            for (const Node* up = n.get_parent(); up; up = up->get_parent()) {
                if (!is_panel(up)) continue;
                const float inset = text_inset(*label, *static_cast<const Control*>(up));
                if (inset >= 0.0f && inset < least)
                    faults.push_back("'" + label->get_text() + "' " + describe(text_rect(*label)) + " lies " +
                                     std::to_string(static_cast<int>(inset)) + " from the rim of " + up->get_name() +
                                     " " + describe(static_cast<const Control*>(up)->get_global_rect()));
                break;
            }
        }
        for (int i = 0; i < n.get_child_count(); ++i) self(self, *n.get_child(i));
    };
    walk(walk, root);
    return faults;
}

struct Named {
    std::string name;
    CanvasRect rect;
};

// Every pair of the named rectangles that share more than `share` of the smaller one, but
// the pairs `allowed` lets lie on one another.
inline std::vector<std::string> overlap_faults(
    const std::vector<Named>& panels, float share = 0.0f,
    const std::function<bool(const std::string&, const std::string&)>& allowed = nullptr) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < panels.size(); ++i)
        for (size_t j = i + 1; j < panels.size(); ++j)
            if (overlap_share(panels[i].rect, panels[j].rect) > share &&
                !(allowed && (allowed(panels[i].name, panels[j].name) || allowed(panels[j].name, panels[i].name))))
                faults.push_back(panels[i].name + " " + describe(panels[i].rect) + " covers " + panels[j].name + " " +
                                 describe(panels[j].rect));
    return faults;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

}  // namespace screen_fit
