// A stand-in for the advanced renderer's depth render (action 0x200003 of
// module 32): a small ray caster over analytic planes, boxes and spheres
// that renders the view module's current view and hands each row of depth
// doubles, top row first, to the scan-line callback 0xC0001 (kept by a
// stand-in of the standard renderer, module 12). Perspective views record squared
// distances from the eye, orthographic views the distance along the view
// direction; texels without a surface hold 1e20.
#pragma once

#include "lishader.h"

#include <vector>

struct FakeDepthShape
{
    enum Kind
    {
        Plane,
        Box,
        Sphere
    } kind;
    // Plane: a point and the normal; box: minimum and maximum corners;
    // sphere: centre and (in b[0]) radius.
    double a[3], b[3];
};

// The current view a render saw, read through the view module.
struct FakeDepthRender
{
    LtNat32 projection;
    double size;
    LtNat32 width, height;
    double eye[3], at[3], up[3];
    double nearClip, farClip;
};

struct FakeDepthRendererRecord
{
    std::vector<FakeDepthShape> scene;
    std::vector<FakeDepthRender> renders;
    // Raises the interrupt bit 0x40 of the shading context during render
    // number interruptAt (counted from 1); 0 never.
    size_t interruptAt = 0;
    LtStatus answer = 0;
};
FakeDepthRendererRecord &FakeDepthRenderer();
// The renderer (module 32) and the scan-line callback's keeper (module 12).
LtStatus FakeDepthRendererEntry(LtNat32 query, LtData *answer);
LtStatus FakeScanLineEntry(LtNat32 query, LtData *answer);
