// weed_factory.h: the one place that knows what each kind of weed is. Makes complete, built
// WeedStalks with each kind's tuning, hogweeds of any size and the bush under a fork's
// signpost, and gives every stalk a look seed from the count of stalks made so far (so looks
// do not follow a day's seed). The caller owns the stalk it gets; it stands at the origin,
// outside the tree. A class of class-level functions, never instanced. Main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "game/strike/weed_stalk.h"

class WeedFactory {
public:
    static constexpr std::array<const char*, 6> KINDS = {"grass_tuft", "nettle", "dandelion", "burdock", "thistle", "reed"};
    static constexpr int PLANT_VARIANTS = 5;  // looks per kind in the plant look kit

    static constexpr glm::vec3 TUFT_GREEN{0.62f, 0.82f, 0.2f};
    static constexpr glm::vec3 EMERALD{0.08f, 0.6f, 0.32f};
    static constexpr glm::vec3 EMERALD_DARK{0.05f, 0.5f, 0.25f};
    static constexpr glm::vec3 DANDELION_STEM{0.55f, 0.85f, 0.4f};
    static constexpr glm::vec3 DANDELION_YELLOW{1.0f, 0.86f, 0.08f};
    static constexpr glm::vec3 DANDELION_WHITE{0.98f, 0.98f, 0.94f};
    static constexpr glm::vec3 BURDOCK_STEM{0.5f, 0.25f, 0.4f};
    static constexpr glm::vec3 THISTLE_STEM{0.12f, 0.66f, 0.42f};
    static constexpr glm::vec3 REED_STEM{0.5f, 0.72f, 0.22f};
    static constexpr glm::vec3 REED_BROWN{0.3f, 0.15f, 0.06f};
    static constexpr glm::vec3 BUSH_WOOD{0.4f, 0.28f, 0.16f};
    static constexpr glm::vec3 HOGWEED_STEM{0.5f, 0.78f, 0.32f};
    static constexpr glm::vec3 HOGWEED_WHITE{0.97f, 0.97f, 0.9f};

    static bool has(std::string_view kind);
    // A stalk of the kind; kinds without a row of their own give a nettle. The variant picks a
    // dandelion's head (odd: yellow flower, even: seed clock, negative: at random).
    static std::unique_ptr<WeedStalk> make(std::string_view kind, int variant = -1);
    static std::unique_ptr<WeedStalk> make_hogweed(double height, double toughness, double radius, int worth);
    static std::unique_ptr<WeedStalk> make_fork_bush();

    // Stalks made since the program started (every maker counts).
    static int64_t made_count();
    // The look seed of the n-th stalk made: positive, odd, never 0.
    static int64_t look_seed_for(int64_t n);
};
