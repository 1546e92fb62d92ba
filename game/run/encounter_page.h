// encounter_page.h: EncounterPage, what the day needs of the encounter dialogue: its records
// (neighbour kind, side, answer costs), presenting with the wait for the hero's arrival, the
// call-outs, the neighbour that mouths its lines, and its answer. The director and its stage
// talk only to this, so a day can be played against a stand-in page in tests.
// Contract: main thread only; a page is an object of the tree, held by handle (a freed page
// reads as none).
#pragma once
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"

class Npc;

class EncounterPage : public Node {
public:
    explicit EncounterPage(std::string name = "EncounterPage") : Node(std::move(name)) {}
    const char* get_class_name() const override { return "EncounterPage"; }

    virtual bool has_encounter(const std::string& id) const = 0;
    // The record's neighbour kind; empty when the id is not loaded.
    virtual std::string npc_kind(const std::string& id) const = 0;
    // The record's side: below 0 the neighbour stands left; 1 when not given.
    virtual double side_of(const std::string& id) const = 0;
    // The cost of the record's first answer with that outcome; 0 when none has it.
    virtual int cost_of(const std::string& id, const std::string& outcome) const = 0;
    virtual void present(const std::string& id, bool wait_for_arrival) = 0;
    virtual void arrive() = 0;
    virtual bool hail(const std::string& id) = 0;
    virtual bool bye(const std::string& id) = 0;
    virtual bool is_open() const = 0;
    // Ends any dialogue at once (no answer), releasing the voice hold, and hides the page.
    virtual void abort() = 0;
    // A driven page steps only through advance().
    virtual void set_driven(bool on) = 0;
    virtual void advance(double delta) = 0;
    // The neighbour that mouths the page's lines, or none.
    virtual void set_npc(Npc* npc) = 0;
    virtual Npc* get_npc() const = 0;
    // A street event's parting line of the record's list under `key` ("wins", "fails"), called
    // out by the page's neighbour; false when none was (a page without shouts says none).
    virtual bool shout(const std::string& id, const std::string& key) {
        (void)id;
        (void)key;
        return false;
    }

    Signal<std::string, std::string> chosen;  // id, outcome
};
