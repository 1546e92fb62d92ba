// Forks and the tutorial in DayDirector: the fork offer with its two bushes under signposts,
// the stop and the wait, the choice by a cut bush or by the wait running out, the fork line,
// the blink to the chosen path's theme; the repeated lessons, the burn lesson's nettle and
// the glints over marked things.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/math/basis.h"
#include "engine/math/transform_3d.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/ui/font.h"
#include "engine/ui/text_wrap.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/stretch_builder.h"
#include "game/strike/prim_kit.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"
#include "game/world/walk_rig.h"

namespace {

// Carries a fork from its offer to the chosen path, and also times the repeated lessons, the
// lesson nettle and the glints. offer_fork_ fills fork_ and puts two bushes into queue_;
// step_fork_ then holds the walker until a cut bush or the timeout leads to choose_fork_. That
// call stores the path, starts the blink and clears fork_. Several timers here (blink_,
// burn_again_) use a negative value for "not running", so any code that stops one must set it to
// -1, not 0.
constexpr double TWO_PI = 6.283185307179586;
const glm::vec3 SIGN_TEXT{0.1f, 0.08f, 0.06f};
const glm::vec3 SIGN_WOOD{0.5f, 0.36f, 0.2f};
const glm::vec3 SIGN_BOARD{0.95f, 0.9f, 0.75f};
const glm::vec3 GLINT_WHITE{1.0f, 0.98f, 0.85f};
constexpr int SHORT_FONT = 56;
constexpr float SHORT_PIXEL = 0.0022f;
constexpr int LONG_FONT = 40;

// Metres per font pixel, derived so that LONG_FONT pixels of text come out exactly SIGN_LINE_M
// tall; sign_height and make_bush must share it or board and text sizes drift apart.
float long_pixel() { return static_cast<float>(DayDirector::SIGN_LINE_M / LONG_FONT); }
// The long board's text width in font pixels.
float long_text_px() { return static_cast<float>((DayDirector::SIGN_W - 0.06) / long_pixel()); }

// The result has at least one element: empty text gives one empty line, and a trailing newline
// adds an empty last line, which sign_height counts as a full line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find('\n', from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

}  // namespace

bool DayDirector::tutorial_() const { return cfg.get_bool("tutorial", false); }

WeedStalk* DayDirector::burn_lesson() const { return burn_lesson_.get(); }

// Without a run state this answers false, so burns stay on.
bool DayDirector::kids_mode() const {
    const RunState* r = run.get();
    return r && r->setting_on("no_burns");
}

// ---- The offer, the wait and the choice --------------------------------------------------------

void DayDirector::offer_fork_(double at_d) {
    const OrderedDict& paths = cfg.get_object("paths");
    std::vector<std::string> known;
    // Names in fork_paths that have no entry in paths are dropped. If fewer than two remain there
    // is no offer, and fork_ keeps its former value.
    for (const std::string& id : cfg.get_names("fork_paths"))
        if (dict::find(paths, id)) known.push_back(id);
    const int n = static_cast<int>(known.size());
    if (n < 2) return;
    const int first = static_cast<int>(rng_.randi_range(0, n - 1));
    // The second index is 1 to n - 1 steps past the first, wrapped, so the two never coincide.
    // With n = 3, first = 2 and a roll of 1 it is (2 + 1 + 1) % 3 = 1.
    const int second = (first + 1 + static_cast<int>(rng_.randi_range(0, n - 2))) % n;
    ForkOffer offer;
    offer.d = at_d;
    offer.left = known[static_cast<size_t>(first)];
    offer.right = known[static_cast<size_t>(second)];
    fork_ = offer;
    fork_timer_ = 0.0;
    // Side -1 is the left path and +1 the right one. The same value travels in bush.side to
    // on_stalk_hit_, which hands it back to choose_fork_, so the signs must agree in all three
    // places.
    for (int side : {-1, 1}) {
        const std::string& id = side < 0 ? offer.left : offer.right;
        const OrderedDict* p = dict::find(paths, id);
        StretchItem bush;
        bush.type = "bush";
        bush.kind = "fork_bush";
        bush.x = side * BUSH_X;
        bush.side = side;
        bush.d = at_d;
        bush.cluster = -2;
        // The sign shows the path's label, or the bare id when the path is not an object or
        // carries no label.
        bush.label = p && p->is_object() ? dict::get_string(*p, "label", id) : id;
        queue_.push_back(bush);
    }
    // Appending breaks the order by distance, so the queue is sorted again. The sort is stable:
    // items at the same d, the two bushes among them, keep the order in which they were queued.
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](const StretchItem& a, const StretchItem& b) { return a.d < b.d; });
    fork_offered.emit(offer.left, offer.right);
}

