// evening_frame.h: EveningFrame, the full-screen painted picture behind the evening's three
// picture pages: art/evening/<kind>_<variant + 1>.jpg, else the kind's common <kind>.jpg,
// cropped to cover any screen shape around a focus point 30 % from the top; on screens much
// wider than the picture it stands at full height, its sides melting into a blurred copy of
// itself. Every show_kind fades it up from a quarter brightness over FADE_SEC, and a night
// shade darkens the lower part so the narration card there reads well.
// Contract: a control that fills its parent, ignores the pointer, clips and draws itself;
// its per-frame update (scaled frame time) runs only while fading. The picture and its
// blurred copy are decoded when shown and let go when the evening closes (release); a
// picture with no blurred copy is remembered as such. No picture at all leaves the night colour without a shade. Sizes in
// view units; main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"
#include "engine/ui/image.h"

class CanvasTexture;

class EveningFrame : public Control {
public:
    static constexpr std::array<std::string_view, 3> KINDS{"table", "kitchen", "bed"};
    static constexpr glm::vec4 NIGHT{0.07f, 0.06f, 0.14f, 1.0f};
    static constexpr glm::vec2 FOCUS{0.5f, 0.3f};
    static constexpr float SHADE_FROM = 0.5f;   // share of the height where the shade starts
    static constexpr float SHADE_FULL = 0.92f;  // and where it reaches full strength
    static constexpr float SHADE_ALPHA = 0.78f;
    static constexpr float WIDE_AT = 1.12f;     // wide: frame aspect > picture aspect × this
    static constexpr int BLUR_SIDE = 20;        // px width of the blurred copy
    static constexpr float SIDE_GLOW = 0.5f;    // brightness of the blurred copy
    static constexpr float MELT = 0.14f;        // share of the picture's width melting at each side
    static constexpr double FADE_SEC = 0.45;
    static constexpr float DIM = 0.25f;         // brightness at the start of a fade

    EveningFrame();
    const char* get_class_name() const override { return "EveningFrame"; }

    std::string folder = "art/evening/";
    std::string kind = "table";

    // Shows kind k (`table` when k is none of KINDS) with its numbered picture for a variant
    // of 0 or more when that exists, else its common picture, else none; restarts the fade.
    void show_kind(std::string_view k, int variant = -1);
    // Lets the picture and its blur go (the page closed); kind and path stay for the record.
    void release();
    bool has_picture() const { return picture_ != nullptr; }
    const std::string& picture_path() const { return path_; }  // empty: none
    bool has_blur() const { return blur_ != nullptr; }
    bool is_wide() const;
    // Wide: the full-height rectangle of the picture, centred; otherwise the whole frame.
    CanvasRect picture_rect() const;
    // The part of the picture that covers the frame when not wide, in picture pixels.
    CanvasRect cover_source() const;
    double get_fade() const { return fade_; }
    float brightness() const { return DIM + (1.0f - DIM) * static_cast<float>(fade_); }

    // The blurred copy of a picture: halved while both sides exceed 2 × BLUR_SIDE, then
    // resized to BLUR_SIDE × max(2, round(BLUR_SIDE × h / w)). Empty for an empty picture.
    static Image blur_of(const Image& picture);
    static void clear_cache_for_testing();

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    std::shared_ptr<CanvasTexture> picture_;
    std::shared_ptr<CanvasTexture> blur_;
    std::shared_ptr<CanvasTexture> ramp_;
    std::string path_;
    double fade_ = 1.0;
    bool shown_ = false;  // show_kind ran at least once
};
