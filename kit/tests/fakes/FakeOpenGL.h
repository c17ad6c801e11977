// A stand-in for the OpenGL renderer (module 111) that records its
// invalidation calls: installed, it hands out its initialise call (which
// tells the kit the renderer's calls are bound), the shader invalidation
// (0x6F000E) and the material invalidation (0x6F0024).
#pragma once

#include "lisystem.h"

#include <utility>
#include <vector>

struct _LtShader;
struct _LtMaterial;

struct FakeOpenGLRecord
{
    // (shader, what) and (material, renderer bits), in call order.
    std::vector<std::pair<_LtShader *, LtNat32>> shaders;
    std::vector<std::pair<_LtMaterial *, LtNat32>> materials;
};
FakeOpenGLRecord &FakeOpenGL();
LtStatus FakeOpenGLEntry(LtNat32 query, LtData *answer);
