// The standard renderer module's state (module 12): its three scan-line
// classes with their shared free lists, the settings other renderers read
// (output format and pixel writers, subsample factor, output override,
// ambient term, ray limits, memory policy), and the working data of the
// spans: the active polygons, the line z-buffer and the span function of
// the current pass.
#pragma once

#include "rn_scan.h"

typedef void *(*LtStandardPixelWriter)(void *destination, const double colour[3]);
typedef void *(*LtStandardBackgroundFiller)(void *destination, LtNat32 count);
typedef void (*LtStandardSpanFunc)(RlScanLinePolygon *polygon, RlScanLineEdge *left, RlScanLineEdge *right,
                                   int32_t first, int32_t last);
typedef LtStatus (*LtStandardAmbientFunc)(LtNat32 kind, LtNat32 count, double weight, double *colour);

// Module 12's controls and callback slots.
enum : LtNat32
{
    kRlStandardModule = 12,
    kRlStandardFlat = 0xC0001,
    kRlStandardGouraud = 0xC0002,
    kRlStandardPhong = 0xC0003,
    kRlStandardSubsample = 0xC000E,
    kRlStandardOutputFormat = 0xC000F,
    kRlStandardStoredOnly = 0xC0012,
    kRlStandardMemoryFlags = 0xC0064,
    kRlStandardOverrideSlot = 0xC0001,
    kRlStandardPixelWriterSlot = 0xC0002,
    kRlStandardBackgroundSlot = 0xC0003,
    kRlStandardAmbientSlot = 0xC0011,
};
// Output formats.
enum : LtNat32
{
    kRlFormatBytes = 0xC0001,
    kRlFormatDoubles = 0xC0002,
    kRlFormatClamped = 0xC0003,
    kRlFormatRGBAClamped = 0xC0004,
    kRlFormatRGBA = 0xC0005,
};
// The largest subsample factor.
constexpr LtNat32 kRlStandardMaxSubsample = 16;

struct RlStandardState
{
    RlFreeList *edgeFreeList, *polygonFreeList;
    LtScanLineClass classes[3];
    LtNat32 pass;
    unsigned char *lineBuffer;

    // Controls: interrupt counters per class, subsample, format, the
    // stored-only control, ray limits (depths and contributions).
    LtNat32 interrupt[3][2];
    LtNat32 outputFormat;
    LtNat32 storedOnly;
    LtNat32 rayDepth[4];
    double rayContribution[4];

    // Callback slots: output override, pixel writer, background filler,
    // ambient term, memory-pressure test, memory-exhausted decision.
    LtFunc overrideSlot, writerSlot, backgroundSlot, ambientSlot, pressureSlot, decisionSlot;
    LtStandardPixelWriter writer;
    LtStandardBackgroundFiller background;
    LtStandardAmbientFunc ambient;

    // The spans: active polygons, the line z-buffer, the span function.
    RlScanLinePolygonList active;
    int32_t *zBuffer;
    LtStandardSpanFunc span;
    // The background colour as doubles and as bytes.
    double backgroundColour[3];
    unsigned char backgroundBytes[3];
    // Gouraud: the last vertex shaded and its colour.
    void *lastVertex;
    double lastColour[3];
    // Subsampling: the accumulation buffer (16-bit sums for bytes, doubles
    // otherwise) of one output line.
    void *accumulation;

    bool rayTracePresent;
};

// The per-context record of module 12: 0 in the main context, 1 in a
// context made later, with the address of that context's opacity.
struct RlStandardContext
{
    LtNat32 flag;
    double *opacity;
};

RlStandardState *RlStandardStateGet();
// Selects the pixel writer and background filler of the output format.
void RlStandardSelectWriters(RlStandardState *s);
// Puts the span callbacks into the three classes.
LtStatus RlStandardSpansInstall(RlStandardState *s);
// Installs the Gouraud pass as the image a tone map given no screen buffer
// measures, and takes it away again (when it is still the one installed).
void RlStandardToneMapRenderInstall();
void RlStandardToneMapRenderRemove();
// The byte a colour component becomes: 0 at or below 0, 255 at or above
// 1, otherwise trunc(c 255 + 0.5).
unsigned char RlStandardByte(double component);
