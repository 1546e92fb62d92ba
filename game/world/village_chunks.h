// village_chunks.h: the two records that pass between the village turns logic and the street
// on a village day. The turns logic (DayTurns) decides both: it hands ChunkPlacement lists to
// Street::show_chunks and answers RouteChunkInfo through Street::chunk_provider, which the street
// radios read back through Street::route_chunk.
// Map space is the village map's ground: map x as x, map y as z, y up, metres.
#pragma once
#include <string>

#include "engine/math/transform_3d.h"

// One piece of village street to show.
struct ChunkPlacement {
    std::string id;   // "e:<street>:<k>" for chunk k of a street, "j:<node>" for a junction
    std::string key;  // the chunk key of its mesh: Street::edge_chunk_key, or "jn:<node>"
    Transform3D map;  // the piece's chunk space placed on the map
};

// What stands at one 16 m chunk of the day's walk: empty (nothing, a junction half or a
// landmark), pending (an undecided junction lies before it), or a theme chunk with its variant
// and its placement in the current world.
struct RouteChunkInfo {
    bool pending = false;
    std::string theme;  // empty unless a theme chunk stands there
    int variant = 0;
    Transform3D xform;
    bool is_empty() const { return !pending && theme.empty(); }
};
