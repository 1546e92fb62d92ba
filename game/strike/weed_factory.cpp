/*
 * Turns a kind's name or a set of sizes into a finished stalk. The three makers share one path:
 * new_stalk() counts the stalk and seeds its look, the maker fills in the tuning, and build() then
 * turns that tuning into segments and a look. Tuning must therefore be complete before build(),
 * which acts only once. The running count is the only state held here, and it feeds the look
 * seeds.
 */
#include "game/strike/weed_factory.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/stable_hash.h"
#include "game/meta/hitch.h"

namespace {

int64_t made = 0;  // only grows while the program runs

// The count goes up before the seed is taken, so the first stalk is number 1 and hashes 1 * 7919 +
// 13 = 7932.
std::unique_ptr<WeedStalk> new_stalk() {
    auto stalk = std::make_unique<WeedStalk>();
    ++made;
    stalk->look_seed = WeedFactory::look_seed_for(made);
    return stalk;
}

// "grass_tuft" -> "Grass Tuft"
std::string display_name(std::string_view kind) {
    std::string out;
    bool start = true;
    for (char c : kind) {
        if (c == '_') {
            out += ' ';
            start = true;
            continue;
        }
        // The conditional is worked out before the append, and only a lowercase letter at the
        // start of a word changes; digits and capitals pass through as they are.
        out += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        start = false;
    }
    return out;
}

void set_nettle(WeedStalk& s) {
    s.kind = "nettle";
    s.toughness = 1.2;
    s.ideal_angle = 0.7;
    s.points = 10;
    s.height = 1.4;
    s.segment_count = 5;
    s.hit_radius = 0.14;
    s.burns = true;
    s.stem_color = WeedFactory::EMERALD;
    s.leaf_color = WeedFactory::EMERALD_DARK;
}

}  // namespace

