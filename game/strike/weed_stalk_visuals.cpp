// The look's half of WeedStalk. TODO: a stand-in until the plant geometry lands: the stalk
// shows nothing, and shake, hang, curls, notches and the falling top are no-ops (the rules
// and their results do not depend on them).
#include "game/strike/weed_stalk.h"

void WeedStalk::build_look() {}
void WeedStalk::shake_look(double, const glm::vec3&) {}
void WeedStalk::hang_top(const glm::vec3&) {}
void WeedStalk::undo_hang() {}
void WeedStalk::show_curls() {}
void WeedStalk::add_notch(int, double) {}
glm::vec3 WeedStalk::hang_offset_at(double) const { return glm::vec3(0.0f); }
void WeedStalk::look_after_sever(int, const glm::vec3&, double, const Plane&, double, bool) {}
