#include "game/strike/prop_gallery.h"

#include <memory>
#include <string>

#include "game/items/pickup.h"
#include "game/items/sticks.h"
#include "game/strike/hazard.h"

void add_prop_row(Node3D* parent, float start_x, float z, float step) {
    auto* row = parent->make_child<Node3D>("PropRow");
    float x = start_x;
    for (const char* kind : Hazard::KINDS) {
        auto h = Hazard::make(kind);
        h->set_position({x, 0.0f, z});
        row->add_child(std::move(h));
        x += step;
    }
    // The finds hover a little over the ground, as the director sets them.
    for (const char* kind : Pickup::KINDS) {
        auto p = Pickup::make(kind);
        p->set_position({x, 0.0f, z});
        row->add_child(std::move(p));
        x += step;
    }
    // Every stick of the catalogue, their names staggered so neighbours stay readable.
    int i = 0;
    for (const std::string& id : Sticks::ids()) {
        auto p = Pickup::make(std::string(Pickup::STICK_PREFIX) + id);
        p->set_position({x, 0.0f, z - 0.45f * static_cast<float>(i % 2)});
        row->add_child(std::move(p));
        x += step * 2.0f;
        ++i;
    }
}
