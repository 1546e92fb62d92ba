// builtin_shaders.h: the prelude prepended to every program, and the programs the server
// needs even with no resource tree (standard material, final pass, plain sky).
// A program source holds both stages: `#ifdef VERTEX ... #endif` and `#ifdef FRAGMENT ... #endif`.
// Its `uniform T name = value;` lines are parameters with defaults (the loader strips the value).
#pragma once

namespace builtin_shaders {

extern const char* const prelude;
extern const char* const standard;
extern const char* const final_pass;
extern const char* const plain_sky;

}  // namespace builtin_shaders
