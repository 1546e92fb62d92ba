// data_checks.h: consistency checks across the shipped data files (the village map, the day
// table, and the encounter, stick and voice tables when present). Each check returns one
// line per problem, naming the file and the id; an empty list means the data agree.
#pragma once
#include <string>
#include <vector>

#include "engine/core/dict.h"
#include "game/run/village_map.h"

struct DataSet {
    VillageMap village;
    OrderedDict days;        // data/days_1985.json, or null when absent
    OrderedDict encounters;  // data/encounters_1985.json, or null when absent
};

// The map alone: streets on the grid, their lengths, connectivity, the home street, the
// tutorial side street, the boss street and its place, ids fit for chunk keys, every street
// theme and landmark in use.
std::vector<std::string> check_village(const VillageMap& village);
// The map against the day table: every way has a path, every encounter of the table can be met
// on a street, wished themes exist, the tutorial walk covers day 1.
std::vector<std::string> check_days_against_village(const OrderedDict& days, const VillageMap& village);
// Encounter ids of the day table against the encounter file (skipped when it is absent).
std::vector<std::string> check_encounters(const OrderedDict& days, const OrderedDict& encounters);

std::vector<std::string> check_all(const DataSet& data);
