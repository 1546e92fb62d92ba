// encounter_panel_page.h: EncounterPanelPage, the encounter dialogue (EncounterPanel) as the
// day's EncounterPage: each call goes to the panel, the records are read from its data, and
// its `chosen` is passed on. A child "EncounterPanelPage" of the day director, made when the
// main screen binds its panel.
// Contract: the panel may be missing or freed at any time; then the page has no encounters
// and stays closed. A dialogue that ends without an answer and without abort() through this
// page (the panel hidden from outside, or freed) is passed on as "leave", so a day never waits
// on a dialogue that is gone. Main thread only.
#pragma once
#include <string>

#include "engine/core/handle.h"
#include "game/run/encounter_page.h"

class EncounterPanel;

class EncounterPanelPage : public EncounterPage {
public:
    EncounterPanelPage() : EncounterPage("EncounterPanelPage") {}
    const char* get_class_name() const override { return "EncounterPanelPage"; }

    void bind(EncounterPanel* panel);
    EncounterPanel* panel() const { return panel_.get(); }

    bool has_encounter(const std::string& id) const override;
    std::string npc_kind(const std::string& id) const override;
    double side_of(const std::string& id) const override;
    int cost_of(const std::string& id, const std::string& outcome) const override;
    void present(const std::string& id, bool wait_for_arrival) override;
    void arrive() override;
    bool hail(const std::string& id) override;
    bool bye(const std::string& id) override;
    bool shout(const std::string& id, const std::string& key) override;
    bool is_open() const override;
    void abort() override;
    void set_driven(bool on) override;
    void advance(double delta) override;
    void set_npc(Npc* npc) override;
    Npc* get_npc() const override;

private:
    void on_chosen_(EncounterPanel* from, const std::string& id, const std::string& outcome);

    Handle<EncounterPanel> panel_;
    std::string open_id_;  // the dialogue presented through us, until its answer or abort
};
