// BuildFragmentGeometry: one fragment's drawing-layer geometry as kit
// primitives (a polygonal primitive, or a chain of polylines), cut against
// the view's clip planes, with the transform, material, texture space and
// primitive flags given. Null when nothing is built: no geometry, or a
// fragment lying wholly behind a clip plane.
#pragma once

#include "lisystem.h"

class LcLPickFrustum3f;
class LcOaFragment;
struct LtReference;
struct _LtMaterial;
struct _LtShader;
struct _LtTransform;

// What the conversion takes from the session: the clip planes (world
// coordinates), the sidedness the viewer's culling asks for, the line width
// and the flags set for the fragment's path.
struct ZurenderFragmentView
{
    const LcLPickFrustum3f *m_frustum = nullptr;
    int m_num_planes = 0;
    int m_two_sided = 1;
    unsigned m_line_width = 1;
    unsigned m_path_flags = 0;
};

// The fragment's flags that reverse its triangles: exactly one of them
// set swaps every triangle's first and third vertex.
constexpr unsigned kZurenderFlipFlags[2] = {0x10, 0x20};

// With the current session's view (none: no planes, two-sided, width 1).
LtReference *BuildFragmentGeometry(LcOaFragment *fragment, _LtTransform *transform, _LtMaterial *material,
                                   _LtShader *textureSpace, unsigned extraFlags);
// With the view given.
LtReference *BuildFragmentGeometry(LcOaFragment *fragment, _LtTransform *transform, _LtMaterial *material,
                                   _LtShader *textureSpace, unsigned extraFlags,
                                   const ZurenderFragmentView &view);
