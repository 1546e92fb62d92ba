// Stone, rebar, flower bed and garden gnome. Draws are taken in the order of the steps.
#include "game/strike/hazard_looks.h"

#include <cmath>

#include "engine/core/random.h"
#include "game/strike/hazard.h"
#include "game/strike/plant_mesh.h"
#include "game/strike/plant_recipe.h"

namespace {

using namespace plant_recipe;

// The rebar's tip: 0.9 m up, turned 7 degrees about the forward axis, so it leans toward +x.
glm::vec3 rebar_tip() {
    // Repeats the length and lean of the rebar's hit segment in Hazard::build; change both
    // together, or the bar is drawn where it cannot be hit.
    const float a = 7.0f * TAU / 360.0f;
    return {0.9f * std::sin(a), 0.9f * std::cos(a), 0.0f};
}

// Nine petals 40 degrees apart, each turned by at most 0.1 rad (about 6 degrees), so neighbours
// never swap places. The petals draw from the caller's rng, so another petal count changes
// everything drawn after this flower.
void daisy(PlantMesh& pm, Random& rng, const glm::vec3& at, const V4& col) {
    pm.glow = 0.2f;
    for (int k = 0; k < 9; ++k) {
        const float yaw = TAU * static_cast<float>(k) / 9.0f + U(rng, -0.1f, 0.1f);
        const glm::vec3 o(std::cos(yaw), 0.0f, std::sin(yaw));
        // The petal arches: it rises from 6 to 18 mm, then dips to 14 mm at its tip.
        pm.ribbon({at + o * 0.008f + UP * 0.006f, at + o * 0.034f + UP * 0.018f, at + o * 0.058f + UP * 0.014f},
                  {0.012f, 0.03f, 0.016f}, {darkened(col, 0.25f), col, lightened(col, 0.25f)}, glm::cross(UP, o), 0.3f);
    }
    pm.ball(at + UP * 0.014f, {0.02f, 0.016f, 0.02f}, rgb(0.9f, 0.6f, 0.1f), rgb(1.0f, 0.9f, 0.3f), 6, 3);
    pm.glow = 0.0f;
}

// A cup that narrows to a small opening at the top.
void tulip(PlantMesh& pm, const glm::vec3& at, const V4& col) {
    pm.glow = 0.2f;
    // Profile pairs are radius and height. The cup starts 3 cm below the stem's end and so
    // encloses it, with its rim 3.6 cm above.
    pm.lathe(at - UP * 0.03f, {{0.006f, 0.0f}, {0.03f, 0.015f}, {0.036f, 0.04f}, {0.03f, 0.062f}, {0.012f, 0.066f}},
             {darkened(col, 0.35f), darkened(col, 0.15f), col, lightened(col, 0.2f), lightened(col, 0.35f)}, 6);
    pm.glow = 0.0f;
}

}  // namespace

