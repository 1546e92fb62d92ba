/*
 * Shows a spoken line beside its speaker's face and moves the face with the voice. bind subscribes
 * to the voice director, whose line_started and line_ended signals lead to show_line and
 * hide_line; line_id_ ties an ending to the line on show. In between, on_process turns the voice's
 * loudness, or a made-up syllable rhythm, into speech_level and the face's bobbing.
 * make_speech_bubble builds the child nodes under the names that find_parts looks up in on_ready.
 * A null row_ means the parts weren't found, and show_line then does nothing.
 */
#include "game/ui/speech_bubble.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/core/tween.h"
#include "engine/resources/resources.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/polygon_2d.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/audio/audio_buses.h"
#include "game/ui/hero_face.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float TAIL_REACH = 16.0f;  // how far the tail's tip reaches out of the panel

// One code point from UTF-8 at i (advancing i); a broken byte reads as itself.
char32_t next_code_point(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow. For «я», D1 8F: D1 means one more and leaves
    // 0x11, and (0x11 << 6) | 0x0F is U+044F. The caller must pass an i inside the text.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? (b & 0x07u) : extra == 2 ? (b & 0x0Fu) : extra == 1 ? (b & 0x1Fu) : b;
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The byte that breaks the sequence isn't consumed, so it is read as the next character.
        // Since i moves at least one byte per call, loops over a damaged text still end.
        if ((c & 0xC0u) != 0x80u) break;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    return cp;
}

// Counts characters, not bytes: a Cyrillic letter takes two bytes, so a byte count would reach the
// long-text limit at half the length.
int code_points(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        next_code_point(s, i);
        ++n;
    }
    return n;
}

bool is_vowel(char32_t c) {
    static constexpr std::u32string_view vowels = U"аеёиоуыэюяАЕЁИОУЫЭЮЯaeiouyAEIOUY";
    return vowels.find(c) != std::u32string_view::npos;
}

bool is_hero(const std::string& speaker) { return speaker.empty() || speaker == "hero"; }

}  // namespace

