/*
 * Draws the charge ring in one of two looks chosen by ready_now: a track with an arc filled to
 * ratio, or a gold ring with an arrow on each side. begin, charged and stop set the state and
 * switch processing on or off, on_process moves the swell and the arrows' clock, and on_draw reads
 * the result. The owner writes ratio without asking for a redraw, so the redraw queued on each
 * processed frame is what brings it to the screen.
 */
#include "game/ui/charge_ring.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/ui_root.h"
#include "game/ui/ui_kit.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float HALO_WIDTH = 24.0f;
constexpr float ARROW_GAP = 54.0f;  // tip beyond the ring, before the bob
constexpr float ARROW_BOB = 10.0f;
constexpr float ARROW_LONG = 34.0f;
constexpr float ARROW_HIGH = 48.0f;
}  // namespace

ChargeRing::ChargeRing() : Control("ChargeRing") {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    set_visible(false);
}

void ChargeRing::begin(glm::vec2 screen_pos) {
    const UiRoot* ui = get_ui_root();
    // Drawing is in the control's own coordinates, hence the subtraction. Without a UI root the
    // window pixels are taken as view units unchanged.
    at = (ui ? ui->window_to_view(screen_pos) : screen_pos) - get_global_position();
    ratio = 0.0f;
    ready_now = false;
    pop_left_ = 0.0;
    show();
    set_process(true);
    queue_redraw();
}

void ChargeRing::charged() {
    ready_now = true;
    ratio = 1.0f;
    pop_left_ = POP_SEC;
    show();
    set_process(true);
    queue_redraw();
}

void ChargeRing::stop() {
    hide();
    ready_now = false;
    ratio = 0.0f;
    set_process(false);
}

float ChargeRing::ready_radius() const {
    const float p = static_cast<float>(pop_left_ / POP_SEC);
    // p falls from 1 to 0 over POP_SEC, and its square makes the swell shrink fast and then
    // settle: 129.6 at the start, 104.4 halfway, 96 at the end.
    return RADIUS * (1.0f + 0.35f * p * p);
}

glm::vec4 ChargeRing::ready_color() const {
    const float p = static_cast<float>(pop_left_ / POP_SEC);
    // Starts white at p = 1 and ends at READY_COLOR at p = 0.
    return READY_COLOR + (glm::vec4(1.0f) - READY_COLOR) * p;
}

void ChargeRing::on_process(double delta) {
    clock_ += delta;
    pop_left_ = std::max(0.0, pop_left_ - delta);
    queue_redraw();
}

void ChargeRing::on_draw(Canvas& canvas) {
    if (ready_now) {
        const float r = ready_radius();
        // The dark halo is drawn first and is 10 units wider than the gold ring, so 5 units of it
        // show on either edge.
        canvas.draw_arc(at, r, 0.0f, 2.0f * PI, 64, {UiKit::INK.r, UiKit::INK.g, UiKit::INK.b, 0.55f}, HALO_WIDTH,
                        true);
        canvas.draw_arc(at, r, 0.0f, 2.0f * PI, 64, ready_color(), WIDTH, true);
        // The spin goes to the side of the swipe: an arrow each way, bobbing outward.
        const float pulse = 0.5f + 0.5f * std::sin(9.0f * static_cast<float>(clock_));
        // pulse stays within 0..1, so the tip moves between 54 and 64 units beyond the ring.
        const float tip = r + ARROW_GAP + ARROW_BOB * pulse;
        glm::vec4 gold = READY_COLOR;
        gold.a = 0.95f;
        for (float side : {-1.0f, 1.0f}) {
            const std::array<glm::vec2, 3> arrow{at + glm::vec2(side * tip, 0.0f),
                                                 at + glm::vec2(side * (tip - ARROW_LONG), -ARROW_HIGH * 0.5f),
                                                 at + glm::vec2(side * (tip - ARROW_LONG), ARROW_HIGH * 0.5f)};
            canvas.draw_polygon(arrow, gold);
        }
        return;
    }
    if (ratio <= 0.02f) return;
    const float share = std::min(ratio, 1.0f);
    canvas.draw_arc(at, RADIUS, 0.0f, 2.0f * PI, 64, TRACK_COLOR, WIDTH, true);
    // From the top, clockwise on screen (y points down).
    const int points = std::max(3, static_cast<int>(64.0f * share) + 1);
    // A quarter charge gets 17 points for its arc; the floor of 3 keeps a tiny share drawable as a
    // curve.
    canvas.draw_arc(at, RADIUS, -PI * 0.5f, -PI * 0.5f + share * 2.0f * PI, points, FILL_COLOR, WIDTH, true);
}
