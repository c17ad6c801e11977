// Fragment lists of the anti-aliased pass: per pixel, one fragment per
// polygon that reaches it, each with a coverage mask and a depth range.
// The list is gathered in a growable array, sorted front to back, merged
// (one surface split into several polygons becomes one fragment; coplanar
// polygons share their common samples once) and composited front to back
// over the 32 samples with transparency, the background behind all.
// Every fragment is shaded at most once per pixel, and only when the
// compositing reaches it: what lies behind an opaque fragment is never
// shaded. Ties between polygons are broken by their 32-bit handle keys, so
// pictures do not change with where records happen to be allocated.
#pragma once

#include "ra_mask.h"

#include <cstddef>
#include <cstdint>

// Fragment flags.
constexpr LtNat32 kRlFragmentOpaque = 0x01, kRlFragmentShaded = 0x02, kRlFragmentOwnSample = 0x04,
                  kRlFragmentMerges = 0x08, kRlFragmentNeverMerges = 0x20, kRlFragmentEntryShade = 0x40,
                  kRlFragmentBackground = 0x80;
// Ray kinds of the ray table: all rays and transparency continuations are
// the two the compositing limits.
constexpr int kRlRayKinds = 6, kRlRayAll = 0, kRlRayTransparency = 3, kRlRayEye = 5;
// The fragment array starts with room for this many and grows by as many.
constexpr LtInt32 kRlFragmentArrayStep = 32;
// Fragments of one pixel beyond this are left out like an addition the
// array cannot grow for: compositing recurses once per fragment along the
// list, and damaged geometry (thousands of coincident polygons) must not
// run the stack out.
constexpr LtInt32 kRlFragmentPixelLimit = 1024;
// Layers compositing descends at most, whatever the ray-depth controls
// say: each layer can double the work on the samples two overlapping
// fragments share, so a huge depth control must not stall a pixel.
constexpr LtNat32 kRlCompositeLayerLimit = 12;

struct RlFragment
{
    LtNat32 flags;
    LtNat32 mask;
    double area;
    // Depth range in the current pixel, and at a covered run's last pixel.
    int64_t least, greatest;
    int64_t lastLeast, lastGreatest;
    // Depth step per pixel column (covered runs step both depths by it).
    int64_t stepX;
    double sampleX, sampleY;
    double colour[3], transparency[3], alpha;
    void *primitive;
    LtNat32 handleKey;
    double plane[4];
    // Set when the polygon could not be prepared for shading at this
    // pixel: none of its samples then counts as covered.
    bool unprepared;
    RlFragment *next;
    // The polygon record the fragment is part of (for the shading hook).
    void *owner;
};

struct RlRayKind
{
    LtNat32 maximumDepth;
    LtNat32 currentDepth;
    double minimumContribution;
};

struct RlFragmentContext;
// Shades a fragment at a compositing depth, leaving colour, transparency
// and alpha in it and marking it shaded.
typedef LtStatus (*RlFragmentShadeFunc)(RlFragmentContext *context, RlFragment *fragment, LtNat32 depth);
// The standard renderer's ambient-term function: (ray kind, depth, weight,
// colour out).
typedef LtStatus (*RlAmbientTermFunc)(LtInt32 kind, LtInt32 depth, double weight, double *colour);
// The standard renderer's pixel writer: writes one colour in the output
// format and answers the position after it.
typedef void *(*RlPixelWriterFunc)(void *destination, const double *colour);
// Sets a fragment without its own sample point at the pixel of a column.
typedef void (*RlFragmentPrepareFunc)(RlFragmentContext *context, RlFragment *fragment, LtInt32 column);
typedef void *(*RlReallocateFunc)(void *block, size_t size);

struct RlFragmentArray
{
    RlFragment **entries;
    LtInt32 count;
    LtInt32 capacity;
    RlFragment *head;
    // 0x20000006 once an addition was left out during this pass.
    LtStatus lost;
};

