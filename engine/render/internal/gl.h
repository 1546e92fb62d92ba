// gl.h: the one include of GLES 3.0 / WebGL2 for this module (nothing else includes GL).
#pragma once
#include <GLES3/gl3.h>
