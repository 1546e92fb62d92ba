// ui_kit.h: UiKit, the toolkit every page and overlay is built on: the palette and font
// sizes, the wide-screen rules (share and scale), the phone and safe-area checks, the
// lookups of the app-wide `Run` and `Voice`, the choice between a text and its softened
// variant, the JSON data loader, and factories for labels, buttons, panel styles, page
// columns, splits, tab rows, backdrops and spacers, with the pop and fade-in animations.
// Contract: class-level only, never instanced; main thread only. Sizes are view units (1080
// on the window's short side, see UiRoot); colours RGBA 0..1. Factories hand back new
// controls that the caller adds (column, backdrop and split add themselves and return a
// plain pointer). Lookups answer nullptr when the node is outside the tree or the object is
// missing; every caller skips what needs it. The two overrides (phone check, safe insets)
// are the kit's only state; the game never sets them, tests and the driver do.
// The tap button and page holder live in tap_button.h and page_holder.h.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/dict.h"

class BaseButton;
class BoxContainer;
class ColorRect;
class Control;
class HBoxContainer;
class Label;
class Node;
class PageHolder;
class RunState;
class StyleBoxFlat;
class TapButton;
class Tween;
class VBoxContainer;
class VoiceDirector;

class UiKit {
public:
    UiKit() = delete;