struct RlFragmentContext
{
    RlFragmentArray array;
    RlRayKind rays[kRlRayKinds];
    double layerWeight;
    double mergeThreshold;
    // The fragment behind all others, and whether a background or
    // foreground shader puts it in the list.
    RlFragment background;
    bool backgroundInUse;
    RlFragmentShadeFunc shade;
    RlFragmentShadeFunc shadeBackground;
    RlFragmentPrepareFunc prepare;
    RlAmbientTermFunc ambient;
    RlPixelWriterFunc writer;
    // The shading globals' pixel alpha, pixel column and u, and the step of
    // u per column.
    double *pixelAlpha;
    LtInt32 *pixelColumn;
    double *pixelU;
    double inverseWidth;
    // The fragment being shaded, which the fragment callbacks describe, and
    // whether the anti-aliased pass is running (they answer nothing
    // otherwise).
    RlFragment *current;
    bool fullPass;
    void *user;
};

// Composited result: colour, covered area, alpha.
struct RlCompositeResult
{
    double colour[3];
    double coverage;
    double alpha;
};

// Sets the ray table to its defaults (depth 10, contribution 0.05), the
// merge threshold to 0.99 and the background fragment to its reset state.
void RlFragmentContextReset(RlFragmentContext *context);
// The background fragment as every pixel starts it: full mask, area 1,
// farthest depths, opaque material, no transparency, alpha 0.
void RlFragmentBackgroundReset(RlFragment *background);

// The array: allocate with room for 32 (0x20000006 when that fails), free,
// empty for the next pixel.
LtStatus RlFragmentArrayCreate(RlFragmentArray *array);
void RlFragmentArrayFree(RlFragmentArray *array);
void RlFragmentArrayEmpty(RlFragmentArray *array);
// Appends a fragment; when the array cannot grow the fragment is left out,
// the array's lost status becomes 0x20000006 and that is answered.
LtStatus RlFragmentAdd(RlFragmentArray *array, RlFragment *fragment);
// Test hook: the reallocation the array grows with (null: the kit's).
void RlFragmentArraySetReallocator(RlReallocateFunc reallocate);

// Front-to-back order: least depth, then greatest depth, then handle key.
int RlFragmentCompare(const RlFragment *a, const RlFragment *b);
void RlFragmentListSort(RlFragmentArray *array);
// Merges the sorted array (normal merging: fragments of one surface) and
// relinks the list.
void RlFragmentListMerge(RlFragmentContext *context, bool normalMerging);
// Links the array's fragments in order.
void RlFragmentListLink(RlFragmentArray *array);
// Cuts the list behind the first opaque fragment that covers the pixel
// fully and lies in front of the next.
void RlFragmentListTrimEdgePixel(RlFragmentArray *array);

// Composites fragment with next as the fragment after it, over mask with
// area, at a depth and weight.
RlCompositeResult RlFragmentComposite(RlFragmentContext *context, RlFragment *fragment, RlFragment *next,
                                      LtNat32 mask, double area, LtNat32 depth, double weight);
// What the fragment callbacks answer: the primitive of the fragment being
// shaded (null), its covered area (0.0), and its two runs of covered
// samples (0; runs left unset) — the values in brackets when no fragment
// is being shaded or the anti-aliased pass is not running.
void *RlFragmentCurrentPrimitive(const RlFragmentContext *context);
double RlFragmentCurrentCoverage(const RlFragmentContext *context);
LtStatus RlFragmentCurrentSampleRuns(const RlFragmentContext *context, double *runs);
// Frees the pixel and band polygons the pixel-polygon callback clipped
// for the line's fragments. Called when a line is done, before the scan
// line retires the polygons they were clipped from.
void RlFragmentPixelPolygonsFree(void);

// Resolves the current list for the pixel at column and writes it; answers
// the buffer position after the pixel.
void *RlFragmentPixelResolve(RlFragmentContext *context, LtInt32 column, bool edgePixel, void *buffer);
