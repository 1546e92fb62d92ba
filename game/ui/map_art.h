// map_art.h: MapArt, the painter of the village map: garden blocks, the river, the streets
// (known ones full, the others faint), the day's route walked and planned, the streets on
// offer at a junction, choice marks, street names, place icons, the people met and the
// walker's arrow. Its users are the HUD minimap and the village map page (village_minimap.h,
// village_map_page.h), each from its own draw hook with its own transform and options.
// Contract: class-level only, never instanced, no state. Map points are metres (x east, y
// south); the caller's transform `xf` takes them to canvas pixels (it may scale, turn and
// move). The painter maps every point through `xf` itself and keeps widths and radii in
// pixels, so it draws on a canvas whose own local transform is the identity. Everything is
// drawn through a MapPen at once: CanvasMapPen forwards to a control's Canvas (draw hooks
// only, main thread); tests record what a pen is given. Nothing is reported: a missing font
// drops the texts, an unknown person or icon gets its fallback mark.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/canvas_transform.h"
#include "game/run/village_map.h"

class Canvas;
class Font;

// What the painter draws with; points, widths and radii in canvas pixels.
class MapPen {
public:
    virtual ~MapPen() = default;
    virtual void line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width) = 0;
    virtual void dashed(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash) = 0;
    virtual void polyline(std::span<const glm::vec2> points, glm::vec4 color, float width) = 0;
    virtual void disc(glm::vec2 centre, float radius, glm::vec4 color) = 0;
    virtual void polygon(std::span<const glm::vec2> points, glm::vec4 color) = 0;
    // One line of text turned by `angle` (radians, clockwise on screen) about `origin`, its
    // baseline starting at `baseline` in the turned frame.
    virtual void text(Font* font, glm::vec2 origin, float angle, glm::vec2 baseline, std::string_view s, float size,
                      glm::vec4 color, float outline = 0.0f, glm::vec4 outline_color = {0, 0, 0, 1}) = 0;
};

// The pen of a draw hook: forwards to the control's canvas.
class CanvasMapPen : public MapPen {
public:
    explicit CanvasMapPen(Canvas& canvas) : canvas_(canvas) {}
    void line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width) override;
    void dashed(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash) override;
    void polyline(std::span<const glm::vec2> points, glm::vec4 color, float width) override;
    void disc(glm::vec2 centre, float radius, glm::vec4 color) override;
    void polygon(std::span<const glm::vec2> points, glm::vec4 color) override;
    void text(Font* font, glm::vec2 origin, float angle, glm::vec2 baseline, std::string_view s, float size,
              glm::vec4 color, float outline, glm::vec4 outline_color) override;

private:
    Canvas& canvas_;
};

// One person met on today's walk. Made by VillageMinimap::met_marks from the meeting log.
struct MetMark {
    std::string who;         // encounter id, a key of MapArt::PEOPLE
    MapPoint pos{0.0, 0.0};  // where the mark stands on the map
};

// What draw_town paints over the bare map. Every field has its default.
struct TownDrawOptions {
    std::optional<std::vector<std::string>> known;  // street ids drawn full; none: all of them
    std::vector<std::string> options;               // streets on offer ahead (streets of the map)
    std::vector<MapPoint> done;                     // the route walked so far
    std::vector<MapPoint> plan;                     // the route ahead, dashed
    bool bold_plan = false;
    std::vector<MapPoint> choices;  // junctions where a choice waits
    bool names = false;             // write the street names
    Font* font = nullptr;           // of "?", names and letters; none draws no text
    int px = 26;                    // size of "?" and names
    float icon_px = 22.0f;          // radius of a place icon
    std::optional<std::vector<std::string>> places;  // place ids seen; none: all of them
    bool faint_places = true;  // places not seen drawn faint (false: left out)
    std::vector<MetMark> met;
    // What the caller draws over the map (the map page's walker and its word "Дом"), as boxes
    // in canvas pixels: the names keep clear of them as they do of the place icons.
    std::vector<std::array<glm::vec2, 4>> marks;
    // The canvas rectangle (top left, bottom right, pixels) the names stay inside; without it
    // they reach no further than NAME_REACH_M past the village's nodes.
    std::optional<std::array<glm::vec2, 2>> room;
};

// One street name as draw_town writes it, in canvas pixels. Planned by MapArt::street_labels.
struct StreetLabel {
    std::string street;        // id of the street piece that carries it
    std::string text;
    bool known = true;         // full ink, else faint
    glm::vec2 origin{0.0f};    // on the street's centre line
    float angle = 0.0f;        // radians, clockwise on screen; never upside down
    float size = 26.0f;        // font size: the options' `px`, or smaller where that has no room
    glm::vec2 baseline{0.0f};  // where the baseline starts, in the frame turned by `angle`
    // The room the label keeps, turned: its letters and half their outline on every side, so
    // no halo covers another label's letters. No two labels' boxes overlap, and two on one
    // line keep MapArt::NAME_GAP_EM apart.
    std::array<glm::vec2, 4> box{};
};

