// check_data: checks that the shipped data files agree with each other (the village map, the
// day table, the encounters, the sound manifest and the voice lines) and that every sound and
// voice line they name has its generated audio, that each radio clip lasts its `sec`, and that
// the fonts have a glyph for every character of the data's texts, and that the tree holds none
// of the tests' own files. Prints one line per problem and exits 1 when there is any.
// Usage: check_data [--res DIR]   (DIR: the merged resource tree; default <exe dir>/res)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/ui/font.h"
#include "tools/check_data/data_checks.h"

namespace {

OrderedDict read_json(const char* path) {
    Resources& res = Resources::get();
    const std::optional<std::string> text = res.exists(path) ? res.read_text(path) : std::nullopt;
    if (!text) return OrderedDict();
    return dict::try_parse_ordered(*text).value_or(OrderedDict());
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--res") == 0) Resources::set_default_root(argv[i + 1]);
    DataSet data;
    data.village = VillageMap::load_map(VillageMap::DATA_PATH);
    data.days = read_json("data/days_1985.json");
    data.encounters = read_json("data/encounters_1985.json");
    data.sfx = read_json("data/sfx.json");
    data.lines = read_json("data/lines_1985.json");
    data.stars = read_json("tools/film/stars.json");
    data.evenings = read_json("data/evenings_1985.json");
    data.radio = read_json("data/radio_1985.json");
    data.exists = [](const std::string& path) { return Resources::get().exists(path); };
    data.length_of = [](const std::string& path) -> double {
        if (!Resources::get().exists(path)) return -1.0;
        std::optional<std::vector<uint8_t>> bytes = Resources::get().read_bytes(path);
        if (!bytes || bytes->empty()) return -1.0;
        std::shared_ptr<AudioStream> stream = AudioStream::from_ogg_memory(std::move(*bytes), path);
        return stream && !stream->is_empty() ? stream->get_length() : -1.0;
    };
    for (const char* path : {"data/village_1985.json", "data/days_1985.json", "data/encounters_1985.json",
                             "data/lines_1985.json", "data/evenings_1985.json", "data/radio_1985.json",
                             "tools/film/stars.json"})
        data.texts.push_back({path, read_json(path)});
    std::vector<std::shared_ptr<Font>> fonts;  // kept for the check's glyph tests
    for (const char* path : {"fonts/game.ttf", "fonts/game_bold.ttf"}) {
        const std::string file = Resources::get().file_path(path);
        std::shared_ptr<Font> font = file.empty() ? nullptr : Font::load(file);
        fonts.push_back(font);
        FontGlyphs glyphs{path, nullptr};
        if (font) glyphs.has = [font](char32_t cp) { return font->has_glyph(cp); };
        data.fonts.push_back(std::move(glyphs));
    }
    std::error_code ec;
    const std::filesystem::path root = Resources::get().get_root();
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) data.files.push_back(it->path().lexically_relative(root).generic_string());
    const std::vector<std::string> problems = check_all(data);
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    if (problems.empty()) std::printf("check_data: the data agree\n");
    return problems.empty() ? 0 : 1;
}
