// The dacha street, the default theme: a picket fence on each side with a house, bushes,
// sunflowers and a birch behind it, and one set piece per variant (kvass barrel, phone booth,
// banner, slabs, pump and puddle, bench). Variants 0 and 1 leave a gap in one fence for the
// barrel and the booth; the street radios stand at the barrel (3.9, 1.0, -6.3) of variant 0.
#include <cmath>

#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

void Street::_chunk_dacha(MeshKit& k, Random& rng, int variant) const {
    const float L = chunk_length;
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const Color fence = pick(rng, FENCE_COLORS());
        bool gap = false;
        float gap_start = 0.0f, gap_end = 0.0f;  // gap_start > gap_end, along −z
        if (variant == 0 && side == 1) {
            gap = true;
            gap_start = -4.6f;
            gap_end = -9.6f;
        } else if (variant == 1 && side == -1) {
            gap = true;
            gap_start = -6.2f;
            gap_end = -8.2f;
        }
        if (gap) {
            _fence_wood(k, rng, side, 0.0f, gap_start, fence);
            _fence_wood(k, rng, side, gap_end, -L, fence);
        } else {
            _fence_wood(k, rng, side, 0.0f, -L, fence);
        }

        float house_z = U(rng, -4.5f, -11.5f);
        bool house = U(rng) < 0.85f || variant == 5;
        if (gap) {
            house_z = -13.0f;
            house = false;
        }
        if (house) _house(k, rng, side, house_z);

        const int bushes = I(rng, 1, 3);
        for (int i = 0; i < bushes; ++i) {
            const float x = s * U(rng, 3.3f, 4.6f);
            const float z = U(rng, -0.8f, -15.2f);
            const float r = U(rng, 0.5f, 0.95f);
            _bush(k, rng, {x, 0, z}, r);
        }

        const int sunflowers = I(rng, 0, 3);
        for (int i = 0; i < sunflowers; ++i) {
            const float z = U(rng, -0.6f, -15.4f);
            if (gap && z > gap_end - 0.4f && z < gap_start + 0.4f) continue;  // keeps the gap clear
            _sunflower(k, rng, side, z);
        }

        if (U(rng) < 0.75f) {
            float bz = U(rng, -1.0f, -15.0f);
            if (std::fabs(bz - house_z) < 3.6f) bz = house_z < -8.0f ? house_z + 5.0f : house_z - 5.0f;
            // Never on the gap's side, nor within 1.2 m of the pole on the right.
            const bool planted = !gap && (side < 0 || std::fabs(bz + L / 2.0f) >= 1.2f);
            if (planted) {
                const float x = s * U(rng, 3.5f, 4.8f);
                _birch(k, rng, {x, 0, bz});
            }
        }
    }

    switch (variant) {
        case 0: _kvass_barrel(k, {3.9f, 0, -6.3f}, 1); break;
        case 1: _phone_booth(k, {-3.25f, 0, -7.2f}, -1); break;
        case 2: _banner(k, -9.0f); break;
        case 3: _slab(k, rng, {-2.2f, 0, -6.0f}, 0.04f); break;
        case 4:
            _pump(k, {2.2f, 0, -4.5f});
            _puddle(k, rng, {1.9f, 0, -4.5f}, 0.35f);
            break;
        case 5: _bench(k, rng, -1, -5.0f, -6.3f); break;
        default: break;
    }
}
