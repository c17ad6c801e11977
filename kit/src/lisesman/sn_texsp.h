// The texture-space class (class 13): an entity holding a texture-space
// shader (class 0x50005, surface points to texture coordinates) in a
// shader description, and optionally a 2D layout after it, an "st layout"
// shader that offsets, scales, turns and flips the coordinates. The layout
// exists only while one of its values differs from its default; the
// entity's render shader is then a "concatenate" shader whose "3D to 2D"
// argument holds the texture-space shader and whose "2D to 2D" argument
// holds the layout. The class also keeps the kit's default texture-space
// shader, "auto axis". Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_shdes.h"

class LcUnknownElement;

// Shader-index numbers: the "st layout" entry and its arguments.
constexpr LtNat32 kRlStLayoutIndex = 1209;
constexpr LtNat32 kRlLayoutRotation = 1210, kRlLayoutScaleU = 1211, kRlLayoutScaleV = 1212,
                  kRlLayoutOffsetU = 1213, kRlLayoutOffsetV = 1214, kRlLayoutFlagFirst = 1215,
                  kRlLayoutWrap = 1224;

// Record flags: bits 0x1, 0x2 and 0x4 are the entity's own flags and mark
// arguments 1215 to 1217 as set; the top byte marks the other layout
// arguments as set. The layout is active while any of these bits is set.
constexpr LtNat32 kRlTextureSpaceLayoutBits = 0xFF000007;

struct RlTextureSpaceRecord
{
    LtShaderDesc description;
    // The prepared texture-space shader, or while a layout is active the
    // "concatenate" shader; or none.
    LtShader render;
    LtNat32 flags;
    LtImage preview;
    // Stored content of the element this kit does not interpret.
    LcUnknownElement *element;
};

// An entity holding a duplicate of the shader (the caller keeps its own);
// none when the shader cannot be had or memory runs out.
LI_EXPORT LtEntity RlTextureSpaceEntityCreate(const char *name, LtShader shader);
// The class's "auto axis" shader (the class keeps it), or none.
LI_EXPORT LtShader RlTextureSpaceDefaultShader(void);

LtStatus RlTextureSpaceClassInitialise();
LtStatus RlTextureSpaceClassPurge();
LtStatus RlTextureSpaceClassTerminate();
// Records of the class alive (for tests of freeing).
LtNat32 RlTextureSpaceRecordCount();
