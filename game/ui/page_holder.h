// page_holder.h: PageHolder, the container that carries a full-screen page's content
// column. It scales the column for wide screens and phones (UiKit::wide_scale, up to
// wide_scale_max on phones as far as the content still fits, and down to MIN_SCALE of it
// when the content is taller than the view), centres it across the part of
// the view the safe area leaves free, flush with its top, and announces switches between
// the narrow and the wide layout with `wide_changed`.
// Contract: fitted on entering the tree, when the parent control or the view changes size,
// once at the end of a frame in which its minimum size changed (only when that would show),
// and on phones whenever it is shown. Its parent is the page (a control, or a layer: then
// the view). Keeps equal margins on all four sides. Lets the pointer through. Sizes are
// unscaled view units; the applied scale is page_scale(). Main thread only.
#pragma once
#include <array>

#include <glm/vec2.hpp>

#include "engine/core/signal.h"
#include "engine/ui/containers.h"
#include "game/ui/ui_kit.h"

class PageHolder : public MarginContainer {
public:
    PageHolder();
    const char* get_class_name() const override { return "PageHolder"; }

    // The page switched to its wide (true) or narrow (false) layout.
    Signal<bool> wide_changed;

    static constexpr float MIN_SCALE = 0.8f;  // of UiKit::wide_scale, for a column too tall
    int margin = 48;  // set with the four margins by UiKit::column
    float max_width = UiKit::WIDE_COLUMN_W;  // the widest the column may grow, unscaled
    // Where a column narrower than the room stands across it: 0 at the left, 0.5 centred, 1 at
    // the right (a page over a picture keeps the picture's middle free on a wide view).
    float align_x = 0.5f;

    // The layout last announced (false before the first fit).
    bool is_wide() const { return wide_; }
    // Recomputes scale, size and position now; nothing outside the tree.
    void fit();
    float page_scale() const { return scale_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;

private:
    struct Room {
        glm::vec2 view{0.0f};
        glm::vec2 position{0.0f};
        glm::vec2 size{1.0f};
    };
    Room room_() const;
    float best_scale_(const Room& room) const;
    void refit_later_();
    void refit_();
    void on_shown_();
    void on_view_resized_(glm::vec2 view);

    bool wide_ = false;
    float scale_ = 1.0f;
    bool refit_queued_ = false;
};
