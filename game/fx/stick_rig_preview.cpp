/*
 * Shows the stick rig in the street preview's world with a standing walker and plays one scripted
 * swing, plus a break if asked. The arguments become Options; entering the tree builds the street
 * and hands the rig its stick; each frame then adds to a clock that fires the swing and the break
 * once each. The rig is looked up through the street and its walker at every use, so a missing
 * link makes a step do nothing.
 */
#include "game/fx/stick_rig_preview.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/scene/camera_3d.h"
#include "game/fx/stick_rig.h"
#include "game/world/street_preview.h"
#include "game/world/walk_rig.h"

namespace {

// Reads the argument after position i. `out` changes only on success, so the default survives a
// missing value, trailing text such as "0.5s", or an infinite or NaN number. Negative seconds are
// accepted.
bool read_seconds(const std::vector<std::string>& args, size_t i, double& out) {
    const char* text = i + 1 < args.size() ? args[i + 1].c_str() : "";
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) {
        log_warning(str_printf("StickRigPreview: %s wants seconds, not '%s'", args[i].c_str(), text));
        return false;
    }
    out = value;
    return true;
}

}  // namespace

StickRigPreview::Options StickRigPreview::options_from_args(const std::vector<std::string>& args) {
    Options o;
    // A value is not skipped after its flag but looked at as an argument in turn. With "--swipe
    // --lefty" the swipe warns and keeps its default, and the left hand still applies.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--lefty") o.lefty = true;
        else if (a == "--taped") o.taped = true;
        else if (a == "--stub") o.stub = true;
        else if (a == "--swing-at") read_seconds(args, i, o.swing_at);
        else if (a == "--break-at") read_seconds(args, i, o.break_at);
        else if (a == "--swipe") {
            const std::string v = i + 1 < args.size() ? args[i + 1] : "";
            if (v == "left" || v == "right" || v == "down" || v == "up") o.swipe = v;
            else log_warning(str_printf("StickRigPreview: --swipe wants left, right, down or up, not '%s'", v.c_str()));
        }
    }
    return o;
}

StickRigPreview::StickRigPreview(Options options) : options_(std::move(options)) {
    set_name("StickRigPreview");
    set_process(true);
}

StickRig* StickRigPreview::get_rig() const {
    WalkRig* walker = street_ ? street_->get_walker() : nullptr;
    return walker ? walker->get_stick_rig() : nullptr;
}

void StickRigPreview::on_enter_tree() {
    // Entering the tree a second time keeps the street that is already there.
    if (street_) return;
    street_ = add_child(std::make_unique<StreetPreview>(0.0));
    if (WalkRig* walker = street_->get_walker()) walker->speed = 0.0;  // stand still for the grabs
    StickRig* rig = get_rig();
    if (!rig) return;
    StickStats stick;
    stick.id = "hazel_switch";
    stick.is_stub = options_.stub;
    // The record's reach is what the rig takes, so a stub has to arrive already shortened.
    if (options_.stub) stick.reach *= 0.6;
    stick.taped = options_.taped;
    rig->set_stick(stick);
    rig->set_lefty(options_.lefty);
}

void StickRigPreview::on_process(double delta) {
    time_ += delta;
    if (!swung_ && time_ >= options_.swing_at) {
        swung_ = true;
        swing_();
    }
    // The swing is checked first, so when both fall due in one frame the break meets a swing that
    // has just begun.
    if (!broken_ && options_.break_at >= 0.0 && time_ >= options_.break_at) {
        broken_ = true;
        if (StickRig* rig = get_rig()) rig->break_stick();
    }
}

void StickRigPreview::swing_() {
    StickRig* rig = get_rig();
    WalkRig* walker = street_ ? street_->get_walker() : nullptr;
    Camera3D* cam = walker ? walker->get_camera() : nullptr;
    // swung_ is already set by now, so a missing rig or camera drops the swing for good.
    if (!rig || !cam) return;
    // Eye rays in the camera's frame, first to last; the rig puts them on its reach.
    glm::vec3 from(0.45f, 0.05f, -1.0f), to(-0.45f, -0.12f, -1.0f);
    if (options_.swipe == "right") std::swap(from, to);
    if (options_.swipe == "down") from = {0.05f, 0.3f, -1.0f}, to = {0.0f, -0.35f, -1.0f};
    if (options_.swipe == "up") from = {0.0f, -0.35f, -1.0f}, to = {0.05f, 0.3f, -1.0f};
    std::vector<glm::vec3> points;
    for (int i = 0; i < 5; ++i) {
        // Steps of a quarter, with both ends included. The rays are mixed before being normalized,
        // so every point lies exactly `reach` from the eye, on an arc rather than a flat line.
        const glm::vec3 ray = glm::mix(from, to, i / 4.0f);
        points.push_back(cam->to_global(glm::normalize(ray) * static_cast<float>(rig->reach)));
    }
    rig->swing(points, 0.1, 0.07);
}