class MapArt {
public:
    MapArt() = delete;

    static constexpr glm::vec4 PAPER{0.97f, 0.94f, 0.85f, 1.0f};
    static constexpr glm::vec4 INK{0.16f, 0.14f, 0.18f, 1.0f};
    static constexpr glm::vec4 GARDEN{0.72f, 0.82f, 0.55f, 1.0f};
    static constexpr glm::vec4 WATER{0.45f, 0.66f, 0.86f, 1.0f};
    static constexpr glm::vec4 ROUTE{0.86f, 0.22f, 0.14f, 1.0f};
    static constexpr glm::vec4 PLAN{0.86f, 0.22f, 0.14f, 0.55f};
    static constexpr glm::vec4 OPTION{0.98f, 0.72f, 0.12f, 1.0f};
    static constexpr glm::vec4 FAINT_FILL{0.92f, 0.86f, 0.72f, 1.0f};  // a faint street's fill, halfway to it
    static constexpr double GARDEN_INSET_M = 11.0;
    static constexpr double RIVER_RUN_M = 40.0;
    static constexpr double RIVER_LEFT_M = 20.0;
    static constexpr double RIVER_WIDE_M = 26.0;
    static constexpr double NAME_REACH_M = 30.0;  // how far past the outermost nodes a slid name may reach
    static constexpr float NAME_GAP_EM = 1.0f;    // between the ends of two names on one line, in font sizes
    static constexpr int NAME_MIN_PX = 28;        // a name with no room at `px` may shrink to this, no further

    struct Person {
        const char* id;
        const char* letter;
        glm::vec4 color;
    };
    // The people's marks by encounter id; an id not listed gets UNKNOWN_PERSON.
    static constexpr Person PEOPLE[] = {
        {"grandpa", "Д", {0.45f, 0.55f, 0.35f, 1.0f}},         {"uncle_tolya_bet", "Т", {0.3f, 0.42f, 0.7f, 1.0f}},
        {"kiosk", "З", {0.85f, 0.45f, 0.2f, 1.0f}},            {"swap", "В", {0.55f, 0.35f, 0.65f, 1.0f}},
        {"garden", "Н", {0.75f, 0.3f, 0.35f, 1.0f}},           {"watchman", "К", {0.4f, 0.4f, 0.42f, 1.0f}},
        {"geese", "Г", {0.95f, 0.95f, 0.9f, 1.0f}},
    };
    static constexpr Person UNKNOWN_PERSON{"", "?", {0.6f, 0.6f, 0.6f, 1.0f}};
    static const Person& person(std::string_view who);
    // The place icons draw_icon knows; any other name gets a small ink dot.
    static constexpr const char* ICONS[] = {"home",   "bench",  "dk",    "kiosk", "pipe", "garage",
                                            "crane",  "garden", "goose", "river", "rail", "chimney"};

    // Pixels per metre of a transform: the length of its x axis, whatever the turn.
    static float scale_of(const Transform2D& xf);
    // The street width in pixels at that scale: max(4, 9 s).
    static float street_width(float s);

    // The whole map in its layer order (gardens, river, casings, fills, joints, options, done,
    // plan, choices, names, places, people).
    static void draw_town(MapPen& pen, const VillageMap& map, const Transform2D& xf, const TownDrawOptions& opt = {});
    static void draw_town(Canvas& canvas, const VillageMap& map, const Transform2D& xf,
                          const TownDrawOptions& opt = {});
    // The street names draw_town writes (none without `names` or a font): each name and
    // direction once, in street order. A label sits at the middle of the first piece of its
    // name and direction, above the street, unless that clashes with a label already placed
    // (overlap, or ends on one line closer than NAME_GAP_EM) or lies over a place icon, a
    // person, a choice mark or a caller's mark. Then it slides along the piece (its centre
    // kept on it), takes the street's other side, stands further out clear of a pin or mark,
    // takes a later piece of that name and direction, and last a smaller size down to
    // NAME_MIN_PX. Where that leaves names out, a seeded search moves names between
    // their places so that as many as can are written, never losing one that the first pass
    // placed; a name with no free place is left out. Same map and options, same labels.
    static std::vector<StreetLabel> street_labels(const VillageMap& map, const Transform2D& xf,
                                                  const TownDrawOptions& opt);
    // The walker's dart centred on `at`; angle 0 points up the canvas, positive turns clockwise.
    static void draw_walker(MapPen& pen, glm::vec2 at, float angle, float r);
    // One person's mark: an ink rim, the person's disc and, with a font, the letter.
    static void draw_person(MapPen& pen, std::string_view who, glm::vec2 at, float r, Font* font);
    // One place icon of radius r, every colour of it at `alpha`.
    static void draw_icon(MapPen& pen, std::string_view icon, glm::vec2 at, float r, float alpha = 1.0f);
    // A short text centred on `at` as the marks centre theirs: its left edge half its width to
    // the left, its baseline 0.32 of its height below.
    static void draw_centred(MapPen& pen, Font* font, glm::vec2 at, std::string_view s, float size, glm::vec4 color);
};
