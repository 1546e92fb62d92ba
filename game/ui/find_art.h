// find_art.h: FindArt, the finds' names and effect texts and their drawn icons, with the
// drawn coin and star that the HUD, the star row and the evening use.
// Class-level only, never instanced; main thread only (it draws on a control's Canvas
// inside its draw hook). Centres and radii are in the canvas's units; each icon fits the
// circle of that radius (drawn on a grid where the radius is 38). A kind the tables lack has
// no name (the pages supply their own word) and is drawn as a plain grey disc.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

class Canvas;

class FindArt {
public:
    FindArt() = delete;

    static constexpr glm::vec4 STAR_GOLD{1.0f, 0.8f, 0.12f, 1.0f};
    static constexpr glm::vec4 STAR_EMPTY{0.32f, 0.3f, 0.36f, 1.0f};

    // Find kind (and `coin`, the pocket money) to its name; to its effect text when taken.
    static const std::map<std::string, std::string, std::less<>> NAMES;
    static const std::map<std::string, std::string, std::less<>> DOES;

    // The icon of a kind (the find kinds and `coin`).
    static void draw(Canvas& canvas, std::string_view kind, glm::vec2 centre, float radius);
    // A coin: dark rim, gold face, a darker ring.
    static void draw_coin(Canvas& canvas, glm::vec2 centre, float radius);
    // A five-pointed star, first corner up, gold when earned and grey when not, INK outline.
    static void draw_star(Canvas& canvas, glm::vec2 centre, float radius, bool filled);
};
