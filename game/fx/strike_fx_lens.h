// strike_fx_lens.h: the controls on StrikeFx's "Lens" layer: the two sap drops, the leaf
// cover and the fluff veil. Each draws its own triangles and lets the pointer through, so a
// swipe over the lens still reaches the swipe tracker. StrikeFx ages and places them; the
// controls only keep their shapes and draw. Shapes are in their own units (drop units, leaf
// units, veil pixels); position, rotation, scale and modulate place them on the screen.
// Main thread only.
#pragma once
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/control.h"
#include "game/fx/strike_fx.h"

// One drop of sap: a trail back to where it landed, the belly, a lighter rim and a glint.
class StrikeFx::SapDrop : public Control {
public:
    explicit SapDrop(int index);
    const char* get_class_name() const override { return "SapDrop"; }

    // 14 points from the top clockwise on the screen: a narrow tall top, a full belly.
    static std::vector<glm::vec2> drop_polygon();
    // The trail's far end, in drop units (its near end is the drop's centre).
    void set_trail_end(glm::vec2 end);
    glm::vec2 get_trail_end() const { return trail_end_; }

    double age = 0.0;
    glm::vec2 landing{0.0f};
    int index = 0;

protected:
    void on_draw(Canvas& canvas) override;

private:
    glm::vec2 trail_end_{0.0f};
};

// A burdock leaf over half the screen, built once in leaf units (base at (-0.12, 0), tip at
// (1, 0)).
class StrikeFx::LeafCover : public Control {
public:
    LeafCover();
    const char* get_class_name() const override { return "LeafCover"; }

    // The closed outline: 58 points, the tip and the base twice.
    static std::vector<glm::vec2> leaf_outline();
    const std::vector<glm::vec2>& get_outline() const { return outline_; }
    const Mesh2D& get_mesh() const { return mesh_; }

    double age = -1.0;  // -1 while idle
    double side = 1.0;  // +1 in from the right, -1 from the left

protected:
    void on_draw(Canvas& canvas) override;

private:
    std::vector<glm::vec2> outline_;
    Mesh2D mesh_;
};

// White seed fluff over the view, rebuilt for every veil from its seeds (in pixels).
class StrikeFx::FluffVeil : public Control {
public:
    FluffVeil();
    const char* get_class_name() const override { return "FluffVeil"; }

    struct Seed {
        glm::vec2 at{0.0f};
        float r = 0.0f;
    };
    void set_seeds(const std::vector<Seed>& seeds);
    const std::vector<Seed>& get_seeds() const { return seeds_; }
    const Mesh2D& get_mesh() const { return mesh_; }

    double age = -1.0;     // -1 while idle
    glm::vec2 drift{0.0f};  // pixels per second

protected:
    void on_draw(Canvas& canvas) override;

private:
    std::vector<Seed> seeds_;
    Mesh2D mesh_;
};
