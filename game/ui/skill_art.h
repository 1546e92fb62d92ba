// skill_art.h: SkillArt, the look of the three skills `spin`, `tape` and `stare`: their
// titles, blurbs and plate colours, and their drawn icons (shared by the HUD's skill
// buttons, the evening's skill cards and the shed). Pages use `title` and `GOLD` in their
// own texts.
// Class-level only, never instanced; main thread only (draw runs inside a control's draw
// hook). Centres and radii are in the canvas's units. An id outside the three has an empty
// title and blurb, a light grey plate and no icon.
#pragma once
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

class Canvas;

class SkillArt {
public:
    SkillArt() = delete;

    static constexpr glm::vec4 GOLD{1.0f, 0.82f, 0.2f, 1.0f};  // skill headings, chosen cards, ready rims
    static constexpr glm::vec4 INK{0.07f, 0.07f, 0.1f, 1.0f};
    static constexpr glm::vec4 WOOD{0.62f, 0.45f, 0.25f, 1.0f};
    static constexpr glm::vec4 TAPE_BLUE{0.1f, 0.3f, 0.85f, 1.0f};
    static constexpr glm::vec4 NO_PLATE{0.9f, 0.9f, 0.9f, 1.0f};

    static const std::string& title(std::string_view id);
    static const std::string& about(std::string_view id);
    static glm::vec4 plate(std::string_view id);
    static bool is_skill(std::string_view id);

    // The skill's icon inside the circle of `radius` round `centre`, every part at opacity
    // `fade`; nothing for an unknown id.
    static void draw(Canvas& canvas, std::string_view id, glm::vec2 centre, float radius, float fade = 1.0f);
};
