// map_pen_recorder.h: a MapPen that keeps what it is given, and small maps for the map
// painter's, the minimap's and the map page's tests.
#pragma once
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/ui/map_art.h"

struct PenOp {
    std::string kind;  // line, dashed, polyline, disc, polygon, text
    std::vector<glm::vec2> points;
    glm::vec4 color{0.0f};
    float width = 0.0f;
    float dash = 0.0f;
    float radius = 0.0f;
    std::string text;
    float size = 0.0f;
    float angle = 0.0f;
    glm::vec2 baseline{0.0f};
    float outline = 0.0f;
};

struct PenRecorder : MapPen {
    std::vector<PenOp> ops;
    void line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width) override {
        ops.push_back({.kind = "line", .points = {a, b}, .color = color, .width = width});
    }
    void dashed(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash) override {
        ops.push_back({.kind = "dashed", .points = {a, b}, .color = color, .width = width, .dash = dash});
    }
    void polyline(std::span<const glm::vec2> points, glm::vec4 color, float width) override {
        ops.push_back({.kind = "polyline", .points = {points.begin(), points.end()}, .color = color, .width = width});
    }
    void disc(glm::vec2 centre, float radius, glm::vec4 color) override {
        ops.push_back({.kind = "disc", .points = {centre}, .color = color, .radius = radius});
    }
    void polygon(std::span<const glm::vec2> points, glm::vec4 color) override {
        ops.push_back({.kind = "polygon", .points = {points.begin(), points.end()}, .color = color});
    }
    void text(Font*, glm::vec2 origin, float angle, glm::vec2 baseline, std::string_view s, float size,
              glm::vec4 color, float outline, glm::vec4) override {
        ops.push_back({.kind = "text", .points = {origin}, .color = color, .text = std::string(s), .size = size,
                       .angle = angle, .baseline = baseline, .outline = outline});
    }

    std::vector<PenOp> of(const std::string& kind) const {
        std::vector<PenOp> out;
        for (const PenOp& op : ops)
            if (op.kind == kind) out.push_back(op);
        return out;
    }
    // Ops of a kind whose colour matches `c` (rgb and alpha) within 0.01.
    std::vector<PenOp> of(const std::string& kind, glm::vec4 c) const {
        std::vector<PenOp> out;
        for (const PenOp& op : of(kind))
            if (glm::length(op.color - c) < 0.01f) out.push_back(op);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const PenOp& op : of("text")) out.push_back(op.text);
        return out;
    }
};

// A cross of streets 100 m long meeting at "mid" (home from the south, "ул. Ленина" west in
// two pieces and east, "ул. Мира" north), three places (one with an icon nobody knows).
inline OrderedDict cross_village_json() {
    return {{"name", "Крест"},
            {"nodes",
             {{"w2", {{"x", -200}, {"y", 0}}},
              {"w", {{"x", -100}, {"y", 0}}},
              {"mid", {{"x", 0}, {"y", 0}}},
              {"e", {{"x", 100}, {"y", 0}}},
              {"n", {{"x", 0}, {"y", -100}}},
              {"s", {{"x", 0}, {"y", 100}}}}},
            {"streets",
             {{{"id", "home"}, {"from", "s"}, {"to", "mid"}, {"name", "ул. Садовая"}},
              {{"id", "west"}, {"from", "mid"}, {"to", "w"}, {"name", "ул. Ленина"}},
              {{"id", "east"}, {"from", "mid"}, {"to", "e"}, {"name", "ул. Ленина"}},
              {{"id", "north"}, {"from", "mid"}, {"to", "n"}, {"name", "ул. Мира"}},
              {{"id", "far_west"}, {"from", "w"}, {"to", "w2"}, {"name", "ул. Ленина"}}}},
            {"home", {{"street", "home"}, {"at", 40}}},
            {"places",
             {{{"id", "home"}, {"street", "home"}, {"at", 40}, {"icon", "home"}, {"name", "Дом"}},
              {{"id", "kiosk"}, {"street", "east"}, {"at", 50}, {"icon", "kiosk"}, {"name", "Киоск"}},
              {{"id", "j_mid"}, {"street", "north"}, {"at", 0}, {"icon", "nothing_known"}, {"name", "Перекрёсток"}}}}};
}
