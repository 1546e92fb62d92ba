/*
 * Adapts the bound EncounterPanel to the page interface through a handle, so calls made while no
 * panel is alive give neutral answers or do nothing. open_id_ ties the methods together: present
 * sets it, an answer or abort clears it, and advance turns an id still set over a closed panel
 * into a "leave" answer.
 */
#include "game/run/encounter_panel_page.h"

#include "game/ui/encounter_panel.h"
#include "game/world/npc.h"

// Binding the current panel again returns early, so its signal is not connected a second time.
// Clearing open_id_ means a dialogue left on the old panel yields no "leave".
void EncounterPanelPage::bind(EncounterPanel* panel) {
    if (panel_.get() == panel) return;
    open_id_.clear();
    panel_ = Handle<EncounterPanel>(panel);
    // An earlier panel's answers are dropped in on_chosen_, so no disconnect is needed.
    if (panel)
        panel->chosen.connect(this, [this, panel](std::string id, std::string outcome) { on_chosen_(panel, id, outcome); });
}

void EncounterPanelPage::on_chosen_(EncounterPanel* from, const std::string& id, const std::string& outcome) {
    // The sender is only compared, never dereferenced, so an answer from a panel since replaced is
    // dropped.
    if (from != panel_.get()) return;
    // Cleared before emitting, so a listener may present the next dialogue at once without losing
    // its id.
    open_id_.clear();
    chosen.emit(id, outcome);
}

bool EncounterPanelPage::has_encounter(const std::string& id) const {
    const EncounterPanel* p = panel_.get();
    return p && p->has_encounter(id);
}

std::string EncounterPanelPage::npc_kind(const std::string& id) const {
    const EncounterPanel* p = panel_.get();
    return p ? p->npc_kind(id) : std::string();
}

double EncounterPanelPage::side_of(const std::string& id) const {
    const EncounterPanel* p = panel_.get();
    if (!p || !p->has_encounter(id)) return 1.0;
    return p->get_encounter(id).side;
}

int EncounterPanelPage::cost_of(const std::string& id, const std::string& outcome) const {
    const EncounterPanel* p = panel_.get();
    if (!p || !p->has_encounter(id)) return 0;
    for (const EncounterChoice& c : p->get_encounter(id).choices)
        if (c.outcome == outcome) return c.cost;
    return 0;
}

void EncounterPanelPage::present(const std::string& id, bool wait_for_arrival) {
    EncounterPanel* p = panel_.get();
    if (!p) return;
    // Remembered before the panel is called, so an answer given inside present still clears it.
    open_id_ = id;
    p->present(id, wait_for_arrival);
}

void EncounterPanelPage::arrive() {
    if (EncounterPanel* p = panel_.get()) p->arrive();
}

bool EncounterPanelPage::hail(const std::string& id) {
    EncounterPanel* p = panel_.get();
    return p && p->hail(id);
}

bool EncounterPanelPage::bye(const std::string& id) {
    EncounterPanel* p = panel_.get();
    return p && p->bye(id);
}

bool EncounterPanelPage::shout(const std::string& id, const std::string& key) {
    EncounterPanel* p = panel_.get();
    return p && p->shout(id, key);
}

bool EncounterPanelPage::is_open() const {
    const EncounterPanel* p = panel_.get();
    return p && p->is_open();
}

void EncounterPanelPage::abort() {
    open_id_.clear();
    if (EncounterPanel* p = panel_.get()) p->abort();
}

void EncounterPanelPage::set_driven(bool on) {
    if (EncounterPanel* p = panel_.get()) p->driven = on;
}

void EncounterPanelPage::advance(double delta) {
    EncounterPanel* p = panel_.get();
    if (p) p->advance(delta);
    // Checked after the panel's step, since that step may bring the real answer and clear the id.
    // If the panel is hidden in mid-dialogue, the next advance emits "leave" once.
    if (!open_id_.empty() && (!p || !p->is_open())) {
        const std::string id = open_id_;
        open_id_.clear();
        chosen.emit(id, "leave");
    }
}

void EncounterPanelPage::set_npc(Npc* npc) {
    if (EncounterPanel* p = panel_.get()) p->npc = Handle<Npc>(npc);
}

Npc* EncounterPanelPage::get_npc() const {
    const EncounterPanel* p = panel_.get();
    return p ? p->npc.get() : nullptr;
}
