// The kit's OpenGL utility module (module 142, "liglutil"): small drawing
// services for the session views and applications, all reached through
// numbered callbacks: the viewport read into a kit image, an axes triad in
// the viewport's bottom-left corner, on-screen symbols for placing a light
// (markers, a cone outline and range spheres), and a translucent image
// tiled over the viewport. Everything draws into the current OpenGL
// context.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    kRlGLUtilModule = 142,
    RL_GLUTIL_WATERMARK_CREATE = 0x8E0001,
    RL_GLUTIL_WATERMARK_DESTROY = 0x8E0002,
    RL_GLUTIL_WATERMARK_DRAW = 0x8E0003,
    RL_GLUTIL_LIGHT_SYMBOL_CREATE = 0x8E0004,
    RL_GLUTIL_LIGHT_SYMBOL_DESTROY = 0x8E0005,
    RL_GLUTIL_LIGHT_SYMBOL_DRAW = 0x8E0006,
    RL_GLUTIL_AXES_CREATE = 0x8E0007,
    RL_GLUTIL_AXES_DESTROY = 0x8E0008,
    RL_GLUTIL_AXES_DRAW = 0x8E0009,
    RL_GLUTIL_IMAGE_HOLDER_CREATE = 0x8E000A,
    RL_GLUTIL_IMAGE_HOLDER_DESTROY = 0x8E000B,
    RL_GLUTIL_IMAGE_READ = 0x8E000C,
};

struct RlGLUtilWatermark
{
    unsigned char *pixels; // RGBA, rows bottom-up
    LtNat32 width, height;
    LtInt32 x, y;
    LtNat32 columns, rows;
};

// Filled by the caller before each draw.
struct RlGLUtilLightSymbol
{
    double light[3];
    bool marker;
    double target[3];
    bool hasTarget;
    double coneAngle;
    bool ranges;
};

struct RlGLUtilAxes;

struct RlGLUtilImageHolder
{
    LtImage image;
};

LI_EXPORT LtStatus LiEntryGLUtil(LtNat32 query, LtData *answer);

RlGLUtilWatermark *RlGLUtilWatermarkCreate(LtImage image, LtInt32 x, LtInt32 y, LtNat32 columns, LtNat32 rows,
                                           double opacity);
LtStatus RlGLUtilWatermarkDestroy(RlGLUtilWatermark *record);
LtStatus RlGLUtilWatermarkDraw(RlGLUtilWatermark *record);
RlGLUtilLightSymbol *RlGLUtilLightSymbolCreate();
LtStatus RlGLUtilLightSymbolDestroy(RlGLUtilLightSymbol *record);
LtStatus RlGLUtilLightSymbolDraw(RlGLUtilLightSymbol *record);
RlGLUtilAxes *RlGLUtilAxesCreate();
LtStatus RlGLUtilAxesDestroy(RlGLUtilAxes *record);
LtStatus RlGLUtilAxesDraw(RlGLUtilAxes *record);
RlGLUtilImageHolder *RlGLUtilImageHolderCreate();
LtStatus RlGLUtilImageHolderDestroy(RlGLUtilImageHolder *holder);
LtStatus RlGLUtilImageRead(RlGLUtilImageHolder *holder);
// The shared axes record light symbols draw (none before the first light
// symbol is made).
RlGLUtilAxes *RlGLUtilSharedAxes();