void DayDirector::step_fork_(double delta) {
    // Set on each step, so the walker stays put for as long as this method is being called.
    rig->speed = 0.0;
    fork_timer_ += delta;
    const bool tutorial = tutorial_();
    if (tutorial) step_lesson_("fork", delta);
    const double wait = tutorial ? TUTORIAL_FORK_WAIT : cfg.get_real("fork_wait_sec", 6.0);
    // Running out of time counts as a choice of the left side.
    if (fork_timer_ >= wait) choose_fork_(-1);
}

void DayDirector::choose_fork_(int side) {
    // Makes repeated calls harmless: without an offer, or once a side is taken, nothing happens.
    if (!fork_ || fork_->chosen) return;
    if (fork_->j) {
        choose_junction_(side);
        return;
    }
    // Set before the signal below, so a call that comes back in before fork_.reset() returns at
    // the top.
    fork_->chosen = true;
    path_id = side < 0 ? fork_->left : fork_->right;
    const OrderedDict* p = dict::find(cfg.get_object("paths"), path_id);
    has_path_ = p && p->is_object();
    path_ = has_path_ ? PathConfig(*p) : PathConfig();
    // A zero or negative path_stretches still gives the path one stretch.
    path_left_ = static_cast<int>(std::max<int64_t>(1, cfg.get_int("path_stretches", 2)));
    path_first_ = true;
    // A bush may be cut before the walk has come to a stop; then the mode is left as it is.
    if (mode == Mode::Fork) mode = Mode::Walk;
    blink_theme_ = has_path_ ? path_.get_string("theme", "dacha") : std::string("dacha");
    // Any value from 0 up makes step_blink_ run; the theme itself changes only there, once the
    // screen is black.
    blink_ = 0.0;
    // Both bushes go at once, the cut one too.
    size_t kept = 0;
    // Compacts live_ in place and keeps the order of what stays. drop_entry takes the node out of
    // by_node_ and queues its deletion; the record itself goes when a later one is moved over it
    // or at the resize. Pointers to bush records are invalid afterwards.
    for (size_t i = 0; i < live_.size(); ++i) {
        if (live_[i]->item.type == "bush") {
            drop_entry(*live_[i]);
            continue;
        }
        if (kept != i) live_[kept] = std::move(live_[i]);
        ++kept;
    }
    live_.resize(kept);
    // Sent while fork_ still exists and path_id, path_ and path_left_ already describe the new
    // path.
    fork_taken.emit(side < 0 ? -1 : 1, path_id);
    fork_.reset();
    // Comes last, when the choice is fully stored, and is skipped if there is no further stretch
    // or it has been built already.
    if (stretch + 1 < stretch_count() && !next_built_) build_next_();
}

void DayDirector::fork_line_() {
    // Speaks once per offer, from FORK_CALL before the fork onward; the called flag stops repeats
    // on later frames.
    if (!fork_ || fork_->called || distance < fork_->d - FORK_CALL) return;
    fork_->called = true;
    say(fork_->j && !tutorial_() ? "signs" : "fork", true);
}

