// A stand-in encounter page for day tests: records per id (neighbour kind, side, costs),
// and it records what the day asks of it; a test answers with choose().
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/run/encounter_page.h"
#include "game/world/npc.h"

// Answers the day's questions from a fixed table and logs its requests as text instead of showing
// anything. Lookups read `records` and give plain defaults for an unknown id; present(), arrive(),
// hail(), bye(), shout() and abort() each append one line to `calls`, which tests search with
// count(). present() opens the page by storing the id, and choose() or abort() closes it by
// clearing that id. choose() then emits the inherited `chosen` signal, which carries the answer
// back to the day.
class FakeEncounterPage : public EncounterPage {
public:
    struct Record {
        std::string npc;
        double side = 1.0;
        std::map<std::string, int> costs;  // outcome -> cost
    };
    std::map<std::string, Record> records;
    std::vector<std::string> calls;  // "present kiosk wait", "arrive", "hail kiosk", "bye kiosk", "abort"
    // Empty means closed: is_open() looks at nothing else.
    std::string open_id;
    bool driven = false;
    double advanced = 0.0;
    Handle<Npc> npc;

    FakeEncounterPage() {
        records["grandpa"] = {"grandpa", 1.0, {{"bonus_clean", 0}, {"leave", 0}}};
        records["uncle_tolya_bet"] = {"tolya", -1.0, {{"start_bet", 0}, {"decline", 0}}};
        records["kiosk"] = {"kiosk", 1.0, {{"buy_soda", 3}, {"buy_kvass", 6}, {"buy_water", 1}, {"leave", 0}}};
        records["swap"] = {"vitka", 1.0, {{"swap_stick", 0}, {"buy_stick", 12}, {"leave", 0}}};
        records["garden"] = {"owner", 1.0, {{"raid_garden", 0}, {"leave", 0}}};
        records["watchman"] = {"watchman", -1.0, {{"go_quiet", 0}, {"leave", 0}}};
        records["geese"] = {"geese", 1.0, {}};
    }
    bool has_encounter(const std::string& id) const override { return records.count(id) > 0; }
    std::string npc_kind(const std::string& id) const override {
        auto it = records.find(id);
        return it == records.end() ? std::string() : it->second.npc;
    }
    double side_of(const std::string& id) const override {
        auto it = records.find(id);
        return it == records.end() ? 1.0 : it->second.side;
    }
    int cost_of(const std::string& id, const std::string& outcome) const override {
        auto it = records.find(id);
        // An unknown id or outcome costs 0, so a misspelt name reads as free. cost_of("kiosk",
        // "buy_kvass") gives 6.
        if (it == records.end()) return 0;
        auto c = it->second.costs.find(outcome);
        return c == it->second.costs.end() ? 0 : c->second;
    }
    void present(const std::string& id, bool wait) override {
        open_id = id;
        calls.push_back("present " + id + (wait ? " wait" : ""));
    }
    void arrive() override { calls.push_back("arrive"); }
    bool hail(const std::string& id) override {
        calls.push_back("hail " + id);
        return true;
    }
    bool bye(const std::string& id) override {
        calls.push_back("bye " + id);
        return true;
    }
    bool is_open() const override { return !open_id.empty(); }
    void abort() override {
        calls.push_back("abort");
        open_id.clear();
    }
    void set_driven(bool on) override { driven = on; }
    void advance(double delta) override { advanced += delta; }
    void set_npc(Npc* n) override { npc = Handle<Npc>(n); }
    Npc* get_npc() const override { return npc.get(); }
    bool shout(const std::string& id, const std::string& key) override {
        calls.push_back("shout " + id + " " + key);
        return true;
    }

    // The player's answer: the page closes, then says so.
    void choose(const std::string& outcome) {
        // Copied and cleared before the emit: a listener must find the page closed, and may open
        // the next encounter at once, whose id a later clear would wipe.
        const std::string id = open_id;
        open_id.clear();
        chosen.emit(id, outcome);
    }
    int count(const std::string& call) const {
        int n = 0;
        // Whole lines are compared, so "present kiosk" does not count "present kiosk wait".
        for (const std::string& c : calls) n += c == call;
        return n;
    }
};