bool WeedFactory::has(std::string_view kind) {
    return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

int64_t WeedFactory::made_count() { return made; }

int64_t WeedFactory::look_seed_for(int64_t n) {
    // The mask drops the top bit so the result fits a positive 31-bit number, and the low bit is
    // forced on so it can't be 0: a hash of 0x80000000 gives 1.
    const uint32_t h = stable_hash32({n * 7919 + 13});
    return static_cast<int64_t>((h & 0x7fffffffu) | 1u);
}

std::unique_ptr<WeedStalk> WeedFactory::make(std::string_view kind, int variant) {
    const int64_t started = Hitch::begin();
    std::unique_ptr<WeedStalk> stalk = new_stalk();
    WeedStalk& s = *stalk;
    // Stalks start with paired leaves on; of the kinds made here only the nettle branch turns them
    // back on.
    s.paired_leaves = false;
    if (kind == "grass_tuft") {
        s.kind = "grass_tuft";
        s.toughness = 0.5;
        s.ideal_angle = 1.0;
        s.points = 1;
        s.height = 0.35;
        s.segment_count = 1;
        s.hit_radius = 0.12;
        s.stem_radius = 0.006;
        s.chunk_radius = 0.03;
        s.any_angle = true;
        s.stem_color = TUFT_GREEN;
    } else if (kind == "dandelion") {
        // The shared random stream is drawn from only for a dandelion with a negative variant, so
        // other calls leave its sequence alone.
        const int64_t pick = variant >= 0 ? variant : global_random().randi_range(0, 1);
        const int head = static_cast<int>(pick % 2);
        // The seed's low bit is always 1, so higher bits choose the plant and the head takes the
        // lowest place. Seed 53 gives 53 >> 4 = 3, and with a yellow head 3 * 2 + 1 = 7; the range
        // is 0 to 9.
        s.look_variant = static_cast<int>(((s.look_seed >> 4) % PLANT_VARIANTS) * 2 + head);
        s.head_color = head == 1 ? DANDELION_YELLOW : DANDELION_WHITE;
        s.kind = "dandelion";
        s.toughness = 0.8;
        s.ideal_angle = 1.0;
        s.points = 15;
        s.stem_points = 3;
        s.height = 0.6;
        s.segment_count = 4;
        s.hit_radius = 0.05;
        s.stem_radius = 0.01;
        s.curl_on_cut = true;
        s.head_from = 0.65;
        s.head_rule = "level";
        s.head_radius = 0.11;
        s.stem_color = DANDELION_STEM;
    } else if (kind == "burdock") {
        s.kind = "burdock";
        s.toughness = 2.0;
        s.ideal_angle = 0.7;
        s.points = 15;
        s.height = 0.9;
        s.segment_count = 3;
        s.hit_radius = 0.09;
        s.stem_radius = 0.03;
        s.from_above = true;
        s.light_bounces = true;
        s.blocks_view = true;
        s.stem_color = BURDOCK_STEM;
    } else if (kind == "thistle") {
        s.kind = "thistle";
        s.toughness = 2.5;
        s.ideal_angle = 0.7;
        s.points = 25;
        s.height = 1.1;
        s.segment_count = 4;
        s.hit_radius = 0.06;
        s.stem_radius = 0.024;
        s.burns = true;
        s.clean_from_above = true;
        s.crack_from = 0.35;
        s.crack_factor = 0.6;
        s.max_cracks = 2;
        s.stem_color = THISTLE_STEM;
    } else if (kind == "reed") {
        s.kind = "reed";
        s.toughness = 1.0;
        s.ideal_angle = 1.0;
        s.points = 30;
        s.height = 1.5;
        s.segment_count = 6;
        s.hit_radius = 0.05;
        s.stem_radius = 0.012;
        s.head_from = 4.0 / 6.0;
        s.head_rule = "any";
        s.head_color = REED_BROWN;
        s.stem_color = REED_STEM;
    } else {
        // Every other text, fork_bush and hogweed included, makes a nettle: no message.
        set_nettle(s);
        s.paired_leaves = true;
    }
    // Taken from the kind that was settled on, not the text asked for, so an unknown name gets the
    // nettle's look too.
    s.look = s.kind;
    s.build();
    s.set_name(display_name(s.kind));
    // Labelled by the kind asked for, so a slow make of an unknown kind still names it.
    if (Hitch::on()) Hitch::end(started, "weed " + std::string(kind));
    return stalk;
}

std::unique_ptr<WeedStalk> WeedFactory::make_hogweed(double height, double toughness, double radius, int worth) {
    std::unique_ptr<WeedStalk> stalk = new_stalk();
    WeedStalk& s = *stalk;
    s.kind = s.look = "hogweed";
    s.toughness = toughness;
    s.ideal_angle = 0.7;
    s.points = worth;
    // Whole-number halving: a worth of 25 pays 12 for the stem.
    s.stem_points = worth / 2;
    s.height = height;
    s.segment_count = height > 2.5 ? 6 : 4;
    s.hit_radius = 1.8 * radius;
    s.stem_radius = radius;
    s.chunk_radius = 1.1 * radius;
    s.stem_color = HOGWEED_STEM;
    s.paired_leaves = false;
    s.crack_from = 0.3;
    s.crack_factor = 0.6;
    s.max_cracks = 3;
    // Makes the head exactly the top segment: 0.75 with four segments, about 0.833 with six. It
    // relies on segment_count being set above.
    s.head_from = 1.0 - 1.0 / s.segment_count;
    s.head_rule = "any";
    s.head_radius = 3.0 * radius;
    s.head_color = HOGWEED_WHITE;
    s.build();
    s.set_name("Hogweed");
    return stalk;
}

std::unique_ptr<WeedStalk> WeedFactory::make_fork_bush() {
    std::unique_ptr<WeedStalk> stalk = new_stalk();
    WeedStalk& s = *stalk;
    s.kind = s.look = "fork_bush";
    s.toughness = 0.4;
    s.ideal_angle = 1.0;
    // The first cut pays nothing, but a later cut of the stump still pays WeedStalk::STUMP_POINTS.
    s.points = 0;
    s.height = 0.9;
    s.segment_count = 2;
    s.hit_radius = 0.22;
    s.stem_radius = 0.02;
    s.stem_color = BUSH_WOOD;
    s.paired_leaves = false;
    s.any_angle = true;
    s.chunk_radius = 0.16;
    s.build();
    s.set_name("ForkBush");
    return stalk;
}