void DayDirector::step_blink_(double delta) {
    if (blink_ < 0.0) return;
    // Comparing the time before and after the step makes the theme change once per blink, whatever
    // the frame length. Even a frame that jumps past BLINK_END changes it, since this test comes
    // before the end test.
    const double before = blink_;
    blink_ += delta;
    if (before <= BLINK_IN && blink_ > BLINK_IN) world_set_theme_(blink_theme_, true);
    ColorRect* rect = blink_rect.get();
    if (blink_ >= BLINK_END) {
        blink_ = -1.0;
        if (rect) rect->hide();
        return;
    }
    // Without a rectangle the timer and the theme change still run; only the darkening is missing.
    if (!rect) return;
    double alpha = 1.0;
    // Alpha rises from 0 to 1 until BLINK_IN, stays at 1 until BLINK_HOLD and falls back to 0 at
    // BLINK_END.
    if (blink_ < BLINK_IN)
        alpha = blink_ / BLINK_IN;
    else if (blink_ >= BLINK_HOLD)
        alpha = 1.0 - (blink_ - BLINK_HOLD) / (BLINK_END - BLINK_HOLD);
    rect->set_color(glm::vec4(0.0f, 0.0f, 0.0f, static_cast<float>(std::clamp(alpha, 0.0, 1.0))));
    rect->show();
}

// ---- The bush and its signpost -------------------------------------------------------------------

double DayDirector::sign_height(const std::string& label) {
    // Height in metres of a long label, found by counting lines after wrapping. Two written lines
    // of which the second wraps into two count as 3. Without a font nothing is wrapped and a line
    // is taken as 1.3 times the font size.
    const Font* font = Theme::get_default().default_font.get();
    const float size = static_cast<float>(LONG_FONT);
    const double line = font ? font->get_height(size) + SIGN_SPACING : 1.3 * size + SIGN_SPACING;
    int lines = 0;
    for (const std::string& part : split_lines(label)) {
        int n = 1;
        if (font) {
            TextWrapOptions opts;
            opts.size = size;
            opts.max_width = long_text_px();
            const WrappedText wrapped = wrap_text(font, part, opts);
            const double h = wrapped.height / std::max(1.0f, font->get_height(size));
            // The wrapped height divided by one line's height is rounded to a whole count, and an
            // empty part still takes one line.
            n = std::max(1, static_cast<int>(std::lround(h)));
        }
        lines += n;
    }
    return lines * line * long_pixel();
}

std::unique_ptr<WeedStalk> DayDirector::make_bush(int side, const std::string& label) const {
    std::unique_ptr<WeedStalk> bush = WeedFactory::make_fork_bush();
    // A line break in the label is what selects the long board; a one-line label gets the short
    // one, however many words it has.
    const bool long_sign = label.find('\n') != std::string::npos;
    auto sign = std::make_unique<Node3D>("Signpost");
    auto text = std::make_unique<Label3D>();
    text->set_name("Text");
    text->set_text(label);
    text->set_modulate(glm::vec4(SIGN_TEXT, 1.0f));
    text->set_outline_size(0);
    // Every board stands as a long one does, behind the bush with its top at sign_top: a short
    // one beside the bush 1.42 m up would stand 2 m ahead well above the eye's line, under the
    // HUD's top strip on a wide view and past both screen edges on a portrait one. A long board
    // is shifted toward the lane's centre; a short one stays over its bush, as wide as its
    // word, so the two never read as one board.
    float board_w = 0.78f, board_h = 0.3f, shift = 0.0f;
    if (long_sign) {
        text->set_font_size(LONG_FONT);
        text->set_pixel_size(long_pixel());
        text->set_autowrap(true);
        text->set_width(long_text_px());
        text->set_line_spacing(static_cast<float>(SIGN_SPACING));
        board_w = static_cast<float>(SIGN_W);
        // Uses the same font size, width and spacing as the text set above, so the board fits the
        // wrapped lines with 0.07 m to spare.
        board_h = static_cast<float>(sign_height(label) + 0.07);
        shift = static_cast<float>(-side * SIGN_IN);
    } else {
        text->set_font_size(SHORT_FONT);
        float pixel = SHORT_PIXEL;
        if (const Font* font = Theme::get_default().default_font.get()) {
            // A long word shrinks to the widest board rather than run past its edges.
            const float room = static_cast<float>(SIGN_W) - 0.1f;
            const float px = font->measure(label, static_cast<float>(SHORT_FONT));
            if (px * pixel > room) pixel = room / px;
            // The board is the text plus 0.1 m, kept between 0.5 m and SIGN_W. A word 200 px wide
            // gives 200 * 0.0022 + 0.1 = 0.54 m; one of 150 px gives 0.43 m and is widened to 0.5
            // m.
            board_w = std::clamp(px * pixel + 0.1f, 0.5f, static_cast<float>(SIGN_W));
        }
        text->set_pixel_size(pixel);
    }
    const bool portrait = view_is_portrait_();
    // The board hangs from its top edge, so a taller label grows downward and the post below it
    // gets shorter.
    const float board_mid = static_cast<float>(sign_top(portrait)) - board_h * 0.5f;
    const glm::vec3 post(0.0f, 0.0f, static_cast<float>(-SIGN_BACK));
    const float bottom = board_mid - board_h * 0.5f;
    PrimKit::add(sign.get(), PrimKit::box(), SIGN_WOOD,
                 PrimKit::place(post + glm::vec3(0.0f, bottom * 0.5f, 0.0f), glm::vec3(0.07f, bottom, 0.07f)));
    const glm::vec3 board_at = post + glm::vec3(shift, board_mid, 0.03f);
    PrimKit::add(sign.get(), PrimKit::box(), SIGN_BOARD, PrimKit::place(board_at, glm::vec3(board_w, board_h, 0.04f)));
    // The board is centred at 0.03 and 0.04 thick, so its face lies at 0.05; the text sits 0.01 in
    // front of it and does not flicker against it.
    text->set_position(post + glm::vec3(shift, board_mid, 0.06f));
    sign->add_child(std::move(text));
    // In a portrait view the signpost shrinks round its foot, its top kept, and moves left,
    // the right one further, off the stick the hands hold on the right, so both boards fit.
    if (portrait) {
        // The offset below holds the height SIGN_TOP in place: k * SIGN_TOP + SIGN_TOP * (1 - k) =
        // SIGN_TOP.
        const float k = static_cast<float>(SIGN_PORTRAIT_SCALE);
        sign->set_scale(glm::vec3(k));
        sign->set_position(glm::vec3(static_cast<float>(-SIGN_PORTRAIT_LEFT - (side > 0 ? SIGN_PORTRAIT_STICK : 0.0)),
                                     static_cast<float>(SIGN_TOP * (1.0 - SIGN_PORTRAIT_SCALE)), 0.0f));
    }
    // The bush owns its signpost from here on, so dropping the bush removes both.
    bush->add_child(std::move(sign));
    return bush;
}

