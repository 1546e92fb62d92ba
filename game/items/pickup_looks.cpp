// The finds, the glint star and the stick. Draws are taken in the order of the steps.
#include "game/items/pickup_looks.h"

#include <cmath>

#include "engine/core/random.h"
#include "game/items/pickup.h"
#include "game/strike/plant_mesh.h"
#include "game/strike/plant_recipe.h"

namespace pickup_looks {

using namespace plant_recipe;

glm::vec3 stick_tip() {
    // The 0.75 is measured along the lean, not straight up: the tip comes to about (0.181, 0.728,
    // 0).
    const float a = 14.0f * TAU / 360.0f;
    return {0.75f * std::sin(a), 0.75f * std::cos(a), 0.0f};
}

// A four-pointed star in each of two crossed vertical planes.
void glint(PlantMesh& pm) {
    const V4 g(Pickup::GLINT_COLOR, 1.0f);
    // The glow and the transform are state of the builder and apply to every later call, so both
    // are put back at the end.
    pm.glow = 1.0f;
    for (float turn : {0.0f, TAU * 0.25f}) {
        // glm takes the matrix by columns, so this is a turn about the vertical axis. On the
        // second pass local x points along -z: the level arm then spans z, and the upright arm
        // keeps its place but faces a quarter turn away.
        pm.xf = glm::mat4(glm::mat3(std::cos(turn), 0.0f, -std::sin(turn), 0.0f, 1.0f, 0.0f, std::sin(turn), 0.0f,
                                    std::cos(turn)));
        // The 0, 0.02, 0 along the three points narrows the arm to a tip at both ends, and the
        // white middle runs out into the glint colour.
        pm.ribbon({{-0.058f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.058f, 0.0f, 0.0f}}, {0.0f, 0.02f, 0.0f}, {g, WHITE, g},
                  {0.0f, 1.0f, 0.0f});
        pm.ribbon({{0.0f, -0.058f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.058f, 0.0f}}, {0.0f, 0.02f, 0.0f}, {g, WHITE, g},
                  {1.0f, 0.0f, 0.0f});
    }
    pm.xf = glm::mat4(1.0f);
    pm.glow = 0.0f;
}

void tar(PlantMesh& pm) {
    // A generator of its own keeps the lump independent of whatever was drawn before it. Another
    // draw taken ahead of the ball would change its shape.
    Random rng(9);
    pm.flat = true;
    pm.ball({0.0f, 0.24f, 0.0f}, {0.088f, 0.066f, 0.078f}, rgb(0.04f, 0.04f, 0.06f), rgb(0.2f, 0.2f, 0.26f), 7, 5, 0.16f,
            &rng);
    pm.flat = false;
    // Two wet highlights.
    pm.glow = 0.7f;
    // Placed by hand against the ball above. Measured in the ball's radii from its centre, this
    // spot gives 0.12 + 0.72 + 0.15 = 0.99, where 1 is the surface, so moving or resizing the ball
    // means moving the highlights too.
    pm.disc({-0.03f, 0.296f, 0.03f}, {-0.3f, 1.0f, 0.3f}, 0.022f, WHITE, rgb(0.75f, 0.8f, 0.95f), 5);
    pm.disc({0.045f, 0.262f, 0.05f}, {0.5f, 0.5f, 0.7f}, 0.012f, WHITE, rgb(0.75f, 0.8f, 0.95f), 5);
    pm.glow = 0.0f;
}

void soda(PlantMesh& pm) {
    const V4 syrup = rgb(0.95f, 0.22f, 0.3f);
    const V4 glass = rgb(0.86f, 0.95f, 1.0f);
    // Syrup-red up to 0.095 m, glass above.
    pm.flat = true;
    pm.thin = 1.0f;
    // Each pair is a radius and a height above the base at 0.165, with one colour per pair. The
    // pairs at 0.095 and 0.096 carry syrup and glass; being 1 mm apart, they keep the change of
    // colour sharp instead of smearing it up the wall.
    pm.lathe({0.0f, 0.165f, 0.0f}, {{0.0f, 0.0f}, {0.04f, 0.0f}, {0.052f, 0.095f}, {0.0525f, 0.096f}, {0.056f, 0.132f}},
             {darkened(syrup, 0.3f), darkened(syrup, 0.2f), lightened(syrup, 0.1f), glass, glass}, 10);
    pm.flat = false;
    pm.thin = 0.0f;
    // The fizzing top of the drink.
    pm.disc({0.0f, 0.285f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.052f, rgb(1.0f, 0.86f, 0.9f), rgb(1.0f, 0.62f, 0.7f), 10, 0.006f);
    pm.glow = 0.5f;
    for (int k = 0; k < 4; ++k) {
        // Steps of 1.7 rad put the bubbles at 0, 1.7, 3.4 and 5.1, which leaves a narrower last
        // gap of about 1.18 rad. The ring looks uneven, yet the bubbles do not touch.
        const float a = 1.7f * static_cast<float>(k);
        pm.ball({std::cos(a) * 0.022f, 0.292f, std::sin(a) * 0.022f}, glm::vec3(0.009f), rgb(1.0f, 0.9f, 0.92f), WHITE, 4,
                3);
    }
    pm.glow = 0.0f;
}

void kvass(PlantMesh& pm) {
    const V4 amber = rgb(0.86f, 0.52f, 0.1f);
    const V4 foam = rgb(1.0f, 0.97f, 0.88f);
    pm.flat = true;
    pm.thin = 1.0f;
    // The same 1 mm step as in the soda, here at 0.13 and 0.131, parts the amber from the foam.
    // The rim ends at 0.16 + 0.152 = 0.312, and the foam head is centred just above it at 0.315,
    // so it fills the mouth.
    pm.lathe({0.0f, 0.16f, 0.0f},
             {{0.0f, 0.0f}, {0.062f, 0.0f}, {0.066f, 0.02f}, {0.064f, 0.13f}, {0.0645f, 0.131f}, {0.068f, 0.152f}},
             {darkened(amber, 0.45f), darkened(amber, 0.35f), darkened(amber, 0.15f), lightened(amber, 0.15f), foam, foam},
             10);
    pm.flat = false;
    pm.thin = 0.0f;
    // The foam head and three lumps on it.
    pm.ball({0.0f, 0.315f, 0.0f}, {0.064f, 0.026f, 0.064f}, darkened(foam, 0.08f), foam, 8, 3);
    for (int k = 0; k < 3; ++k) {
        const float a = 2.2f * static_cast<float>(k) + 0.4f;
        pm.ball({std::cos(a) * 0.03f, 0.335f, std::sin(a) * 0.03f}, {0.026f, 0.018f, 0.026f}, darkened(foam, 0.05f), foam,
                5, 3);
    }
    // The handle starts and ends at x 0.062, a little inside the wall, whose radius is about 0.064
    // to 0.066 at those heights. That way no gap shows where it joins the mug.
    pm.tube({{0.062f, 0.285f, 0.0f}, {0.1f, 0.28f, 0.0f}, {0.112f, 0.24f, 0.0f}, {0.1f, 0.2f, 0.0f}, {0.062f, 0.195f, 0.0f}},
            {0.01f, 0.01f, 0.01f, 0.01f, 0.01f},
            {lightened(amber, 0.3f), lightened(amber, 0.4f), lightened(amber, 0.3f), lightened(amber, 0.2f),
             lightened(amber, 0.2f)},
            5, false);
}

void apple(PlantMesh& pm) {
    Random rng(4);
    const V4 red = rgb(0.9f, 0.1f, 0.1f);
    // The profile starts and ends at radius 0, which closes the body. The second point lies lower
    // than the first and the last lower than the one before it, which makes the hollows below and
    // above.
    pm.lathe({0.0f, 0.25f, 0.0f},
             {{0.0f, -0.06f}, {0.04f, -0.066f}, {0.07f, -0.034f}, {0.078f, 0.008f}, {0.068f, 0.05f}, {0.036f, 0.07f},
              {0.0f, 0.056f}},
             {darkened(red, 0.4f), darkened(red, 0.25f), red, red, lightened(red, 0.1f), rgb(0.96f, 0.4f, 0.15f),
              rgb(0.8f, 0.6f, 0.2f)},
             9);
    pm.speckle(0, rgb(0.98f, 0.8f, 0.25f), 0.16f, rng, 0.6f);
    // The stalk starts at 0.305, just under the floor of the upper hollow at 0.25 + 0.056, so its
    // foot is hidden.
    pm.tube({{0.0f, 0.305f, 0.0f}, {0.004f, 0.33f, 0.0f}, {0.012f, 0.352f, 0.0f}}, {0.006f, 0.005f, 0.006f},
            {rgb(0.3f, 0.18f, 0.08f), rgb(0.4f, 0.26f, 0.12f), rgb(0.45f, 0.3f, 0.14f)}, 4, true);
    PlantMesh::LeafSpec leaf;
    leaf.rows = 4;
    leaf.length = 0.085f;
    leaf.width = 0.045f;
    leaf.pitch = 0.5f;
    leaf.droop = 0.7f;
    leaf.col_base = rgb(0.2f, 0.6f, 0.16f);
    leaf.col_tip = rgb(0.4f, 0.82f, 0.24f);
    leaf.col_rib = rgb(0.6f, 0.9f, 0.4f);
    // The leaf grows from a point on the stalk, between its second and third points, and has to
    // move with them.
    pm.leaf({0.006f, 0.335f, 0.0f}, 0.2f, leaf);
}

// A rosette of four leaves and a flower spike.
void plantain(PlantMesh& pm) {
    PlantMesh::LeafSpec leaf;
    leaf.rows = 6;
    leaf.across = 2;
    // Six rows have seven cross lines, hence seven widths; the final 0 closes the tip.
    leaf.profile = {0.3f, 0.8f, 1.0f, 0.96f, 0.8f, 0.5f, 0.0f};
    leaf.fold = 0.2f;
    leaf.rib = 0.9f;
    leaf.col_rib = rgb(0.78f, 0.95f, 0.6f);
    leaf.edge_shade = 0.9f;
    leaf.petiole_col = rgb(0.4f, 0.7f, 0.35f);
    leaf.petiole_radius = 0.006f;
    const glm::vec3 base(0.0f, 0.1f, 0.0f);
    for (int k = 0; k < 4; ++k) {
        // Opposite leaves match and neighbours differ: the even ones are 0.16 long with a pitch of
        // 1.05, the odd ones 0.18 with 0.9. This keeps the rosette from looking stamped.
        const float odd = static_cast<float>(k % 2);
        leaf.length = 0.16f + 0.02f * odd;
        leaf.width = 0.62f * leaf.length;
        leaf.petiole = 0.04f;
        leaf.pitch = 1.05f - 0.15f * odd;
        leaf.droop = 0.9f;
        leaf.col_base = rgb(0.16f, 0.56f, 0.2f);
        leaf.col_tip = rgb(0.34f, 0.8f, 0.3f);
        // A quarter turn per leaf, with 0.5 rad added so that none of them points straight along
        // an axis.
        pm.leaf(base, TAU * static_cast<float>(k) / 4.0f + 0.5f, leaf);
    }
    // One radius and one colour for each of the five points. The jump from 0.004 to 0.011 between
    // heights 0.24 and 0.29 is where the thin stem swells into the flower head.
    pm.tube({base, {0.006f, 0.24f, 0.004f}, {0.008f, 0.29f, 0.004f}, {0.008f, 0.37f, 0.004f}, {0.008f, 0.385f, 0.004f}},
            {0.005f, 0.004f, 0.011f, 0.009f, 0.003f},
            {rgb(0.4f, 0.7f, 0.35f), rgb(0.5f, 0.74f, 0.4f), rgb(0.62f, 0.66f, 0.36f), rgb(0.74f, 0.7f, 0.42f),
             rgb(0.8f, 0.76f, 0.5f)},
            5, true);
}

void stick(PlantMesh& pm, const glm::vec3& color) {
    // Every point of the shaft is a fraction of this vector, so a change of lean or length in
    // stick_tip carries the whole stick, knot and twig along.
    const glm::vec3 tip = stick_tip();
    const V4 col(color, 1.0f);
    const V4 dark = darkened(col, 0.25f);
    const V4 pale = lightened(col, 0.4f);
    // A swelling at 0.48 of its length and a pale cut end.
    pm.tube({glm::vec3(0.0f), tip * 0.3f, tip * 0.42f, tip * 0.48f, tip * 0.7f, tip * 0.92f, tip * 0.93f, tip},
            {0.02f, 0.018f, 0.0185f, 0.022f, 0.017f, 0.016f, 0.019f, 0.018f},
            {dark, col, col, dark, col, lightened(col, 0.1f), pale, pale}, 6, true);
    // The same 0.48 as the swelling in the shaft. The twig starts on the axis, inside that
    // thickness of 0.022, so its root does not show; changing one fraction means changing the
    // other.
    const glm::vec3 knot = tip * 0.48f;
    pm.tube({knot, knot + glm::vec3(0.03f, 0.03f, 0.02f), knot + glm::vec3(0.045f, 0.06f, 0.03f)}, {0.009f, 0.007f, 0.005f},
            {dark, col, pale}, 4, true);
}

void stick_ring(PlantMesh& pm) {
    pm.glow = 0.8f;
    // One disc of radius 0.3 in two colours, lifted 1.5 cm above the stick's foot so that it does
    // not share a plane with level ground there.
    pm.disc({0.0f, 0.015f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.3f, rgb(1.0f, 0.95f, 0.6f), rgb(1.0f, 0.85f, 0.3f), 16);
    pm.glow = 0.0f;
}

void find(PlantMesh& pm, std::string_view kind) {
    // A new kind needs a branch here and a place in the list of Pickup::find_mesh, which otherwise
    // turns it into "apple" before this is called.
    if (kind == "tar") tar(pm);
    else if (kind == "soda") soda(pm);
    else if (kind == "kvass") kvass(pm);
    else if (kind == "plantain") plantain(pm);
    else apple(pm);
}

}  // namespace pickup_looks
