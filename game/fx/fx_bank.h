// fx_bank.h: FxBank, the effects bank of the whole game, the app-wide object `Fx`: pooled
// one-shot particle bursts of seven kinds (sap, leaves, fluff, pollen, sparks, dust, chips)
// and eight floating 3D words that rise, swell, tilt and fade at a world point.
// Contract: main thread only. Made once at start-up (game/main/app_objects.h) and kept for
// the run; callers look it up by name and skip their effects when it is missing. Both pools
// are built when the bank enters the tree and never grow; a burst or a word allocates
// nothing. The bank ages on the scaled frame time (a hitstop slows it with the world) and
// stops while the game is paused. Bursts and words stand in world coordinates, so whoever
// moves the world (a day start, a junction re-base) calls clear().
// The bank holds no game rules: the caller picks the kind, the point, the direction and the
// strength. At most MAX_LIVE particles are counted alive: a burst counts its whole emitted
// count until its expiry (life + 0.05 s), with no per-particle bookkeeping.
// A word is fitted to the current camera and the window each frame (fx_bank_words.cpp): a hit
// near the eye gives no giant word, none leaves the window, and a new one steps clear of the
// others. Without a camera or a window words stand where they were put, at their own size.
// Units: metres, seconds, radians (the words' tilt).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/node.h"
#include "engine/render/render_types.h"

class Label3D;
class Particles3D;

class FxBank : public Node {
public:
    // One burst kind: particles of one burst at strength 1 (count), the fewest and the most
    // whatever the strength (lo, hi), the particles' lifetime and the kind's emitter pool.
    struct BurstSpec {
        const char* kind;
        int count, lo, hi;
        double life;
        int pool;
    };
    // In pool order: a kind's emitters sit next to each other.
    static constexpr std::array<BurstSpec, 7> SPECS{{
        {"juice", 12, 10, 15, 0.55, 6},
        {"leaves", 4, 3, 5, 1.5, 4},
        {"fluff", 20, 8, 30, 2.0, 3},
        {"pollen", 7, 4, 10, 1.1, 4},
        {"spark", 8, 4, 14, 0.3, 3},
        {"dust", 7, 4, 12, 0.6, 3},
        {"chips", 6, 4, 10, 0.8, 2},
    }};
    static constexpr int MAX_LIVE = 300;
    static constexpr int MAX_POPUPS = 8;
    static constexpr double POPUP_LIFE = 0.9;
    static constexpr double EXPIRY_PAD = 0.05;  // seconds an emitter stays counted past its life
    // On screen a word is at most this share of the window's height tall, stays this share of
    // the window (or the safe inset, if larger) inside its edges, and a new word moves clear of
    // the showing ones until they share at most POPUP_OVERLAP of the smaller.
    static constexpr double POPUP_MAX_SHARE = 0.1;
    static constexpr double POPUP_EDGE_SHARE = 0.02;
    static constexpr double POPUP_OVERLAP = 0.1;

    FxBank();
    ~FxBank() override;
    const char* get_class_name() const override { return "FxBank"; }

    // One burst of `kind` at the world point `pos`, thrown along `dir` (any length; zero means
    // up), `amount` the strength (1 gives the kind's count). An unknown kind: a warning.
    void burst(std::string_view kind, const glm::vec3& pos, const glm::vec3& dir = glm::vec3(0, 1, 0),
               double amount = 1.0);
    // One floating word at `pos` in `color` (its alpha is the fade's), `size` 1 the normal
    // word (clamped to 0.2..2). The ninth word takes the oldest label, even while it shows.
    void popup(const std::string& text, const glm::vec3& pos, const glm::vec4& color = glm::vec4(1.0f),
               double size = 1.0);
    // Stops every burst and hides every word at once; the turns and the clock go on.
    void clear();

    // Diagnostics.
    int get_live_particles() const;  // counted against the budget
    int get_active_emitters() const;
    int get_active_popups() const;
    double get_clock() const { return clock_; }

    // For tests and the preview: the emitter `index` of a kind (nullptr when out of range),
    // the word label `index`, and a word's tilt (radians) and size factor.
    Particles3D* get_emitter(std::string_view kind, int index) const;
    Label3D* get_popup_label(int index) const;
    double get_popup_tilt(int index) const;
    double get_popup_size(int index) const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    struct Emitter {
        Particles3D* node = nullptr;
        int count = 0;
        double expiry = -1.0;
    };
    struct Word {
        Label3D* label = nullptr;
        double age = -1.0;
        double tilt = 0.0;
        double size = 1.0;
        double scale = 0.6;
        glm::vec3 base{0.0f};     // the word's own point, rising; drawn there plus the fit's shift
        glm::vec2 nudge{0.0f};    // window pixels, chosen when it appears, to clear the others
    };
    // A word as the window shows it: centre and half extents in window pixels after the size
    // cap, the nudge and the edges; `ppm` window pixels per metre at its depth.
    struct ScreenBox {
        glm::vec2 centre{0.0f}, half{0.0f}, shift{0.0f};
        float ppm = 0.0f, scale_cap = 1.0f;
        bool valid = false;
    };
    struct KindSlot {
        int first = 0;
        int turn = 0;
    };

    static int kind_index(std::string_view kind);
    void build_pools();
    void make_resources();
    void face_camera(Word& word);
    ScreenBox screen_box(const Word& word) const;
    void step_clear(Word& word);
    int live_except(int emitter) const;

    std::vector<Emitter> emitters_;
    std::array<KindSlot, SPECS.size()> kinds_{};
    std::array<Word, MAX_POPUPS> words_{};
    int next_word_ = 0;
    bool flip_ = false;
    double clock_ = 0.0;

    // Render resources, made on the server active at build time (none without one).
    uint64_t server_serial_ = 0;
    std::vector<MaterialHandle> materials_;
    MeshHandle leaf_mesh_;
};