// ---- Lessons ---------------------------------------------------------------------------------------

void DayDirector::step_lesson_(const std::string& lesson, double delta) {
    // A change of lesson only starts the wait, so this method speaks repeats and not the first
    // saying. Passing an empty lesson clears the memory, and the same lesson later waits its full
    // time again.
    if (lesson != lesson_now_) {
        lesson_now_ = lesson;
        lesson_wait_ = 0.0;
        return;
    }
    if (lesson.empty()) return;
    lesson_wait_ += delta;
    if (lesson_wait_ < LESSON_AGAIN_SEC) return;
    lesson_wait_ = 0.0;
    say(lesson, true);
    if (lesson == "tut_tuft") hint_start_();
}

void DayDirector::spring_nettle_() {
    if (burn_lesson_taught_ || burn_springs_ >= BURN_SPRINGS || cfg.get_bool("no_burns", false) || kids_mode())
        return;
    // Counted before the spawn, so an attempt that yields no nettle still uses up one of the
    // BURN_SPRINGS tries.
    burn_springs_ += 1;
    StretchItem item;
    item.type = "weed";
    item.kind = "nettle";
    // Springs 0.24 to the right of the walker but inside the lane: at 1.2 the sum 1.44 is cut to
    // 1.3.
    item.x = std::clamp(walker_x_() + 0.24, -1.3, 1.3);
    item.d = distance + 0.45;
    item.cluster = -5;
    item.variant = 0;
    item.no_slow = true;
    item.lesson_burn = true;
    Node3D* node = spawn_item(item);
    // A null node casts to null; then burn_lesson_out_ stays false and step_tutorial_ starts no
    // timer for another one.
    auto* nettle = dynamic_cast<WeedStalk*>(node);
    // It grows in from 5 % even at the very start of a run.
    if (node && node->get_scale().x >= 1.0f) grow(node);
    burn_lesson_ = Handle<WeedStalk>(nettle);
    burn_lesson_out_ = nettle != nullptr;
    burn_again_ = -1.0;
}

