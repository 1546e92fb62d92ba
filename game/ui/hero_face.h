// hero_face.h: HeroFace, the hero's square portrait: one of eight expressions shown as a
// picture (art/face/<picture>.jpg), a timed expression over the lasting base, idle glances
// toward the nearest weed, a pop when the picture changes, small shakes for pain, rage and
// chewing, red burn blotches from 3 burns on, and green antiseptic dabs (zelenka) on the
// day-over page. The HUD shows one in its corner, the title a big grinning one, the day-over
// page a sad one with dabs; the speech bubble shows its picture for the hero's lines.
// Contract: a picture is decoded when first drawn (or when hold_every_picture() asks), halved
// down to FACE_PX (the most a face is drawn at), and shared by every face and the bubble that
// show it while any of them holds it; a face holds the pictures it has drawn until it dies or
// release_pictures(), and a picture no page holds any more is freed (a missing file is
// remembered as missing and falls back to the expression's own picture, then `idle`, then an
// empty framed square). Of the pictures it holds, a face keeps only the GPU_PICTURES it drew
// last uploaded, and none while hidden; the others keep their pixels and go up again when
// drawn. Times are the scaled frame time; the face draws in the largest square centred in its
// rectangle (200 × 200 asked when nothing sets a size), ignores the pointer and clips to
// itself. Main thread only.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/random.h"
#include "engine/ui/control.h"

class CanvasTexture;

class HeroFace : public Control {
public:
    static constexpr std::array<const char*, 8> EXPRESSIONS = {"idle", "look_left", "look_right", "grin",
                                                               "pain", "chew",      "rage",       "sad"};
    // laugh and wow come only with a timed expression; itchy and itchy_pain stand in for idle,
    // the looks and pain from BLOTCH_FROM burns on.
    static constexpr std::array<const char*, 4> EXTRA_PICTURES = {"laugh", "wow", "itchy", "itchy_pain"};
    static constexpr int BLOTCH_FROM = 3;
    struct Mark {
        float x, y, r;  // centre as fractions of the picture square, radius as a fraction of its width
    };
    static constexpr std::array<Mark, 9> BLOTCHES = {{{0.30f, 0.60f, 0.075f},
                                                      {0.70f, 0.58f, 0.070f},
                                                      {0.38f, 0.70f, 0.045f},
                                                      {0.60f, 0.33f, 0.045f},
                                                      {0.66f, 0.70f, 0.045f},
                                                      {0.27f, 0.47f, 0.040f},
                                                      {0.42f, 0.31f, 0.040f},
                                                      {0.74f, 0.46f, 0.040f},
                                                      {0.50f, 0.80f, 0.040f}}};
    static constexpr glm::vec4 SKY{0.56f, 0.8f, 0.95f, 1.0f};
    static constexpr glm::vec4 FRAME{0.07f, 0.07f, 0.1f, 1.0f};
    static constexpr glm::vec4 BURN{0.86f, 0.1f, 0.08f, 0.34f};
    static constexpr glm::vec4 ZELENKA{0.1f, 0.62f, 0.32f, 0.78f};
    static constexpr double POP_SEC = 0.16;
    static constexpr double GLANCE_SEC = 0.8;
    static constexpr double FIRST_GLANCE = 3.0;
    static constexpr double ZOOM = 1.06;

    HeroFace();
    const char* get_class_name() const override { return "HeroFace"; }

    static bool is_expression(std::string_view name);
    static bool is_extra_picture(std::string_view name);

    std::string base = "idle";
    int burns = 0;
    bool glances = true;
    // Where the nearest weed stands: below 0 left, above 0 right, 0 no preference.
    std::function<float()> glance_side;
    bool zelenka = false;

    // The lasting expression; ignored outside the eight or when it is the base already.
    void set_base(const std::string& expr);
    // A timed expression for max(0.05, sec) s; `picture_name` counts only when it is one of
    // the extra pictures. Not an expression: ignored.
    void show_for(const std::string& expr, double sec = 1.0, const std::string& picture_name = "");
    void set_burns(int n);
    void set_zelenka(bool on);
    // The timed expression while one runs, else the base.
    const std::string& current() const;
    // The name of the picture to show (an extra picture, the itchy stand-ins, or current()).
    std::string picture() const;
    // Red blotches and green dabs drawn over the picture shown now.
    int blotch_count() const;
    int dab_count() const;
    double get_timed_left() const { return timed_left_; }
    double get_glance_left() const { return glance_left_; }
    double get_pop_left() const { return pop_left_; }
    // The window of a picture of `size` pixels drawn now (zoom, shake, pop; kept inside).
    CanvasRect picture_window(glm::vec2 size) const;
    Random& get_random() { return rng_; }

    // Side in pixels a face picture is kept at: the HUD's face is drawn at 200 units, under 256
    // pixels on any window.
    static constexpr int FACE_PX = 256;
    // The picture art/face/<picture_name>.jpg at FACE_PX, or nullptr when missing (asked again
    // later: in the browser it may come with its package).
    static std::shared_ptr<CanvasTexture> texture_of(const std::string& picture_name);
    // A picture by resource path, halved while its width is at least twice `max_px` (0: as
    // stored); shared while someone holds it, decoded again after. `quiet` skips the warning
    // for an expected miss.
    static std::shared_ptr<CanvasTexture> cached_picture(const std::string& path, bool quiet = false, int max_px = 0);
    static void clear_cache_for_testing();
    // Bytes of decoded pictures held now (pixels of every picture some page still shows).
    static size_t held_picture_bytes();
    // GPU bytes of the pictures uploaded now (mip levels included).
    static size_t uploaded_picture_bytes();

    // Pictures a face keeps uploaded: the one shown and the last two before it (an idle glance
    // turns between three); a change to one of the others uploads its kept pixels again.
    static constexpr size_t GPU_PICTURES = 3;
    // Decodes now every picture the face can show, so none is decoded on the frame it first
    // shows (a decode takes several milliseconds; an upload of kept pixels a fraction of one).
    void hold_every_picture();
    // Lets go of every picture held (freed unless another page shows it).
    void release_pictures();
    // The pictures this face keeps uploaded, the one drawn last first.
    const std::vector<CanvasTexture*>& get_uploaded() const { return uploaded_; }

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    std::string timed_;
    std::string timed_picture_;
    double timed_left_ = 0.0;
    double clock_ = 0.0;
    double glance_left_ = FIRST_GLANCE;
    double pop_left_ = 0.0;
    std::string last_drawn_;
    bool drawn_once_ = false;
    // The pictures this face has drawn, by name (at most the 12 faces, a quarter MiB each).
    std::map<std::string, std::shared_ptr<CanvasTexture>, std::less<>> held_;
    std::shared_ptr<CanvasTexture> held(const std::string& picture_name);
    // Held pictures drawn last, the newest first; one pushed past GPU_PICTURES lets its GL copy go.
    std::vector<CanvasTexture*> uploaded_;
    void drawn(CanvasTexture* tex);
    Random rng_;
};
