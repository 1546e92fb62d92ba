// speech_bubble.h: SpeechBubble, the HUD's speech bubble: it follows the voice director,
// shows every line that raises line_started with the speaker's portrait and colours and the
// fitted text, bobs the portrait like a talking mouth from the Voice bus's peak (or from the
// vowels of the text when the bus is silent), and fades out when that line ends. For the
// hero the portrait is the HUD face's current picture, so both faces agree.
// The HUD's layout holds it as its direct child `SpeechBubble`; make_speech_bubble builds
// that subtree with its named children:
//   Row (HBoxContainer; its separation is the gap), Row/Face (Control, min width = the
//   portrait's), Row/Face/FaceSquare (Panel that bobs), Row/Face/FaceSquare/Portrait
//   (TextureRect), Row/Bubble (PanelContainer; its style's left and right margins pad the
//   text), Row/Bubble/Text (wrapping Label), Row/Bubble/TailEdge and Row/Bubble/Tail
//   (Polygon2D, points in the bubble panel's coordinates, for the portrait on the left).
// Contract: on entering the tree it ignores the pointer, hides, and binds the director at
// `voice_path` or the app-wide `Voice`; the HUD may bind its own (bind). Without a director
// it never shows; without a face, hero lines show the `idle` picture. Its per-frame update
// (scaled frame time) runs only while a line shows. Sizes in view units; main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class BoxContainer;
class CanvasTexture;
class HeroFace;
class Label;
class Panel;
class PanelContainer;
class Polygon2D;
class TextureRect;
class Tween;
class VoiceDirector;

class SpeechBubble : public Control {
public:
    static constexpr float QUIET_PEAK_DB = -40.0f;  // mouth closed
    static constexpr float PEAK_SPAN_DB = 30.0f;    // fully open at -10 dB
    static constexpr float NO_PEAK_DB = -60.0f;     // at or below: the bus counts as silent
    // The factory's sizes.
    static constexpr float PORTRAIT = 132.0f;
    static constexpr float GAP = 18.0f;

    struct Colors {
        glm::vec4 face;
        glm::vec4 bubble;
    };
    // `hero` and `babka`; every other speaker takes the hero's.
    static Colors colors_of(std::string_view speaker);

    SpeechBubble();
    const char* get_class_name() const override { return "SpeechBubble"; }

    std::string voice_path;
    float font_size = 50.0f;
    float small_font_size = 42.0f;
    int long_text_chars = 44;
    float bob_height = 9.0f;
    float bob_speed = 15.0f;

    HeroFace* hero_face = nullptr;
    float speech_level = 0.0f;  // the smoothed mouth opening 0..1
    // Applied to every shown line: (speaker, text) -> text.
    std::function<std::string(const std::string&, const std::string&)> flavour;

    // Drops the old director's connections and follows this one (nullptr: none).
    void bind(VoiceDirector* voice);
    void show_line(const std::string& id, const std::string& text, double duration);
    // Hides only when `id` is the line shown.
    void hide_line(const std::string& id);
    void set_mirrored(bool on);
    bool is_mirrored() const { return mirrored_; }
    // The mouth opening 0..1 at `t` s into the line.
    float mouth_at(double t) const;
    // The rule behind it: a peak above NO_PEAK_DB opens by it; no peak (nullopt: no voice,
    // no audio) or a silent bus opens and closes once per vowel over the line.
    static float mouth_for(std::optional<float> peak_db, double t, int syllables, double duration);

    static int syllables_in(std::string_view text);
    // The hero's idle picture, or art/face/who_<speaker>.jpg for a valid identifier that
    // exists; nullptr otherwise.
    static std::shared_ptr<CanvasTexture> portrait_of(const std::string& speaker);
    static bool is_identifier(std::string_view s);

    // What is shown (for the HUD's layout and the checks).
    const std::string& get_line_id() const { return line_id_; }
    const std::string& get_speaker() const { return speaker_; }
    const std::string& get_text() const;
    float get_text_px() const { return text_px_; }
    int get_syllables() const { return syllables_; }
    double get_duration() const { return duration_; }
    VoiceDirector* get_voice() const { return voice_.get(); }
    bool has_parts() const { return row_ != nullptr; }

protected:
    void on_enter_tree() override;
    void on_ready() override;
    void on_process(double delta) override;
    // The band the HUD gives may narrow while a line shows (the minimap appears, a skill
    // button shows): the shown text is fitted again to the new width.
    void on_resized() override;

private:
    bool find_parts();
    void apply_speaker();
    void fit_text(const std::string& text);
    void place_tail();
    void rest_face();
    void stop_tween();

    Handle<VoiceDirector> voice_;
    ConnectionId started_conn_{};
    ConnectionId ended_conn_{};
    std::string line_id_;
    std::string speaker_ = "hero";
    std::string hero_picture_;
    double bob_time_ = 0.0;
    int syllables_ = 1;
    double duration_ = 0.3;
    float text_px_ = 50.0f;
    float fitted_w_ = -1.0f;  // the width the shown text was fitted to
    bool mirrored_ = false;
    Handle<Tween> tween_;

    BoxContainer* row_ = nullptr;
    Control* face_ = nullptr;
    Panel* face_square_ = nullptr;
    TextureRect* portrait_ = nullptr;
    PanelContainer* bubble_ = nullptr;
    Label* text_ = nullptr;
    Polygon2D* tail_ = nullptr;
    Polygon2D* tail_edge_ = nullptr;
    std::vector<glm::vec2> tail_points_, edge_points_;
    glm::vec2 face_rest_{0.0f};
};

// The bubble with its named children, as the HUD's layout holds it.
std::unique_ptr<SpeechBubble> make_speech_bubble();