SpeechBubble::Colors SpeechBubble::colors_of(std::string_view speaker) {
    if (speaker == "babka") return {{0.85f, 0.5f, 0.75f, 1.0f}, {1.0f, 0.9f, 0.95f, 1.0f}};
    return {{1.0f, 0.78f, 0.3f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
}

SpeechBubble::SpeechBubble() : Control("SpeechBubble") {}

const std::string& SpeechBubble::get_text() const {
    static const std::string none;
    return text_ ? text_->get_text() : none;
}

void SpeechBubble::on_enter_tree() {
    set_mouse_filter(MouseFilter::Ignore);
    hide();
    set_process(false);
}

void SpeechBubble::on_ready() {
    find_parts();
    // The points are kept as built, pointing left. place_tail starts from these copies each time,
    // so mirroring twice doesn't flip an already flipped tail.
    if (tail_) tail_points_ = tail_->get_polygon();
    if (tail_edge_) edge_points_ = tail_edge_->get_polygon();
    VoiceDirector* v = nullptr;
    if (!voice_path.empty()) v = dynamic_cast<VoiceDirector*>(get_node(voice_path));
    if (!v) v = UiKit::find_voice(this);
    bind(v);
    // A set_mirrored call made before the parts were found could only store the flag; this applies
    // it.
    set_mirrored(mirrored_);
}

bool SpeechBubble::find_parts() {
    row_ = get_node_as<BoxContainer>("Row");
    face_ = get_node_as<Control>("Row/Face");
    face_square_ = get_node_as<Panel>("Row/Face/FaceSquare");
    portrait_ = get_node_as<TextureRect>("Row/Face/FaceSquare/Portrait");
    bubble_ = get_node_as<PanelContainer>("Row/Bubble");
    text_ = get_node_as<Label>("Row/Bubble/Text");
    tail_ = get_node_as<Polygon2D>("Row/Bubble/Tail");
    tail_edge_ = get_node_as<Polygon2D>("Row/Bubble/TailEdge");
    // The two tail polygons are optional and checked where they are used; without any of the
    // others the bubble counts as unbuilt, and clearing row_ is the single sign of that.
    if (!row_ || !face_ || !face_square_ || !portrait_ || !bubble_ || !text_) {
        row_ = nullptr;
        return false;
    }
    // Taken before any bobbing, since rest_face and on_process place the face relative to it.
    face_rest_ = face_square_->get_position();
    return true;
}

// Drops the old connections first; binding the same director twice would otherwise show each line
// twice. A null voice just unbinds.
void SpeechBubble::bind(VoiceDirector* voice) {
    if (VoiceDirector* old = voice_.get()) {
        old->line_started.disconnect(started_conn_);
        old->line_ended.disconnect(ended_conn_);
    }
    started_conn_ = ended_conn_ = 0;
    voice_ = Handle<VoiceDirector>(voice);
    if (!voice) return;
    started_conn_ = voice->line_started.connect(
        this, [this](std::string id, std::string text, double sec) { show_line(id, text, sec); });
    ended_conn_ = voice->line_ended.connect(this, [this](std::string id) { hide_line(id); });
}

void SpeechBubble::show_line(const std::string& id, const std::string& text, double duration) {
    if (!row_) return;
    line_id_ = id;
    VoiceDirector* v = voice_.get();
    // The director's speaker is used only if its current line is this one; a line shown without it
    // falls back to the hero.
    speaker_ = (v && v->current.id == id) ? v->current.speaker : std::string("hero");
    apply_speaker();
    const std::string shown = flavour ? flavour(speaker_, text) : text;
    fit_text(shown);
    // Counted on the text as shown, after `flavour` may have changed it. At least 1, so a text
    // without vowels still opens the mouth.
    syllables_ = std::max(1, syllables_in(shown));
    duration_ = std::max(0.3, duration);
    speech_level = 0.0f;
    bob_time_ = 0.0;

    show();
    set_process(true);
    // An unfinished fade-out from the previous line must be killed here, or its closing callback
    // would hide the new line.
    stop_tween();
    rest_face();
    bubble_->set_pivot_offset({0.0f, 60.0f});
    bubble_->set_scale({0.8f, 0.8f});
    glm::vec4 m = get_modulate();
    m.a = 0.0f;
    set_modulate(m);
    if (!is_inside_tree()) return;
    Tween* t = create_tween();
    if (!t) return;
    tween_ = Handle<Tween>(t);
    // The fade (0.08 s) and the swell from 0.8 to full size (0.18 s) run side by side, not one
    // after the other.
    t->set_parallel(true);
    t->tween_property(
        this, [this] { return get_modulate().a; },
        [this](float a) {
            glm::vec4 mm = get_modulate();
            mm.a = a;
            set_modulate(mm);
        },
        1.0f, 0.08);
    PanelContainer* b = bubble_;
    t->tween_property(
         b, [b] { return b->get_scale(); }, [b](glm::vec2 s) { b->set_scale(s); }, glm::vec2(1.0f), 0.18)
        ->set_trans(Trans::Back)
        ->set_ease(Ease::Out);
}

void SpeechBubble::hide_line(const std::string& id) {
    // An ending that arrives late is ignored: if line B has replaced A, the end of A leaves B on
    // show. A repeated ending does nothing either, as the id is already cleared.
    if (line_id_.empty() || id != line_id_) return;
    line_id_.clear();
    set_process(false);
    rest_face();
    speech_level = 0.0f;
    stop_tween();
    // With no tree or no tween there is nothing to run the fade, so the bubble is hidden at once.
    if (!is_inside_tree()) {
        hide();
        return;
    }
    Tween* t = create_tween();
    if (!t) {
        hide();
        return;
    }
    tween_ = Handle<Tween>(t);
    t->tween_property(
        this, [this] { return get_modulate().a; },
        [this](float a) {
            glm::vec4 mm = get_modulate();
            mm.a = a;
            set_modulate(mm);
        },
        0.0f, 0.1);
    // Queued after the fade, so the bubble stays visible until its opacity has reached 0.
    t->tween_callback([this] { hide(); }, this);
}

void SpeechBubble::stop_tween() {
    if (Tween* t = tween_.get()) t->kill();
    tween_ = {};
}

void SpeechBubble::rest_face() {
    if (!face_square_) return;
    face_square_->set_position(face_rest_);
    face_square_->set_rotation(0.0f);
    face_square_->set_scale({1.0f, 1.0f});
}

// For the hero, the face on show at the moment wins over the resting portrait. Without a picture
// the square itself takes the speaker's colour; with one it is set to white, so that no colour
// from an earlier speaker remains.
void SpeechBubble::apply_speaker() {
    std::shared_ptr<CanvasTexture> pic = portrait_of(speaker_);
    hero_picture_.clear();
    if (is_hero(speaker_) && hero_face) {
        hero_picture_ = hero_face->picture();
        if (auto own = HeroFace::texture_of(hero_picture_)) pic = own;
    }
    portrait_->set_texture(pic);
    portrait_->set_visible(pic != nullptr);
    const Colors c = colors_of(speaker_);
    face_square_->set_self_modulate(pic ? glm::vec4(1.0f) : c.face);
    bubble_->set_self_modulate(c.bubble);
    if (tail_) tail_->set_self_modulate(c.bubble);
}

// Makes the label as wide as its text, up to the room left in the row. With a width of 700, a face
// of 120, a separation of 10 and side margins of 56, 514 are free: a text measuring 300 gets 302
// (without an outline), one of 900 gets 514 and wraps. The room is taken as at least 200.
void SpeechBubble::fit_text(const std::string& text) {
    text_px_ = code_points(text) > long_text_chars ? small_font_size : font_size;
    text_->add_theme_font_size_override("font_size", text_px_);
    text_->set_text(text);
    const StyleBox* panel = bubble_->get_theme_stylebox("panel");
    const float pad = panel ? panel->get_margin(Side::Left) + panel->get_margin(Side::Right) : 0.0f;
    // A hidden bubble may not have been laid out yet: its least size stands in for its size.
    const float width = std::max(get_size().x, get_custom_minimum_size().x);
    fitted_w_ = width;
    const float free_w =
        std::max(200.0f, width - face_->get_combined_minimum_size().x - row_->get_theme_constant("separation") - pad);
    const Font* font = text_->get_theme_font();
    const float text_w = (font ? font->measure(text, text_px_) : 0.0f) + text_->get_theme_constant("outline_size") + 2.0f;
    text_->set_custom_minimum_size({std::ceil(std::min(text_w, free_w)), 0.0f});
    // Must come before place_tail, which reads the panel's least width to mirror the tail.
    bubble_->update_minimum_size();
    place_tail();
}

void SpeechBubble::on_resized() {
    if (!row_ || !text_ || text_->get_text().empty()) return;
    // Fitting can change the bubble's height and so cause another resize; going on only when the
    // width differs stops that from repeating.
    if (std::max(get_size().x, get_custom_minimum_size().x) == fitted_w_) return;
    // The label already holds the flavoured text, so it is fitted again directly and `flavour`
    // isn't applied twice.
    fit_text(text_->get_text());
}

void SpeechBubble::place_tail() {
    if (!bubble_) return;
    const float w = bubble_->get_combined_minimum_size().x;
    auto placed = [&](const std::vector<glm::vec2>& pts) {
        if (!mirrored_) return pts;
        std::vector<glm::vec2> out;
        out.reserve(pts.size());
        // Reflects across the panel's width: a tip at x = -16 on a panel 300 wide goes to 316, 16
        // out on the other side.
        for (glm::vec2 p : pts) out.push_back({w - p.x, p.y});
        return out;
    };
    if (tail_) tail_->set_polygon(placed(tail_points_));
    if (tail_edge_) tail_edge_->set_polygon(placed(edge_points_));
}

void SpeechBubble::set_mirrored(bool on) {
    mirrored_ = on;
    if (!row_) return;
    row_->set_alignment(on ? BoxAlignment::End : BoxAlignment::Begin);
    // The row lays its children out in order, so the face goes last to stand on the right and
    // first to stand on the left.
    row_->move_child(face_, on ? row_->get_child_count() - 1 : 0);
    place_tail();
}

void SpeechBubble::on_process(double delta) {
    bob_time_ += delta;
    const float target = mouth_at(bob_time_);
    // Smoothing that doesn't depend on the frame rate: one step of 1/30 s closes about 61% of the
    // gap, the same as two steps of 1/60 s at about 37% each.
    speech_level += (target - speech_level) * static_cast<float>(1.0 - std::exp(-28.0 * delta));
    if (face_square_) {
        const float l = speech_level;
        // Each value is computed from the rest pose and the level, not from the last frame, so the
        // face can't drift away over a long line.
        face_square_->set_position(face_rest_ - glm::vec2(0.0f, l * bob_height));
        face_square_->set_pivot_offset(face_square_->get_size() * 0.5f);
        face_square_->set_scale({1.0f + 0.03f * l, 1.0f - 0.07f * l});
        // The sign flips as time runs, so the face tilts to one side and then the other, by up to
        // 0.05 radians.
        const float sign = std::sin(static_cast<float>(bob_time_) * bob_speed * 0.5f) >= 0.0f ? 1.0f : -1.0f;
        face_square_->set_rotation(0.05f * l * sign);
    }
    if (is_hero(speaker_) && hero_face && portrait_) {
        const std::string now = hero_face->picture();
        if (now != hero_picture_) {
            // Remembered even if no texture is found: the old picture then stays, and the lookup
            // isn't repeated each frame.
            hero_picture_ = now;
            if (auto pic = HeroFace::texture_of(now)) portrait_->set_texture(pic);
        }
    }
}

// The bus is measured only while the voice can really be heard, taking the louder of its two
// channels. Otherwise `peak` stays empty and mouth_for makes up the movement.
float SpeechBubble::mouth_at(double t) const {
    std::optional<float> peak;
    const VoiceDirector* v = voice_.get();
    AudioServer* audio = AudioServer::get_singleton();
    if (v && v->is_audible() && AudioBuses::can_play() && audio && audio->has_bus("Voice"))
        peak = std::max(audio->get_bus_peak_db("Voice", 0), audio->get_bus_peak_db("Voice", 1));
    return mouth_for(peak, t, syllables_, duration_);
}

float SpeechBubble::mouth_for(std::optional<float> peak_db, double t, int syllables, double duration) {
    // A real peak comes before the duration check, so a voice that outlasts its stated length
    // still moves the mouth. QUIET_PEAK_DB maps to 0 and PEAK_SPAN_DB above it to 1.
    if (peak_db && *peak_db > NO_PEAK_DB) return std::clamp((*peak_db - QUIET_PEAK_DB) / PEAK_SPAN_DB, 0.0f, 1.0f);
    if (duration <= 0.0 || t >= duration) return 0.0f;
    // One opening per syllable: with 4 syllables in 2 seconds the mouth is widest at 0.25 s, shut
    // at 0.5 s, and so on until the end.
    return static_cast<float>(std::fabs(std::sin(PI * static_cast<double>(std::max(1, syllables)) * t / duration)));
}

// Takes each vowel as one syllable, so «молоко» gives 3. Two vowels in a row count as two.
int SpeechBubble::syllables_in(std::string_view text) {
    int n = 0;
    for (size_t i = 0; i < text.size();)
        if (is_vowel(next_code_point(text, i))) ++n;
    return n;
}

// Allows ASCII letters, digits and underscores, with no digit first. portrait_of puts the name
// into a file path, so slashes and dots must not get through.
bool SpeechBubble::is_identifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::shared_ptr<CanvasTexture> SpeechBubble::portrait_of(const std::string& speaker) {
    // An empty speaker counts as the hero too. A null result from here is allowed: apply_speaker
    // then shows the plain coloured square.
    if (is_hero(speaker)) return HeroFace::texture_of("idle");
    if (!is_identifier(speaker)) return nullptr;
    // Drawn at PORTRAIT units (under 256 pixels on any screen we target): kept at the faces' size.
    return HeroFace::cached_picture("art/face/who_" + speaker + ".jpg", true, HeroFace::FACE_PX);
}

// Builds the node tree and hands it to the caller; the pointers to the parts are filled later, in
// on_ready. The node names and their nesting must match the paths in find_parts, and the face
// comes before the panel because an unmirrored row has it first.
std::unique_ptr<SpeechBubble> make_speech_bubble() {
    auto bubble = std::make_unique<SpeechBubble>();
    auto* row = bubble->make_child<HBoxContainer>();
    row->set_name("Row");
    row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    row->add_theme_constant_override("separation", SpeechBubble::GAP);
    row->set_mouse_filter(MouseFilter::Ignore);

    auto* face = row->make_child<Control>("Face");
    face->set_custom_minimum_size({SpeechBubble::PORTRAIT, SpeechBubble::PORTRAIT});
    face->set_v_size_flags(size_flags::shrink_begin);
    face->set_mouse_filter(MouseFilter::Ignore);
    auto* square = face->make_child<Panel>();
    square->set_name("FaceSquare");
    square->set_size({SpeechBubble::PORTRAIT, SpeechBubble::PORTRAIT});
    square->set_mouse_filter(MouseFilter::Ignore);
    auto frame = UiKit::box({1, 1, 1, 1}, 22.0f, 6.0f, 0.0f);
    square->add_theme_stylebox_override("panel", frame);
    auto* portrait = square->make_child<TextureRect>();
    portrait->set_name("Portrait");
    portrait->set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
    portrait->set_stretch_mode(TextureRect::StretchMode::KeepAspectCovered);
    portrait->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 6.0f);
    portrait->set_mouse_filter(MouseFilter::Ignore);

    auto* panel = row->make_child<PanelContainer>();
    panel->set_name("Bubble");
    panel->set_v_size_flags(size_flags::shrink_center);
    panel->set_mouse_filter(MouseFilter::Ignore);
    // The box is white because apply_speaker colours it through self-modulation, which multiplies:
    // any other fill would tint the speaker's colour.
    auto style = UiKit::box({1, 1, 1, 1}, 30.0f, 5.0f, 0.0f);
    // The left and right margins are read back by fit_text and taken off the room for the text.
    style->set_content_margin(Side::Left, 28.0f);
    style->set_content_margin(Side::Right, 28.0f);
    style->set_content_margin(Side::Top, 12.0f);
    style->set_content_margin(Side::Bottom, 14.0f);
    panel->add_theme_stylebox_override("panel", style);
    auto* text = panel->make_child<Label>();
    text->set_name("Text");
    text->set_autowrap(true);
    // Just a starting size; fit_text overrides it for each line.
    text->add_theme_font_size_override("font_size", 50.0f);
    text->add_theme_color_override("font_color", UiKit::INK);
    text->set_mouse_filter(MouseFilter::Ignore);
    // The tail points left toward the portrait; its fill covers the panel's rim where they meet.
    auto* edge = panel->make_child<Polygon2D>("TailEdge");
    edge->set_color(UiKit::INK);
    edge->set_polygon({{3.0f, 26.0f}, {-TAIL_REACH, 44.0f}, {3.0f, 62.0f}});
    auto* tail = panel->make_child<Polygon2D>("Tail");
    tail->set_color({1, 1, 1, 1});
    tail->set_polygon({{8.0f, 33.0f}, {-TAIL_REACH + 9.0f, 44.0f}, {8.0f, 55.0f}});
    return bubble;
}
