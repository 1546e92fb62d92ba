// Desktop keys: letters and digits come from their place on the keyboard, whatever layout is
// on, the way a browser's key codes give them; other keys from what they mean.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/input/input_event.h"
#include "engine/platform/sdl/sdl_backend.h"

namespace {

// SDL's scancodes (the USB usage ids) and keycodes used below.
constexpr int SC_A = 4, SC_D = 7, SC_F = 9, SC_Q = 20, SC_1 = 30, SC_0 = 39, SC_SPACE = 44, SC_LEFT = 80;
constexpr int SC_SEMICOLON = 51, SC_F5 = 62;
constexpr int32_t KEY_SPACE = 32, KEY_LEFT = 0x40000050, KEY_F5 = 0x4000003E;

}  // namespace

TEST(SdlKeys, LettersAndDigitsKeepTheirPlaceUnderAnyLayout) {
    struct Case {
        const char* name;
        int32_t keycode;
        int scancode;
        Key want;
    };
    const Case cases[] = {
        {"F, latin", 'f', SC_F, static_cast<Key>('F')},
        {"F, russian (а)", 0x430, SC_F, static_cast<Key>('F')},
        {"A, russian (ф)", 0x444, SC_A, static_cast<Key>('A')},
        {"D, russian (в)", 0x432, SC_D, static_cast<Key>('D')},
        {"A's place on azerty gives q", 'q', SC_A, static_cast<Key>('A')},
        {"Q's place on azerty gives a", 'a', SC_Q, static_cast<Key>('Q')},
        {"digit 1, french (&)", '&', SC_1, static_cast<Key>('1')},
        {"digit 0", '0', SC_0, static_cast<Key>('0')},
        {"a letter on a punctuation key", 'm', SC_SEMICOLON, Key::None},
        {"space", KEY_SPACE, SC_SPACE, Key::Space},
        {"left arrow", KEY_LEFT, SC_LEFT, Key::Left},
        {"F5", KEY_F5, SC_F5, Key::F5},
    };
    for (const Case& c : cases) EXPECT_EQ(sdl_key(c.keycode, c.scancode), c.want) << c.name;
}