namespace hazard_looks {

void stone(PlantMesh& pm) {
    // The three lumps share one rng, so adding or reordering a ball reshapes those after it.
    Random rng(11);
    // flat and glow stay set on the builder for every later shape, so each recipe switches them
    // back when done.
    pm.flat = true;
    pm.ball({0.0f, 0.03f, 0.0f}, {0.17f, 0.12f, 0.14f}, rgb(0.4f, 0.46f, 0.44f), rgb(0.7f, 0.74f, 0.8f), 7, 5, 0.13f, &rng);
    pm.ball({0.12f, 0.01f, 0.06f}, {0.1f, 0.075f, 0.09f}, rgb(0.36f, 0.42f, 0.42f), rgb(Hazard::STONE_COLOR), 6, 4,
            0.13f, &rng);
    pm.ball({-0.13f, 0.0f, -0.05f}, {0.055f, 0.04f, 0.05f}, rgb(Hazard::STONE_DARK), rgb(Hazard::STONE_COLOR), 5, 3,
            0.1f, &rng);
    pm.flat = false;
    pm.glow = 0.75f;
    // The glint lies on the big lump: above x -0.045, z 0.035 its smooth surface is at 0.03 + 0.12
    // * sqrt(1 - 0.07 - 0.0625) = 0.142. Moving or resizing that ball means moving the disc.
    pm.disc({-0.045f, 0.142f, 0.035f}, {-0.25f, 1.0f, 0.3f}, 0.03f, WHITE, rgb(Hazard::GLINT_COLOR), 5);
    pm.glow = 0.0f;
}

void rebar(PlantMesh& pm) {
    Random rng(5);
    const glm::vec3 tip = rebar_tip();
    const V4 rust = rgb(Hazard::RUST_COLOR);
    std::vector<glm::vec3> points;
    std::vector<float> radii;
    std::vector<V4> colors;
    // Odd rings are thicker and lighter, even ones thinner and darker, which gives ten ribs about
    // 8.6 cm apart.
    for (int i = 0; i <= 20; ++i) {
        const bool odd = (i % 2) == 1;
        // The rusty part stops at 0.955 of the length, exactly where the bright end starts; the
        // two numbers must agree or a gap opens.
        points.push_back(tip * (0.955f * static_cast<float>(i) / 20.0f));
        radii.push_back(odd ? 0.0155f : 0.0115f);
        const V4 c = odd ? lightened(rust, 0.12f) : darkened(rust, 0.2f);
        colors.push_back(mix(c, rgb(0.86f, 0.5f, 0.22f), U(rng, 0.0f, 0.6f)));
    }
    pm.tube(points, radii, colors, 6, false);
    // The bright cut end.
    pm.glow = 0.55f;
    pm.tube({tip * 0.955f, tip * 0.975f, tip * 0.994f}, {0.0125f, 0.0135f, 0.012f},
            {rgb(0.8f, 0.7f, 0.6f), rgb(Hazard::GLINT_COLOR), WHITE}, 6, true);
    pm.glow = 0.0f;
    // The lump of concrete it leans out of.
    pm.flat = true;
    // Centred on the origin, it hides the bar's foot. Its roughness comes after the 21 colour
    // draws, so a different ring count also changes the lump.
    pm.ball({0.0f, 0.0f, 0.0f}, {0.075f, 0.05f, 0.065f}, rgb(0.44f, 0.44f, 0.42f), rgb(0.68f, 0.68f, 0.66f), 6, 4, 0.16f,
            &rng);
    pm.flat = false;
}

void flowers(PlantMesh& pm) {
    Random rng(3);
    PlantMesh::LeafSpec leaf;
    leaf.rows = 3;
    leaf.profile = {0.3f, 1.0f, 0.7f, 0.0f};
    leaf.col_base = rgb(0.12f, 0.5f, 0.2f);
    leaf.col_tip = rgb(0.3f, 0.72f, 0.28f);
    leaf.col_rib = rgb(0.5f, 0.82f, 0.45f);
    const V4 stem = rgb(Hazard::FLOWER_STEM);
    // Flower 0 moves to the middle and stands tallest at 0.45 m; the others stay on a 9 cm circle
    // at 72, 144, 216 and 288 degrees, 0.43 m high for odd i and 0.4 m for even.
    for (int i = 0; i < 5; ++i) {
        const float angle = TAU * static_cast<float>(i) / 5.0f;
        glm::vec3 foot = glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * 0.09f;
        float height = 0.4f + 0.03f * static_cast<float>(i % 2);
        if (i == 0) {
            foot = glm::vec3(0.0f);
            height = 0.45f;
        }
        const glm::vec3 top = foot + UP * height;
        glm::vec3 middle = foot + UP * (height * 0.5f);
        // Only the middle of the stem wanders, so the head stays straight above the foot.
        middle.x += U(rng, -0.012f, 0.012f);
        middle.z += U(rng, -0.012f, 0.012f);
        // The pin is builder state like glow: cleared for the stem, set to a leaf's base before
        // that leaf and to the stem's top before the head. Keep each call ahead of the shape it
        // belongs to.
        pm.pin_reset();
        pm.tube({foot, middle, top}, {0.008f, 0.007f, 0.006f}, {darkened(stem, 0.2f), stem, lightened(stem, 0.15f)}, 4,
                false);
        for (int k = 0; k < 2; ++k) {
            // The leaf spec is reused; these four values are replaced for every leaf, while the
            // profile and colours set above the loop stay.
            leaf.length = U(rng, 0.1f, 0.14f);
            leaf.width = 0.36f * leaf.length;
            leaf.pitch = U(rng, 0.7f, 1.0f);
            leaf.droop = U(rng, 0.6f, 1.0f);
            // Leaves sit on the lower half of the stem: for the 0.45 m flower at heights of 0.0675
            // and 0.18 m.
            const glm::vec3 base = foot + (middle - foot) * (k == 0 ? 0.3f : 0.8f);
            pm.pin_at(base);
            // The second leaf is turned 2.6 rad (about 149 degrees) from the first, so the two
            // point nearly opposite ways.
            pm.leaf(base, angle + 1.2f + 2.6f * static_cast<float>(k), leaf);
        }
        pm.pin_at(top);
        // Indexed by flower, so the loop may not run past the five colours.
        const V4 col = rgb(Hazard::FLOWER_COLORS[static_cast<size_t>(i)]);
        // Flowers 1 and 3 are tulips, which take no random numbers; swapping a tulip for a daisy
        // shifts every later draw.
        if (i % 2 == 1) tulip(pm, top, col);
        else daisy(pm, rng, top, col);
    }
    // The ring of white stones round the bed.
    pm.pin_reset();
    pm.flat = true;
    for (int j = 0; j < 7; ++j) {
        const float a = TAU * static_cast<float>(j) / 7.0f + 0.3f;
        pm.ball(glm::vec3(std::cos(a), 0.0f, std::sin(a)) * 0.17f + UP * 0.018f, {0.045f, 0.032f, 0.04f},
                rgb(0.74f, 0.74f, 0.72f), rgb(0.98f, 0.98f, 0.94f), 5, 3, 0.12f, &rng);
    }
    pm.flat = false;
}

// It faces +z.
void gnome(PlantMesh& pm) {
    // No random numbers here: the gnome's shape is set by these figures alone.
    const V4 coat = rgb(0.15f, 0.38f, 0.88f);
    const V4 skin = rgb(0.98f, 0.78f, 0.62f);
    const V4 red = rgb(0.92f, 0.1f, 0.12f);
    const V4 boot = rgb(0.25f, 0.14f, 0.08f);
    const V4 belt = rgb(0.1f, 0.08f, 0.06f);
    for (float s : {-1.0f, 1.0f})
        pm.ball({0.04f * s, 0.02f, 0.035f}, {0.032f, 0.022f, 0.05f}, darkened(boot, 0.3f), boot, 6, 3);
    // Rings 1 mm apart (0.094 and 0.095, 0.115 and 0.116) keep the belt's edges sharp; with a
    // single ring the coat colour would fade into the belt across the whole band.
    pm.lathe({0.0f, 0.0f, 0.0f},
             {{0.07f, 0.015f}, {0.094f, 0.04f}, {0.095f, 0.094f}, {0.097f, 0.095f}, {0.095f, 0.115f}, {0.091f, 0.116f},
              {0.066f, 0.185f}, {0.036f, 0.21f}},
             {darkened(coat, 0.35f), darkened(coat, 0.15f), coat, belt, belt, coat, lightened(coat, 0.1f),
              lightened(coat, 0.15f)},
             8);
    pm.glow = 0.4f;
    // The buckle's centre, 0.105, is the middle of the belt's 0.095 to 0.115.
    pm.box({0.0f, 0.105f, 0.097f}, {0.03f, 0.026f, 0.008f}, rgb(1.0f, 0.85f, 0.2f));
    pm.glow = 0.0f;
    for (float s : {-1.0f, 1.0f}) {
        pm.tube({{0.07f * s, 0.18f, 0.0f}, {0.1f * s, 0.13f, 0.03f}, {0.085f * s, 0.1f, 0.07f}}, {0.024f, 0.022f, 0.02f},
                {coat, darkened(coat, 0.1f), coat}, 5, false);
        // The hand overlaps the sleeve's end, so no gap shows at the wrist.
        pm.ball({0.083f * s, 0.095f, 0.078f}, glm::vec3(0.022f), darkened(skin, 0.1f), skin, 5, 3);
    }
    pm.ball({0.0f, 0.245f, 0.0f}, {0.064f, 0.06f, 0.062f}, darkened(skin, 0.12f), skin, 8, 5);
    pm.ball({0.0f, 0.195f, 0.042f}, {0.056f, 0.068f, 0.034f}, rgb(0.82f, 0.84f, 0.86f), rgb(1.0f, 1.0f, 0.98f), 7, 4);
    pm.ball({0.0f, 0.243f, 0.064f}, glm::vec3(0.017f), rgb(0.9f, 0.5f, 0.42f), rgb(1.0f, 0.66f, 0.56f), 5, 3);
    for (float s : {-1.0f, 1.0f}) {
        pm.ball({0.024f * s, 0.262f, 0.054f}, glm::vec3(0.008f), rgb(0.05f, 0.05f, 0.08f), rgb(0.1f, 0.1f, 0.14f), 4, 3);
        pm.ball({0.04f * s, 0.232f, 0.05f}, {0.014f, 0.01f, 0.008f}, rgb(1.0f, 0.55f, 0.5f), rgb(1.0f, 0.6f, 0.55f), 4, 3);
    }
    // The brim, 0.078 wide in radius, overhangs the 0.064 head. The point at 0.4 m matches the
    // gnome's top_height and the top of its hit capsule (0.28 + 0.12).
    pm.lathe({0.0f, 0.0f, 0.0f}, {{0.078f, 0.268f}, {0.072f, 0.285f}, {0.05f, 0.32f}, {0.024f, 0.365f}, {0.0f, 0.4f}},
             {darkened(red, 0.3f), red, red, lightened(red, 0.1f), lightened(red, 0.25f)}, 8);
    pm.glow = 0.8f;
    pm.disc({0.03f, 0.31f, 0.05f}, {0.5f, 0.5f, 0.8f}, 0.014f, WHITE, rgb(Hazard::GLINT_COLOR), 5);
    pm.glow = 0.0f;
}

void draw(PlantMesh& pm, std::string_view kind) {
    if (kind == "rebar") rebar(pm);
    else if (kind == "flowers") flowers(pm);
    else if (kind == "gnome") gnome(pm);
    else stone(pm);
}

}  // namespace hazard_looks