    // --- palette ---
    static constexpr glm::vec4 INK{0.07f, 0.07f, 0.1f, 1.0f};
    static constexpr glm::vec4 PAPER{0.98f, 0.94f, 0.84f, 1.0f};
    static constexpr glm::vec4 PAPER_DARK{0.9f, 0.84f, 0.7f, 1.0f};
    static constexpr glm::vec4 ACCENT{0.93f, 0.36f, 0.16f, 1.0f};
    static constexpr glm::vec4 GREEN{0.22f, 0.62f, 0.3f, 1.0f};
    static constexpr glm::vec4 RED{0.86f, 0.16f, 0.14f, 1.0f};
    static constexpr glm::vec4 NIGHT{0.1f, 0.11f, 0.2f, 1.0f};
    static constexpr glm::vec4 MUTED{0.36f, 0.34f, 0.36f, 1.0f};
    static constexpr glm::vec4 ON_DARK{0.96f, 0.93f, 0.86f, 1.0f};
    static constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};

    // --- font sizes ---
    static constexpr float MIN_PX = 40.0f;
    static constexpr float SMALL_PX = 40.0f;
    static constexpr float BODY_PX = 46.0f;
    static constexpr float BUTTON_PX = 52.0f;
    static constexpr float HEAD_PX = 72.0f;
    static constexpr float TITLE_PX = 120.0f;

    // --- layout ---
    static constexpr float COLUMN_W = 1080.0f;       // a narrow page column
    static constexpr float WIDE_COLUMN_W = 2150.0f;  // the widest page column
    static constexpr float WIDE_SCALE = 1.5f;        // page scale at a wide share of 1
    static constexpr float TAP_MIN = 96.0f;          // least height of a kit button
    static constexpr float HAND_VIEW_H = 1140.0f;    // reference view height of pages on wide phones
    static constexpr float HAND_HUD_H = 1080.0f;     // the same for the HUD and the encounter panel
    static constexpr float HAND_EDGE = 0.02f;        // least side margin of a wide phone page, share of width

    // --- screen shape ---
    // 0 (square or portrait) to 1 (width 1.35 times the height and wider).
    static float wide_share(glm::vec2 view);
    // 1 below a share of 0.5, then linear up to WIDE_SCALE at 1.
    static float wide_scale(glm::vec2 view);
    // The largest page scale: wide_scale, but on a phone once that is above 1, at least
    // view height / HAND_VIEW_H.
    static float wide_scale_max(glm::vec2 view);
    // A phone application (feature tag `mobile`); phone browsers do not count.
    static bool is_handheld();
    // The display's safe-area insets in view units: left, top, right, bottom; each at most
    // 20% of the view's side. Zeros outside the tree, off phones and without a display.
    static std::array<float, 4> safe_insets(const Node* from);

    // -1 asks the platform; 0 or 1 forces the phone check.
    static void set_handheld_override(int value);
    // Insets in window pixels that replace the display's; a negative first value asks the display.
    static void set_safe_insets_override(std::array<float, 4> insets_px);

    // --- app-wide objects ---
    static RunState* find_run(const Node* from);
    static VoiceDirector* find_voice(const Node* from);

    // --- text and data ---
    // The text to show: a non-record entry as its text form; a record's `bleep` when `bleep`
    // is on and it has one (as stored); else its `text` (empty when missing) through the
    // voice director's film censoring.
    static std::string pick(const Dict& entry, bool bleep);
    static std::string pick(const OrderedDict& entry, bool bleep);
    // The Russian form of a noun after the number n: `one` for 1, 21, 101 ("очко"), `few`
    // for 2-4, 22-24 ("очка"), `many` for 0, 5-20, 25 ("очков"). Only for the texts that
    // name it; the genitive texts ("Очков %d из %d нужных.") keep their own wording.
    static const std::string& plural(long long n, const std::string& one, const std::string& few,
                                     const std::string& many);
    // A whole data file parsed as a JSON object, in file order; an empty object (after
    // "UiKit: no file %s" or "UiKit: %s is not a JSON object") otherwise.
    static OrderedDict load_json(std::string_view path);

    // --- styles and widgets ---
    // Fill `bg`, corners `radius`, an INK border of `border`, inner margin `pad`.
    static std::shared_ptr<StyleBoxFlat> box(glm::vec4 bg, float radius = 28.0f, float border = 6.0f,
                                             float pad = 28.0f);
    // Word-wrapped text that lets the pointer through.
    static std::unique_ptr<Label> label(std::string text, float px = BODY_PX, glm::vec4 color = INK);
    // One line with an INK outline of max(8, px / 5) (whole-number division).
    static std::unique_ptr<Label> outlined(std::string text, float px, glm::vec4 color = WHITE);
    static int outline_for(float px);
    // A tap button at least max(min_h, TAP_MIN) high, wrapping its text, painted with `bg`.
    static std::unique_ptr<TapButton> button(std::string text, glm::vec4 bg = ACCENT, float px = BUTTON_PX,
                                             float min_h = 150.0f);
    // Restyles any button: normal, hover, pressed and disabled looks of `bg`, no focus frame,
    // INK text on light colours (BT.709 luminance above 0.6), white otherwise; the text inset
    // `pad`, above and below `pad_y` when that is not negative.
    static void paint_button(BaseButton& b, glm::vec4 bg, float pad = 24.0f, float pad_y = -1.0f);
    static bool is_light(glm::vec4 bg);
    // A rectangle over the whole parent that blocks the pointer; added to the parent.
    static ColorRect* backdrop(Node* parent, glm::vec4 color);
    // An empty control that lets the pointer through; with `expand` it takes the free height.
    static std::unique_ptr<Control> spacer(float min_h = 0.0f, bool expand = true);
    // Takes every child off the node now; each is freed at the end of the frame.
    static void clear(Node* node);

    // --- page structure ---
    // Adds a PageHolder "Column" (margins `margin`) to `parent` and returns the vertical box
    // inside it (spacing `gap`).
    static VBoxContainer* column(Node* parent, float margin = 48.0f, float gap = 24.0f);
    static PageHolder* holder_of(const Node* node);
    static bool is_wide_page(const Node* node);
    // Adds "Split" to the column, taking the free height, with "Left" and "Right" boxes:
    // stacked while the page is narrow, side by side (left weighted by `ratio`) while wide.
    static std::array<VBoxContainer*, 2> split(VBoxContainer* col, float gap = 32.0f, float ratio = 1.0f);
    // Keeps each part at the end of `wide_to` while the holder is wide, of `narrow_to` while not.
    static void move_when_wide(const std::vector<Control*>& parts, PageHolder* holder, BoxContainer* wide_to,
                               BoxContainer* narrow_to);
    // A row "Tabs" of PAPER buttons of equal width; a tap on button i calls on_pick(i).
    static std::unique_ptr<HBoxContainer> tabs(const std::vector<std::string>& names,
                                               std::function<void(int)> on_pick, float px = 46.0f);
    // Paints the tab at `index` ACCENT and the others PAPER (all of them for an index outside).
    static void pick_tab(Control* row, int index);

    // --- animation (on the scaled frame time) ---
    // From scale `big` about the centre back to 1 over `sec`, overshooting a little.
    static Tween* pop(Control* c, float big = 1.25f, float sec = 0.32f);
    // Opacity 0 to 1 over `sec`, sine ease-out.
    static Tween* fade_in(Control* c, float sec = 0.22f);
};
