// fx_scenes.h: the prefabricated scenes of the effects: the stick rig (scenes/stick/stick_rig)
// with its "Pivot", "Pivot/Stick" (the stick mesh of unit length and its shader material)
// and "Arm". Each factory builds a fresh tree the caller owns; the materials it makes go to
// the rig, which frees them.
#pragma once
#include <memory>

class SceneRegistry;
class StickRig;

void register_fx_scenes(SceneRegistry& scenes);
// The stick rig's prefab, also for a walker whose tree has no registry entry for it.
std::unique_ptr<StickRig> make_stick_rig();
