// The render-style entity class (class 17, "render-style"): an entity that
// holds a render-style interface shader through a shader description, the
// shader made from it for rendering, a thumbnail image and a few style
// flags the renderers read. Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_shdes.h"

constexpr LtNat32 kRlRenderStyleClass = 17;
// The caller-defined archive tag "RenderStyleEntity".
constexpr LtNat32 kRlRenderStyleTag = 0x170018;
// The only style flags kept.
constexpr LtNat32 kRlRenderStyleFlagMask = 0x19;
// The style's post-process list (LtGenericPtr): a ring of post-process
// shaders (class 0x440001) that session views run over what they render
// with the style. A set keeps copies of the shaders given; a get answers
// the style's own ring, which stays the style's.
constexpr LtNat32 kRlRenderStylePostprocess = 0x110800A;

class LcUnknownElement;

// The private record of a render-style entity, from the class's free list.
struct RlRenderStyleRecord
{
    // Owned: the description of the style's interface shader, the shader
    // made from it for rendering (none until the entity is updated), the
    // thumbnail, what the stored archive form held that this kit does not
    // know, and the post-process list with its shaders (none when empty).
    LtShaderDesc description;
    LtShader shader;
    LtImage preview;
    LtNat32 styleFlags;
    LcUnknownElement *preserved;
    LtShaderReference *postprocess;
};

// The class's lifecycle, each given the place in the session manager's
// state that holds the class's free list of records.
LtStatus RlRenderStyleClassInitialise(RlFreeList **slot);
LtStatus RlRenderStyleClassPurge(RlFreeList **slot);
LtStatus RlRenderStyleClassTerminate(RlFreeList **slot);
