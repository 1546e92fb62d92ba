// tall_gallery.h: the gallery's rows of the tall looks for frame grabs: the reed, the fork bush,
// the hogweed at the heights the game uses, and the boss.
#pragma once

class Node3D;

// Adds the rows under `parent`: the near row at depth `z_near`, the 3 m hogweed and the boss
// at `z_far`, both centred on x = `centre_x`.
void add_tall_rows(Node3D* parent, float centre_x, float z_near, float z_far);
