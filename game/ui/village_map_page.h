// village_map_page.h: VillageMapPage, the full-screen village map, north up, with a legend and
// the list of known places, in three kinds: the preview of today's route when a story day
// starts (it closes by itself after PREVIEW_SEC), the day map opened from the HUD minimap
// (the day waits meanwhile) and the profile map opened from the shed (streets walked and
// places seen over all days, no route).
// Contract: made in code by the main screen, named "VillageMapPage", with `run` set, above the
// shed and below the pause page; hidden at first; keeps working while the game is paused. The
// main screen opens it (open_preview, open_day, open_profile), calls tick() instead of the
// day's step while it is visible with a director, calls close() on pause and back, and hears
// `closed`, which follows every close() of a visible page (button, preview time, from outside)
// and nothing else; hiding the page directly emits nothing. It draws on the shared village map
// (VillageMap::shared, or `village` when set) and repaints only on opening and resizing. The
// preview's seconds are the frame time the main screen passes. Main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/signal.h"
#include "engine/render/canvas_transform.h"
#include "engine/ui/control.h"
#include "game/ui/map_art.h"

class DayDirector;
class DayMapSource;
class Font;
class Label;
class MapCanvas;
class PanelContainer;
class RunState;
class TapButton;

class VillageMapPage : public Control {
public:
    enum class Kind { Day, Preview, Profile };
    static constexpr double PREVIEW_SEC = 4.0;
    static constexpr double MARGIN_M = 34.0;    // map metres around the village's nodes
    static constexpr double TOP_EXTRA_M = 18.0;  // and this much more at the top
    static constexpr float MAP_MIN_H = 860.0f;
    static constexpr float SPLIT_GAP = 36.0f;
    static constexpr float SPLIT_RATIO = 1.45f;  // the map side's share against the legend's, at most

    VillageMapPage();
    const char* get_class_name() const override { return "VillageMapPage"; }

    RunState* run = nullptr;
    // The map drawn; the shared village map when null.
    const VillageMap* village = nullptr;

    // Today's route before the day's first step: closes after PREVIEW_SEC or on "Идём".
    void open_preview(DayDirector* director);
    void open_preview(std::shared_ptr<DayMapSource> source);
    // The map of the day being walked, the day waiting meanwhile.
    void open_day(DayDirector* director);
    void open_day(std::shared_ptr<DayMapSource> source);
    // The streets walked and places seen over all days; no route.
    void open_profile(RunState* with_run);
    // Counts the preview down; nothing in the other kinds or while hidden.
    void tick(double delta);
    // When visible: hides the page and emits `closed`.
    void close();
    Signal<> closed;

    // ---- Queries ------------------------------------------------------------------------
    Kind kind() const { return kind_; }
    DayDirector* get_director() const;
    const std::shared_ptr<DayMapSource>& get_source() const { return source_; }
    bool is_preview() const { return is_visible() && kind_ == Kind::Preview; }
    double preview_left() const { return preview_left_; }
    TapButton* get_button() const { return button_; }
    PanelContainer* get_card() const { return card_; }
    MapCanvas* get_map() const { return map_; }
    std::string head_text() const;
    std::string legend_text() const;
    std::string places_text() const;
    const VillageMap& drawn_map() const;

    // "Знакомые места (%d из %d): %s." over the map's places in file order (all seen without
    // a run state), or "Знакомых мест пока нет: всё впереди.".
    static std::string places_line(const VillageMap& map, const RunState* run);
    // Map metres to canvas pixels: the nodes' bounds grown by MARGIN_M (and TOP_EXTRA_M at the
    // top), fitted and centred, north up.
    static Transform2D page_xform(const VillageMap& map, glm::vec2 canvas);
    // The options the map is painted with at `k` pixels per metre, as the page stands now.
    TownDrawOptions map_options(float k) const;
    // The same on the canvas `xf` paints it with, the walker and the word "Дом" among the
    // marks the street names keep clear of.
    TownDrawOptions map_options(const Transform2D& xf) const;
    // Where the page draws its own marks over the map, in canvas pixels: the walker's disc
    // (with a route) and the word "Дом" (with a font).
    std::vector<std::array<glm::vec2, 4>> mark_boxes(const Transform2D& xf) const;

protected:
    void on_enter_tree() override;

private:
    void build_();
    void open_(Kind kind, std::shared_ptr<DayMapSource> source, RunState* with_run);
    void paint_(Canvas& canvas, glm::vec2 size) const;
    glm::vec2 home_word_at_(const Font& font, const Transform2D& xf) const;  // the word's baseline start
    void fit_card_();  // side by side, the card narrows to the width of what it shows

    bool built_ = false;
    Kind kind_ = Kind::Profile;
    std::shared_ptr<DayMapSource> source_;
    double preview_left_ = 0.0;
    Label* head_ = nullptr;
    Label* legend_ = nullptr;
    Label* places_ = nullptr;
    PanelContainer* card_ = nullptr;
    MapCanvas* map_ = nullptr;
    TapButton* button_ = nullptr;
    Control* map_side_ = nullptr;
    std::array<double, 7> fit_key_{};  // what the card's width was last fitted to
    const DayMapSource* fit_source_ = nullptr;
};
