// The kit's current rendering state as a whole: what a render that borrows
// the application's state (a material bake) must give back exactly as it
// found it.
#pragma once

#include "liview.h"
#include "sn_lower.h"

struct KitRenderState
{
    LtGeometryState geometry;
    LtShaderReference *lights;
    LtReference *primitives;
    LtView view;
    LtNat32 width, height;
    double aspect;
    LtShader background;
    _LtDriver *driver;
    void *driverImage;
    void *pipeline;
    LtNat32 refresh;
    double scale;
    bool operator==(const KitRenderState &) const = default;
};

// The state now; driverImage is the current driver's image as the program's
// driver module tells it.
inline KitRenderState CurrentKitRenderState(void *driverImage)
{
    KitRenderState s{};
    s.geometry = LiGeometryStateGet();
    s.lights = LiLightListGet();
    s.primitives = LiPrimitiveListGet();
    s.view = LiViewGet();
    if (s.view)
        LiViewGetResolution(s.view, &s.width, &s.height, &s.aspect);
    s.background = LiBackgroundGet();
    s.driver = LiDriverGet();
    s.driverImage = driverImage;
    LtData d{};
    LiControlGet(0x50023, &d);
    s.pipeline = d.value.ptr;
    LiControlGet(0x20005, &d);
    s.refresh = d.value.n32;
    LiControlGet(0x20004, &d);
    s.scale = d.value.d;
    return s;
}
