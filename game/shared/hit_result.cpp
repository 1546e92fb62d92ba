/*
 * Translates outcomes to their texts and back through two separate tables; a new outcome needs a
 * line in both, or its text reads back as None.
 */
#include "game/shared/hit_result.h"

std::string_view hit_outcome_text(HitOutcome outcome) {
    switch (outcome) {
        case HitOutcome::None: return "none";
        case HitOutcome::Clean: return "clean";
        case HitOutcome::Cut: return "cut";
        case HitOutcome::Crack: return "crack";
        case HitOutcome::Bounce: return "bounce";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

HitOutcome hit_outcome_from_text(std::string_view text) {
    if (text == "clean") return HitOutcome::Clean;
    if (text == "cut") return HitOutcome::Cut;
    if (text == "crack") return HitOutcome::Crack;
    if (text == "bounce") return HitOutcome::Bounce;
    return HitOutcome::None;
}
