#include "engine/testing/standin_scene.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/standin_draw.h"
#include "engine/scene/audio_player_demo.h"
#include "engine/testing/state_dump.h"

namespace {

// TODO: read through the resource loader once it exists.
std::optional<std::string> read_resource(const std::string& root, const std::string& path) {
    std::ifstream file(root + "/" + path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

StandinScene::StandinScene() {
    set_name("Standin");
    set_process(true);
    make_child<AudioPlayerDemo>();  // a tone through a low-passed bus, its peak printed
}

StandinScene::~StandinScene() = default;

bool StandinScene::is_drawing() const { return gl_ && gl_->is_ready(); }

void StandinScene::on_enter_tree() {
    App* app = engine_services().app;
    const std::string root = app ? app->get_res_root() : "res";

    const auto broken = read_resource(root, "data/selftest_broken.json");
    if (!broken) {
        log_warning("StandinScene: data/selftest_broken.json is missing");
    } else {
        // Must fail to parse: a warning and a fallback, never an abort.
        selftest_ok_ = !dict::parse(*broken, "StandinScene", "data/selftest_broken.json").has_value();
    }

    if (app && app->has_gl()) {
        const auto source = read_resource(root, "shaders/standin.glsl");
        gl_ = std::make_unique<StandinDraw>();
        if (!source) {
            log_warning("StandinScene: shaders/standin.glsl is missing, drawing the sky only");
        } else if (gl_->init(*source)) {
            log_print("StandinScene: drawing the stand-in torus");
        }
        app->drawing.connect(this, [this] { draw(); });
    }
    if (StateDump* dump = engine_services().dump) {
        dump_section_ = dump->add_section("standin", [this](Dict& out) {
            out["angle"] = angle_;
            out["frames_drawn"] = frames_drawn_;
            out["gl"] = is_drawing();
            out["selftest_refused_broken_json"] = selftest_ok_;
        });
    }
}

void StandinScene::on_exit_tree() {
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
    if (App* app = engine_services().app) app->drawing.disconnect_all(this);
    gl_.reset();
}

void StandinScene::on_process(double delta) { angle_ += turn_rate * delta; }

void StandinScene::draw() {
    App* app = engine_services().app;
    if (!gl_ || !app) return;
    gl_->draw(app->get_window_size(), static_cast<float>(angle_));
    ++frames_drawn_;
}
