// theme.h: named looks shared by controls: colours, constants (separations, margins, outline
// sizes), font sizes, fonts and styles, each filed under a control type ("Label", "Button")
// and a name ("font_color", "normal"). A control looks an item up in its own overrides, then
// in the nearest theme set on it or an ancestor, then in the default theme.
// The default theme holds the built-in look; it has no font until the app (or a test) gives
// it one with set_default_font, since fonts are resources. Main thread only.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/ui/font.h"
#include "engine/ui/style_box.h"

class Theme {
public:
    void set_color(std::string_view type, std::string_view name, glm::vec4 c);
    void set_constant(std::string_view type, std::string_view name, float v);
    void set_font_size(std::string_view type, std::string_view name, float px);
    void set_font(std::string_view type, std::string_view name, std::shared_ptr<Font> font);
    void set_stylebox(std::string_view type, std::string_view name, std::shared_ptr<StyleBox> style);

    std::optional<glm::vec4> get_color(std::string_view type, std::string_view name) const;
    std::optional<float> get_constant(std::string_view type, std::string_view name) const;
    std::optional<float> get_font_size(std::string_view type, std::string_view name) const;
    std::shared_ptr<Font> get_font(std::string_view type, std::string_view name) const;
    // nullopt: not set here; a set null style means "draw nothing".
    std::optional<std::shared_ptr<StyleBox>> get_stylebox(std::string_view type, std::string_view name) const;

    // Overrides on controls are themes under the type "": these undo one.
    void erase_color(std::string_view name) { erase(colors_, key("", name)); }
    void erase_stylebox(std::string_view name) { erase(styles_, key("", name)); }
    void erase_font_size(std::string_view name) { erase(font_sizes_, key("", name)); }

    // Fallbacks for items no type sets.
    std::shared_ptr<Font> default_font;
    float default_font_size = 46.0f;

    static Theme& get_default();
    static void set_default_font(std::shared_ptr<Font> font) { get_default().default_font = std::move(font); }

private:
    // Main thread only: the key lives in one shared buffer until the next call.
    static const std::string& key(std::string_view type, std::string_view name);
    template <class M>
    static void erase(M& m, const std::string& k) {
        auto it = m.find(k);
        if (it != m.end()) m.erase(it);
    }
    std::map<std::string, glm::vec4, std::less<>> colors_;
    std::map<std::string, float, std::less<>> constants_;
    std::map<std::string, float, std::less<>> font_sizes_;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts_;
    std::map<std::string, std::shared_ptr<StyleBox>, std::less<>> styles_;
};
