// The advanced renderer's depth pass (action 0x200003 of module 32) as the
// shadow-map tests see it: the scene it renders is made of planes, boxes
// and spheres, built as kit meshes (a plane as a square 1000 a side, a
// sphere as 32 x 16 facets) and handed to the renderer as the geometry's
// render list when the next depth render starts; each depth render is
// seen through a wrap of LiExecute (the program links it with --wrap),
// which records the view module's current view and can raise the
// interrupt bit 0x40 during a chosen render or answer a status of its own
// in place of the render. Every other action goes to the kit unchanged.
#pragma once

#include "lishader.h"

#include <vector>

struct DepthShape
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

// The current view a depth render saw, read through the view module.
struct DepthRenderSeen
{
    LtNat32 projection;
    double size;
    LtNat32 width, height;
    double eye[3], at[3], up[3];
    double nearClip, farClip;
};

struct DepthPassRecord
{
    std::vector<DepthShape> scene;
    std::vector<DepthRenderSeen> renders;
    // Raises the interrupt bit 0x40 of the shading context during render
    // number interruptAt (counted from 1); 0 never.
    size_t interruptAt = 0;
    // A status answered in place of every render; 0 renders.
    LtStatus answer = 0;
};
DepthPassRecord &DepthPass();
// Frees the meshes made for the scene and clears the record.
void DepthPassReset();
