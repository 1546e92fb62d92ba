/*
 * Shows a settings page alone, without the rest of the game. make_settings_preview reads the view
 * and the notice number from the arguments and hands them to a node whose constructor builds a run
 * state and the page on a canvas layer. Once that node is ready, on_ready writes a few settings
 * and then opens the view.
 */
#include "game/ui/settings_preview.h"

#include <cstdlib>
#include <utility>

#include "engine/core/node.h"
#include "engine/ui/canvas_layer.h"
#include "game/meta/run_state.h"
#include "game/ui/settings_page.h"

namespace {

class SettingsPreview : public Node {
public:
    SettingsPreview(std::string view, int notice) : Node("SettingsPreview"), view_(std::move(view)), notice_(notice) {
        run_ = make_child<RunState>();
        run_->set_name("PreviewRun");
        auto* layer = make_child<CanvasLayer>("Page", 1);
        auto page = std::make_unique<SettingsPage>();
        // Set before add_child, since the move leaves `page` empty.
        page->run = run_;
        page_ = layer->add_child(std::move(page));
    }

protected:
    void on_ready() override {
        // No profile was loaded, so these stay in memory.
        run_->set_setting("vol_radio", 0.4);
        run_->set_setting("grass", 0.75);
        run_->set_setting("lefty", true);
        if (view_ == "sound") {
            page_->open(1);
        } else if (view_ == "screen") {
            page_->open(2);
        } else if (view_ == "about" || view_ == "licence") {
            page_->open(2);
            page_->open_about();
            // The licence is reached through the about view, so the calls keep this order.
            if (view_ == "licence") {
                page_->open_licence();
                page_->show_notice(notice_);
            }
        } else {
            page_->open(0);
        }
    }

private:
    std::string view_;
    int notice_;
    RunState* run_ = nullptr;
    SettingsPage* page_ = nullptr;
};

}  // namespace

std::unique_ptr<Node> make_settings_preview(const std::vector<std::string>& args) {
    std::string view = "game";
    int notice = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--settings-preview") continue;
        // A word starting with "--" is another option: after `--settings-preview --size` the view
        // stays "game".
        if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) view = args[i + 1];
        if (i + 2 < args.size() && args[i + 2].rfind("--", 0) != 0) notice = std::atoi(args[i + 2].c_str());
    }
    return std::make_unique<SettingsPreview>(view, notice);
}
