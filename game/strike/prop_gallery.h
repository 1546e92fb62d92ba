// prop_gallery.h: the gallery's row of every hazard and every pickup, the sticks with their
// names, for frame grabs.
#pragma once

class Node3D;

// Adds the row under `parent`, along x from `start`, spaced `step` apart.
void add_prop_row(Node3D* parent, float start_x, float z, float step);
