// director_day_preview.h: a scene for watching the day director alone: a story day walked
// with no input under a morning sun, burns off so that the standing nettles cannot end it,
// until the walk home. Not part of the game: `buryanoboy --headless --frames 15000 --dump
// out.json -- --director-day 1` (any user argument "--director-day N") shows it in place of
// the main scene; the dump's "director" section tells the mode and the distance.
// Without the day world's prefab it lays a street, a sun and fog into the director's bare
// world and keeps the street centred on the walker. When the HUD's scene is registered the
// day shows under its HUD (on a layer "Interface"), handed to the director as the main
// screen does; so is the encounter dialogue, when its scene is registered: a meeting is
// answered with its last answer when no scripted tap has come within ANSWER_AFTER seconds.
// A user argument "--fork-label ID=TEXT" gives the day table's path ID the sign TEXT ("\n"
// written as backslash-n breaks a line), to look at the tall signposts of a fork.
#pragma once
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/node.h"

class DayDirector;
class EncounterPanel;
class Hud;
class Street;

class DirectorDayPreview : public Node {
public:
    explicit DirectorDayPreview(int day);
    const char* get_class_name() const override { return "DirectorDayPreview"; }
    DayDirector* get_director() const { return director_; }
    Hud* get_hud() const { return hud_; }

protected:
    void on_ready() override;
    void on_process(double delta) override;

private:
    void add_bare_world_();
    void relabel_paths_(const std::vector<std::string>& args);
    void hurry_(const std::vector<std::string>& args);

    static constexpr double ANSWER_AFTER = 3.0;

    int day_ = 1;
    Handle<EncounterPanel> panel_;
    double choosing_ = 0.0;  // how long the answers have been showing
    DayDirector* director_ = nullptr;
    Hud* hud_ = nullptr;
    Street* street_ = nullptr;
    int frame_ = 0;
    bool at_fork_ = false;
    bool turning_ = false;
};
