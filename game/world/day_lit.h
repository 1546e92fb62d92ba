// day_lit.h: DayLit, what the sky tells the scenery of its own world through the groups
// `day_tint` (the street, every grass field) and `day_night` (the street). A member joins the
// group and implements the calls it hears; the others keep these do-nothing defaults.
// Colours are r, g, b, a (the tint goes above 1 by day). Main thread only.
#pragma once
#include <glm/glm.hpp>

class DayLit {
public:
    virtual ~DayLit() = default;
    virtual void set_day_tint(const glm::vec4& /*tint*/) {}      // group day_tint
    virtual void set_night(float /*amount*/) {}                  // group day_night, 0..1
    virtual void set_water_color(const glm::vec4& /*color*/) {}  // group day_night
};
