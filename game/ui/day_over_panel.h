// day_over_panel.h: DayOverPanel, the page that closes a lost story day: why it ended, what
// the hero takes home and what he leaves on the street, his sad face with green antiseptic
// dabs, his mother's line (shown, and spoken once the voice is free), and "Ещё раз с утра".
// The layout scene "scenes/ui/day_over" is this page's bare root; the children are built in
// code when it first enters the tree, then it hides.
// Contract: owns no game state. The main screen calls present(reason, summary) with what
// RunState::end_day(false) returned and hears retry_pressed (emitted after the page hid
// itself). `voice` is set by a creator, else the app-wide `Voice`; without one there is no
// mother's line and the plain texts show. The mother's line is quiet (no bubble, no face);
// while the voice speaks it waits for line_ended, and it is never spoken once the page has
// hidden. Keeps running while the game is paused. Main thread only.
#pragma once
#include <string>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "game/meta/run_state.h"
#include "game/voice/voice_director.h"

class HeroFace;
class Label;
class TapButton;

class DayOverPanel : public Control {
public:
    static constexpr const char* FAMILY_EVENT = "dayover_family";
    // reason -> {"text", "bleep"}; "default" for any other reason.
    static const Dict& REASONS();

    DayOverPanel();
    const char* get_class_name() const override { return "DayOverPanel"; }

    VoiceDirector* voice = nullptr;

    void present(const std::string& reason, const DaySummary& summary = {});
    // The kept-and-lost text of a summary.
    static std::string kept_text(const DaySummary& summary);

    Signal<> retry_pressed;

    // --- read-only, for tests and the driver ---
    std::string get_reason_text() const;
    std::string get_kept_text() const;
    std::string get_mother_text() const;  // empty while the label is hidden
    TapButton* get_retry_button() const { return retry_; }
    HeroFace* get_face() const { return face_; }
    bool has_pending_line() const { return !pending_.is_empty(); }

protected:
    void on_enter_tree() override;
    void on_visibility_changed() override;

private:
    void build_();
    bool bleep_() const;
    void speak_(VoiceLine line);
    void on_line_ended_();

    bool built_ = false;
    Handle<VoiceDirector> voice_;
    VoiceLine pending_;
    Label* reason_ = nullptr;
    Label* kept_ = nullptr;
    Label* mother_ = nullptr;
    HeroFace* face_ = nullptr;
    TapButton* retry_ = nullptr;
};
