// star_row.h: StarRow, a row of drawn stars: the stars of a stretch in the HUD's banner and
// of the day on the evening summary. `filled` of `total` are earned (gold), the rest grey.
// Given only a least height by its page, it asks for the width its stars need; it sits
// centred in the vertical room of its box and lets the pointer through. Redraws only when
// its stars or size change. Main thread only; sizes in view units.
#pragma once
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/control.h"

class StarRow : public Control {
public:
    StarRow();
    const char* get_class_name() const override { return "StarRow"; }

    // filled = new_filled clamped to 0..new_total, total = max(1, new_total); the least
    // width becomes least height × total × 1.15.
    void set_stars(int new_filled, int new_total = 3);
    int get_filled() const { return filled_; }
    int get_total() const { return total_; }

    // Where the stars stand at the present size: star height, centres and radius (h 0: none).
    struct Layout {
        float h = 0.0f;
        float radius = 0.0f;
        std::vector<glm::vec2> centres;
    };
    Layout layout_stars() const;

protected:
    void on_draw(Canvas& canvas) override;

private:
    int filled_ = 0;
    int total_ = 3;
};