void DayDirector::step_tutorial_(double delta) {
    if (burn_lesson_out_ && !burn_lesson_taught_) {
        WeedStalk* nettle = burn_lesson_.get();
        // The nettle is gone, cut or harmless before it taught anything, so it is forgotten and
        // the timer for the next one starts.
        if (!nettle || nettle->is_queued_for_deletion() || nettle->is_felled() || nettle->is_harmless()) {
            burn_lesson_.reset();
            burn_lesson_out_ = false;
            burn_again_ = BURN_RESPRING_SEC;
        }
    }
    if (burn_again_ >= 0.0) {
        burn_again_ -= delta;
        if (burn_again_ <= 0.0) {
            burn_again_ = -1.0;
            // If the timer runs out in another mode, this spring is passed over and the timer
            // stays off.
            if (mode == Mode::Walk) spring_nettle_();
        }
    }
    step_glints_(delta);
}

// ---- Glints --------------------------------------------------------------------------------------

void DayDirector::add_glint_(Node3D* over) {
    if (!over) return;
    auto star = std::make_unique<Node3D>("Glint");
    star->set_position(glm::vec3(0.02f, 0.24f, 0.0f));
    PrimKit::add(star.get(), PrimKit::box(), GLINT_WHITE,
                 PrimKit::place(glm::vec3(0.0f), glm::vec3(0.3f, 0.03f, 0.005f)), true);
    PrimKit::add(star.get(), PrimKit::box(), GLINT_WHITE,
                 PrimKit::place(glm::vec3(0.0f), glm::vec3(0.03f, 0.3f, 0.005f)), true);
    // Equals the resting scale in step_glints_, so the star does not jump on its first step.
    star->set_scale(glm::vec3(0.15f));
    Node3D* node = over->add_child(std::move(star));
    // The star belongs to the node it hangs over; the record holds only handles, which
    // step_glints_ checks on each pass.
    glints_.push_back(Glint{Handle<Node3D>(node), Handle<Node3D>(over), 0.0});
}

void DayDirector::step_glints_(double delta) {
    const Camera3D* camera = rig ? rig->get_camera() : nullptr;
    size_t kept = 0;
    for (size_t i = 0; i < glints_.size(); ++i) {
        // Works on a copy that is written back at the end of the pass; a record skipped by the
        // test below is thereby dropped from the list.
        Glint g = glints_[i];
        Node3D* star = g.node.get();
        Node3D* over = g.over.get();
        if (!star || !over || !over->is_inside_tree() || over->is_queued_for_deletion()) continue;
        g.t = std::fmod(g.t + delta, GLINT_PERIOD);
        // The sine is negative in the second half of the period, so the star flashes in the first
        // half and rests at 0.15 in the second. At a quarter of the period the scale is 1; at a
        // twelfth it is 0.15 + 0.85 * 0.25 = 0.3625.
        const double flash = std::max(0.0, std::sin(TWO_PI * g.t / GLINT_PERIOD));
        const float scale = static_cast<float>(0.15 + 0.85 * flash * flash);
        // Face the camera, rolled about the line of sight; the parent's turn is undone.
        Basis facing;
        glm::vec3 sight(0.0f, 0.0f, 1.0f);
        if (camera) {
            const glm::vec3 to_eye = camera->get_global_position() - star->get_global_position();
            // With the eye practically on the star there is no direction to normalize, and the
            // default sight along z is kept.
            if (glm::length(to_eye) > 1e-4f) sight = glm::normalize(to_eye);
        }
        // The roll starts over when t wraps, which falls in the resting half, where the star is
        // smallest.
        facing = Basis::looking_at(-sight).rotated_local(glm::vec3(0.0f, 0.0f, 1.0f), static_cast<float>(0.8 * g.t));
        // Only the parent's rotation is taken out; orthonormalized drops its scale, so a parent
        // that is still growing also scales its star.
        const Basis parent = over->get_global_transform().basis.orthonormalized();
        star->set_basis((parent.inverse() * facing).scaled_local(glm::vec3(scale)));
        glints_[kept++] = g;
    }
    glints_.resize(kept);
}
