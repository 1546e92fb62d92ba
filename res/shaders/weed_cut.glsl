// Plants cut by the stick: the weed program plus two clip planes. A vertex is judged by its clip
// point (custom xyz, mesh space): clip_hi drops what lies above it, clip_lo what lies below it.
// A plane never set (all zero) clips nothing. Everything else is shaders/weed, so cut and whole
// plants sway, lean and light alike.
uniform vec4 clip_hi = vec4(0.0);
uniform vec4 clip_lo = vec4(0.0);
#define WEED_CLIP 1
#include "shaders/weed.glsl"
