// hit_result.h: what one stick hit did to a weed stalk, as the cutting rules return it and
// the slicer, the strike effects, the director, the sound layer and the run state's scoring
// read it. Built anew for every hit; a plain value, no ownership.
// Units: metres (world points), a unit world direction, force as the swing test's factor.
// Keys that only some results carry are std::optional: absent means "not part of this hit".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

// The outcome of a hit. Only Clean and Cut score.
enum class HitOutcome { None, Clean, Cut, Crack, Bounce };

// "none", "clean", "cut", "crack", "bounce": the texts the sound layer and the logs use.
std::string_view hit_outcome_text(HitOutcome outcome);
// The outcome named by a text; anything else (or empty) reads as None.
HitOutcome hit_outcome_from_text(std::string_view text);

struct HitResult {
    HitOutcome outcome = HitOutcome::None;
    int segment = -1;                  // the segment hit; -1 only when the stalk was already felled
    glm::vec3 point{0.0f};             // the hit point passed in (world)
    glm::vec3 swing_dir{0.0f};         // the swing direction passed in (world, unit)
    double force = 0.0;                // the force passed in, before the wrong-side factor
    bool low = false;                  // hit at most a third of the way up the stalk
    std::string bonus;                 // empty, or "head" for a head cut
    int points = 0;                    // base points before any multiplier; 0 unless it scores
    std::string kind;                  // the stalk's weed kind

    std::optional<bool> light;         // a light stick bounced off
    std::optional<bool> curl;          // every stem cut: the stem ends curl
    std::optional<bool> notch;         // a side was notched
    std::optional<int> side;           // the side notched
    std::optional<int> sides_left;     // sides still to notch after this hit
    std::optional<bool> side_done;     // the side hit was already notched
    std::optional<int> stem;           // set by the slicer: 1 + stems already passed in this swing
    std::optional<bool> spin;          // set by the spin skill on its hits

    bool scores() const { return outcome == HitOutcome::Clean || outcome == HitOutcome::Cut; }
};
