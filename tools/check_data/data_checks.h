// data_checks.h: consistency checks across the shipped data files (the village map, the day
// table, the encounters, the sound manifest and the voice lines, when present) and the
// generated audio they name. Each check returns one line per problem, naming the file and the
// id; an empty list means the data agree.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/dict.h"
#include "game/run/village_map.h"

// Whether a resource path ("audio/sfx/coin_1.ogg") exists in the merged resource tree.
using ResourceTest = std::function<bool(const std::string& path)>;
// The length in seconds of a sound file of the merged tree; a negative value when it is
// missing or does not decode.
using SoundLength = std::function<double(const std::string& path)>;
// Whether a font of the merged tree has a glyph for a code point.
struct FontGlyphs {
    std::string path;  // "fonts/game.ttf"
    std::function<bool(char32_t cp)> has;
};
// A data file's parsed text, by its resource path.
struct TextFile {
    std::string path;
    OrderedDict json;
};

struct DataSet {
    VillageMap village;
    OrderedDict days;        // data/days_1985.json, or null when absent
    OrderedDict encounters;  // data/encounters_1985.json, or null when absent
    OrderedDict sfx;         // data/sfx.json, or null when absent
    OrderedDict lines;       // data/lines_1985.json, or null when absent
    OrderedDict stars;       // tools/film/stars.json, or null when absent
    OrderedDict evenings;    // data/evenings_1985.json, or null when absent
    OrderedDict radio;       // data/radio_1985.json, or null when absent
    ResourceTest exists;     // empty: the audio files are not looked for
    SoundLength length_of;   // empty: the radio clips' lengths are not measured
    std::vector<TextFile> texts;   // the files whose strings the game shows
    std::vector<FontGlyphs> fonts; // empty: the glyphs are not looked for
    std::vector<std::string> files; // every file of the tree by resource path (empty: not looked at)
};

// The map alone: streets on the grid, their lengths, connectivity, the home street, the
// tutorial side street, the boss street and its place, ids fit for chunk keys, every street
// theme and landmark in use, river water over no other street and few enough pieces of it near
// each street for the grass to keep out of.
std::vector<std::string> check_village(const VillageMap& village);
// The map against the day table: every way has a path, every encounter of the table can be met
// on a street, wished themes exist, the tutorial walk covers day 1.
std::vector<std::string> check_days_against_village(const OrderedDict& days, const VillageMap& village);
// The encounter file (skipped when absent): an array of records with ids, Npc kinds,
// known outcomes, costs of at least 0 with one free answer per talking record and the drinks
// at the run state's price, talk, greets, hails and byes (wins and fails for the street
// events), `use` references that resolve, and line ids (answers "<id>_c_<choice>" included)
// unique across it and the voice lines, with their recordings when `exists` is given; and
// every encounter the day table names is a record.
std::vector<std::string> check_encounters(const OrderedDict& days, const OrderedDict& encounters,
                                          const OrderedDict& lines = OrderedDict(), const ResourceTest& exists = {});

// The sound names the game plays (every one must be in the manifest) and the voice events it
// asks for (every one must have a pool), for the map's street themes (corner lines).
const std::vector<std::string>& game_sounds();
std::vector<std::string> voice_events_asked(const VillageMap& village);

// The sound manifest: every sound the game plays is listed, on a known bus, the scene loops
// loop, and every variant audio/sfx/<sound>_<k>.ogg of every listed sound exists.
std::vector<std::string> check_sounds(const OrderedDict& sfx, const ResourceTest& exists);
// The voice lines: every asked event has a pool, every line has an id and a text, ids are
// unique file names, speakers are identifiers, a line holding a swear word of the film list has a softened `bleep`, and
// its recordings exist (plain; `_b` with a bleep; the starred one under audio/vo_beep when its
// text holds a listed word). Also the film list's own shape.
std::vector<std::string> check_lines(const OrderedDict& lines, const OrderedDict& stars, const VillageMap& village,
                                     const ResourceTest& exists);

// The radio programme: `sec` and `stations` are objects, every listed clip has a positive
// length, the transistor's tunes tune_1 and tune_2 are there, and every clip's file
// audio/radio/<clip>.ogg exists and lasts its `sec` within RADIO_SEC_TOLERANCE.
constexpr double RADIO_SEC_TOLERANCE = 0.05;
std::vector<std::string> check_radio(const OrderedDict& radio, const SoundLength& length_of);

// The evenings: `table`, `kitchen` and `bed` each hold five entries with an id and a text,
// ids are unique file names apart from the voice lines' ids, a spoken remark names its voice,
// and (when looked for) every entry's recording, every spoken remark's <id>_bg recording and
// every picture art/evening/<kind>.jpg and <kind>_1..5.jpg exist.
std::vector<std::string> check_evenings(const OrderedDict& evenings, const OrderedDict& lines,
                                        const ResourceTest& exists);

// Every character of every string value in the text files (keys are ids; control characters
// aside) has a glyph in each font: one problem per font and character, naming the first file
// and text that needs it. A font that is not there is one problem.
std::vector<std::string> check_glyphs(const std::vector<TextFile>& texts, const std::vector<FontGlyphs>& fonts);

// What the game's tree ships (resource paths): nothing of the tests' own, so no file in a
// folder named "test", no "selftest_*" file and nothing under tools/ but the film list's
// folder tools/film/ (the game reads its swear words there). One problem per such file.
std::vector<std::string> check_shipped_files(const std::vector<std::string>& files);

std::vector<std::string> check_all(const DataSet& data);
