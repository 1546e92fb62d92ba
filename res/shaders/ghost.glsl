// Ghosting shared by the stick and the hands: an ordered 4 × 4 screen dither that drops a share
// of the fragments, so a swinging stick shows the weeds through it while staying opaque (it
// writes depth and needs no sorting against the blended trails drawn after it).
#ifdef FRAGMENT
const float BURY_GHOST_COVER = 0.5;  // share of fragments dropped at full ghost

float bury_dither4(vec2 frag) {
    int x = int(mod(frag.x, 4.0));
    int y = int(mod(frag.y, 4.0));
    const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                  3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    return (m[x + y * 4] + 0.5) / 16.0;
}

bool bury_ghosted(float ghost) {
    return ghost > 0.0 && bury_dither4(gl_FragCoord.xy) < clamp(ghost, 0.0, 1.0) * BURY_GHOST_COVER;
}
#endif
