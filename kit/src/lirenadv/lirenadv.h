// The advanced renderer module (module 32, "lirenadv"): the entry, its
// pass, control and callback codes, and the renderer context the entry
// and its two scan-line classes share. The z-buffer class resolves one
// sample per pixel span by span ("Preview", "Intermediate", "Simple",
// "Shadow Map"); the A-buffer class keeps per pixel a list of fragments
// with 32-sample coverage masks and composites them front to back
// ("Full"). Both run on the standard renderer's scan-line engine, with
// polygon and edge records that embed the engine's own.
#pragma once

#include "lirenstd.h"
#include "ra_abuf.h"
#include "ra_zbuf.h"

LI_EXPORT LtStatus LiEntryAdvancedRenderer(LtNat32 query, LtData *answer);

enum : LtNat32
{
    kRlAdvancedModule = 32,
    // Passes.
    kRlAdvancedPreview = 0x200001,
    kRlAdvancedFull = 0x200002,
    kRlAdvancedShadowMap = 0x200003,
    kRlAdvancedIntermediate = 0x200004,
    kRlAdvancedSimple = 0x200005,
    // Controls.
    kRlAdvancedZBufferInterruptStart = 0x200001,
    kRlAdvancedZBufferInterruptReload = 0x200002,
    kRlAdvancedABufferInterruptStart = 0x200003,
    kRlAdvancedABufferInterruptReload = 0x200004,
    kRlAdvancedMergeThreshold = 0x200005,
    kRlAdvancedFacingThreshold = 0x200006,
    // Fragment callbacks.
    kRlAdvancedFragmentPixelPolygon = 0x200001,
    kRlAdvancedFragmentPrimitive = 0x200002,
    kRlAdvancedFragmentCoverage = 0x200003,
    kRlAdvancedFragmentSampleRuns = 0x200004,
};

typedef void *(*LtFragmentPixelPolygonFunc)(void);
typedef void *(*LtFragmentPrimitiveFunc)(void);
typedef double (*LtFragmentCoverageFunc)(void);
typedef LtStatus (*LtFragmentSampleRunsFunc)(double *runs);

// Records of the z-buffer class: the engine's first, then the sweep's.
struct RlZClassPolygon
{
    RlScanLinePolygon engine;
    RlZBufferPolygon z;
    void *scratchVertex;
    LtInt32 liveEdges;
};
struct RlZClassEdge
{
    RlScanLineEdge engine;
    RlZBufferEdge z;
};

// Records of the A-buffer class: the engine's first, then the walk's.
struct RlAClassPolygon
{
    RlScanLinePolygon engine;
    RlABufferPolygon a;
    void *scratchVertex;
};
struct RlAClassEdge
{
    RlScanLineEdge engine;
    RlABufferEdge a;
};

typedef void *(*RlAdvancedPixelWriter)(void *destination, const double *colour);
typedef void *(*RlAdvancedBackgroundFiller)(void *destination, LtNat32 count);

// The renderer context: one per process, from initialise to terminate.
struct RlAdvancedContext
{
    LtNat32 passCode;
    LtNat32 passIndex;
    // 1 while "Full" runs, 0 while another pass runs, 2 after a pass.
    LtNat32 fullPass;
    LtNat32 entryNumber;
    void *background, *foreground;
    LtScanLineClass zClass, aClass;
    RlFreeList *zPolygons, *zEdges, *aPolygons, *aEdges;
    LtNat32 interrupt[2][2];
    double mergeThreshold, facingThreshold;
    RlCoverageTable table;
    // The engine's line buffer while a band runs (class control 0xC000B).
    unsigned char *lineBuffer;
    // The z-buffer class's working data of a band.
    RlEdgeLists zLists;
    RlZBufferContext zBuffer;
    LtStatus zStatus;
    bool shadow;
    // The A-buffer class's.
    RlABufferContext aBuffer;
    LtNat32 nextKey;
    // What the standard renderer writes pixels with, fetched at band begin.
    RlAdvancedPixelWriter writer;
    RlAdvancedBackgroundFiller filler;
    // The shading globals' pixel alpha, column and u, or the module's own
    // when the shading services are absent.
    double ownAlpha;
    LtInt32 ownColumn;
    double ownU;
    // The render status word and the ray-trace core's state setter.
    LtNat32 *statusWord;
    LtFunc rayState;
    LtFunc ambient;
};

RlAdvancedContext *RlAdvancedContextGet();
// Class set-up and tear-down (at initialise and terminate).
LtStatus RlZBufferClassCreate(RlAdvancedContext *context);
LtStatus RlABufferClassCreate(RlAdvancedContext *context);
void RlAdvancedClassesDestroy(RlAdvancedContext *context);
