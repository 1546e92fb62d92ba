// licence_texts.h: the outside code and the font the game ships, each with its licence
// notice, for the About page's credits and its licence pages. Everything else the game shows
// or plays (models, pictures, sounds, voices) is made by its own generators.
// Which notices apply depends on the build: SDL2 and libcurl only on the desktop, the
// Emscripten runtime only in the browser.
#pragma once
#include <string>
#include <vector>

struct LicenceNotice {
    std::string name;  // as the credits list it
    std::string what;  // one Russian line: what it does in the game, and its licence
    std::string text;  // the notice in full, copyright lines first
    bool desktop = true;
    bool web = true;
};

// Every notice, in the credits' order.
const std::vector<LicenceNotice>& licence_notices();
// The notices of the build that runs (web: the browser build).
std::vector<LicenceNotice> shipped_notices(bool web);
