// The kit's screen-buffer module (module 69, "liscrbuf"): rectangles of
// rendered pixels in up to four layers (colour, alpha, depth, mask) that
// renderers write scan lines into, directly or by the module capturing
// what they send to the current driver; extended planes of typed
// per-pixel records stored span by span; regions of spans; and the data
// descriptions that give a plane's record layout.
//
// Every call checks its handle first: a null pointer or a record that is
// not a live buffer is refused with 0x20000012 and a diagnostic of module
// 69. Layer bit sets name colour 1, alpha 2, depth 4 and mask 8.
#pragma once

#include "lidriver.h"

// Both records stay incomplete in this header, so callers hold nothing but pointers and must go
// through the entry points to read or change them.
struct RlScreenBuffer;
struct RlScreenBufferRegion;
typedef RlScreenBuffer *LtScreenBuffer;
typedef RlScreenBufferRegion *LtScreenBufferRegion;

// The numbering restarts in each group, so a value has a meaning only together with the call it is
// passed to. 0x450001, for instance, is double storage, the width control, weighted accumulation,
// the mask function that refuses everything and the "no more" answer. The calls take plain
// LtNat32, so the compiler does not catch a constant from the wrong group.
enum : LtNat32
{
    kRlScreenBufferModule = 69,
    // The layer constants are single bits and are combined with OR: 5 names colour and depth
    // together. sb_buffr.cpp keeps the layers in an array in this same order, with 1 shifted left
    // by i standing for index i, so the values and that order must change together.
    LI_SCREEN_BUFFER_COLOUR = 1,
    LI_SCREEN_BUFFER_ALPHA = 2,
    LI_SCREEN_BUFFER_DEPTH = 4,
    LI_SCREEN_BUFFER_MASK = 8,
    // Storage precisions.
    LI_SCREEN_BUFFER_DOUBLE = 0x450001,
    // One 32-bit word holds a pixel's three colour channels, so a colour layer takes 4 bytes a
    // pixel instead of the 24 that doubles need. Only the colour layer can be stored this way.
    LI_SCREEN_BUFFER_RGBE = 0x450002,
    LI_SCREEN_BUFFER_NAT8 = 0x450003,
    // Buffer controls.
    LI_CONTROL_SCREEN_BUFFER_WIDTH = 0x450001,
    // Width and height refuse zero. A change of either resets the sub-image to the whole buffer
    // and allocates the held layers afresh, which discards their pixels.
    LI_CONTROL_SCREEN_BUFFER_HEIGHT = 0x450002,
    LI_CONTROL_SCREEN_BUFFER_ACCUMULATE = 0x450003,
    // The depth test, the blend and the mask test can be switched on only while the depth, alpha
    // or mask layer respectively is allocated; switching them off is accepted at any time.
    LI_CONTROL_SCREEN_BUFFER_DEPTH_TEST = 0x450004,
    LI_CONTROL_SCREEN_BUFFER_BLEND = 0x450005,
    LI_CONTROL_SCREEN_BUFFER_WEIGHT = 0x450007,
    LI_CONTROL_SCREEN_BUFFER_MASK_TEST = 0x450008,
    LI_CONTROL_SCREEN_BUFFER_MASK_REFERENCE = 0x450009,
    LI_CONTROL_SCREEN_BUFFER_MASK_BITS = 0x45000A,
    LI_CONTROL_SCREEN_BUFFER_ACCUMULATE_FUNCTION = 0x45000B,
    LI_CONTROL_SCREEN_BUFFER_MASK_FUNCTION = 0x45000D,
    LI_CONTROL_SCREEN_BUFFER_MASK_PASS_OP = 0x45000F,
    LI_CONTROL_SCREEN_BUFFER_MASK_FAIL_OP = 0x450010,
    // The two memory controls can be read but not set, and a count too large for 32 bits reads as
    // 0xFFFFFFFF.
    LI_CONTROL_SCREEN_BUFFER_MEMORY = 0x450011,
    LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY = 0x450012,
    // Takes the address of two numbers, width then height, and changes both in one step, so held
    // layers are allocated once instead of twice. It can be set but not read.
    LI_CONTROL_SCREEN_BUFFER_RESOLUTION = 0x450013,
    LI_CONTROL_SCREEN_BUFFER_FLAGS = 0x450014,
    // The module control: captured output stays in the buffer.
    LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY = 0x450064,
    // Accumulation functions, mask functions and mask operations.
    LI_SCREEN_BUFFER_ACCUMULATE_NONE = 0x450000,
    LI_SCREEN_BUFFER_ACCUMULATE_WEIGHTED = 0x450001,
    LI_SCREEN_BUFFER_ACCUMULATE_AVERAGE = 0x450002,
    LI_SCREEN_BUFFER_ACCUMULATE_ADD = 0x450003,
    LI_SCREEN_BUFFER_MASK_NONE = 0x450000,
    LI_SCREEN_BUFFER_MASK_NEVER = 0x450001,
    LI_SCREEN_BUFFER_MASK_EQUAL = 0x450004,
    LI_SCREEN_BUFFER_OP_NONE = 0x450000,
    LI_SCREEN_BUFFER_OP_REPLACE = 0x450004,
    LI_SCREEN_BUFFER_OP_INCREMENT = 0x450008,
    // Region enquiries and the enumeration's "more" answers.
    LI_SCREEN_BUFFER_REGION_BOUNDS = 0x450006,
    LI_SCREEN_BUFFER_REGION_KIND = 0x450007,
    LI_SCREEN_BUFFER_REGION_PIXELS = 0x450008,
    // Both constants are non-zero, so a loop over the spans must compare the answer with them
    // instead of testing it for truth.
    LI_SCREEN_BUFFER_NO_MORE = 0x450001,
    LI_SCREEN_BUFFER_MORE = 0x450002,
};

LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32 query, LtData *answer);

// Buffers, layers and controls.
LI_EXPORT LtScreenBuffer LiScreenBufferCreate(void);
LI_EXPORT LtStatus LiScreenBufferDestroy(LtScreenBuffer buffer);
// Returns a new buffer that the caller must destroy, or null on failure. It holds copies of the
// layers and controls; the extended planes are not copied.
LI_EXPORT LtScreenBuffer LiScreenBufferCopy(LtScreenBuffer buffer);
// The destination loses its own layers and controls first, even when a later allocation fails,
// while its extended planes are left alone.
LI_EXPORT LtStatus LiScreenBufferCopyContents(LtScreenBuffer destination, LtScreenBuffer source);
// Set the size and the sub-image before the first allocation: when a sub-image has been set by
// then, the layers cover just that rectangle. Allocating a layer that already exists discards its
// pixels.
LI_EXPORT LtStatus LiScreenBufferAllocateData(LtScreenBuffer buffer, LtNat32 layers);
LI_EXPORT LtStatus LiScreenBufferDeallocateData(LtScreenBuffer buffer, LtNat32 layers);
LI_EXPORT LtStatus LiScreenBufferCheckContents(LtScreenBuffer buffer, LtNat32 *layers);
LI_EXPORT LtStatus LiScreenBufferSetControl(LtScreenBuffer buffer, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiScreenBufferGetControl(LtScreenBuffer buffer, LtNat32 code, LtData *value);
// Rectangles are {x0, x1, y0, y1}, inclusive.
LI_EXPORT LtStatus LiScreenBufferSetSubImage(LtScreenBuffer buffer, const LtNat32 *rectangle);
LI_EXPORT LtStatus LiScreenBufferGetSubImage(LtScreenBuffer buffer, LtNat32 *rectangle);
// Converts the layers that hold pixels and, for those that do not, records the precision for a
// later allocation. Only colour and alpha can change; a refusal for one layer does not stop the
// others named in the same call.
LI_EXPORT LtStatus LiScreenBufferSetPrecision(LtScreenBuffer buffer, LtNat32 layers, LtNat32 precision);
// There is room for one answer, so ask for one layer at a time: of several named, the last in the
// order colour, alpha, depth is reported.
LI_EXPORT LtStatus LiScreenBufferGetPrecision(LtScreenBuffer buffer, LtNat32 layers, LtNat32 *precision);

// Scan lines (rows relative to the sub-image, columns x0 to x1 of it),
// pixels and clears.
LI_EXPORT LtStatus LiScreenBufferSetScanRGBFloat(LtScreenBuffer buffer, LtNat32 row, const double *line);
LI_EXPORT LtStatus LiScreenBufferGetScanRGBFloat(LtScreenBuffer buffer, LtNat32 row, double *line);
LI_EXPORT LtStatus LiScreenBufferSetScanRGBAFloat(LtScreenBuffer buffer, LtNat32 row, const double *line);
LI_EXPORT LtStatus LiScreenBufferGetScanRGBAFloat(LtScreenBuffer buffer, LtNat32 row, double *line);
LI_EXPORT LtStatus LiScreenBufferSetScanRGBAZFloat(LtScreenBuffer buffer, LtNat32 row, const double *line);
LI_EXPORT LtStatus LiScreenBufferGetScanRGBAZFloat(LtScreenBuffer buffer, LtNat32 row, double *line);
LI_EXPORT LtStatus LiScreenBufferSetScanRGBZFloat(LtScreenBuffer buffer, LtNat32 row, const double *line);
LI_EXPORT LtStatus LiScreenBufferGetScanRGBZFloat(LtScreenBuffer buffer, LtNat32 row, double *line);
LI_EXPORT LtStatus LiScreenBufferSetScanRGBNat8(LtScreenBuffer buffer, LtNat32 row,
                                                const unsigned char *line);
LI_EXPORT LtStatus LiScreenBufferGetScanRGBNat8(LtScreenBuffer buffer, LtNat32 row, unsigned char *line);
LI_EXPORT LtStatus LiScreenBufferSetPixel(LtScreenBuffer buffer, LtNat32 layers, LtNat32 x, LtNat32 y,
                                          const LtData *value);
LI_EXPORT LtStatus LiScreenBufferGetPixel(LtScreenBuffer buffer, LtNat32 layers, LtNat32 x, LtNat32 y,
                                          LtData *value);
LI_EXPORT LtStatus LiScreenBufferClear(LtScreenBuffer buffer, LtNat32 layers, const LtData *value);

// The current buffer, display, capture and images.
LI_EXPORT LtScreenBuffer LiScreenBufferGet(void);
// A null buffer leaves no buffer current; LiScreenBufferDestroy relies on this before it releases
// the current one.
LI_EXPORT LtStatus LiScreenBufferSet(LtScreenBuffer buffer);
LI_EXPORT LtStatus LiScreenBufferDisplay(LtScreenBuffer buffer);
LI_EXPORT LtStatus LiScreenBufferCopyImage(LtScreenBuffer buffer, LtImage image);
LI_EXPORT LtImage LiScreenBufferCreateImage(LtScreenBuffer buffer);
LI_EXPORT LtScreenBuffer LiScreenBufferReadImage(const char *name);

// Regions of spans.
LI_EXPORT LtScreenBufferRegion LiScreenBufferRegionCreate(void);
LI_EXPORT LtStatus LiScreenBufferRegionDestroy(LtScreenBufferRegion region);
LI_EXPORT LtStatus LiScreenBufferRegionAddSpan(LtScreenBufferRegion region, LtInt32 y, LtInt32 x0, LtInt32 x1,
                                               LtInt32 data);
LI_EXPORT LtNat32 LiScreenBufferRegionContainsSpan(LtScreenBufferRegion region, LtInt32 y, LtInt32 x0,
                                                   LtInt32 x1);
LI_EXPORT LtNat32 LiScreenBufferRegionContainsPixel(LtScreenBufferRegion region, LtInt32 x, LtInt32 y);
LI_EXPORT LtStatus LiScreenBufferRegionGetSpanData(LtScreenBufferRegion region, LtInt32 y, LtInt32 x0,
                                                   LtInt32 x1, LtInt32 *data);
LI_EXPORT LtStatus LiScreenBufferRegionGetSpanByPixel(LtScreenBufferRegion region, LtInt32 x, LtInt32 y,
                                                      LtInt32 *x0, LtInt32 *x1);
LI_EXPORT LtStatus LiScreenBufferRegionEnquire(LtScreenBufferRegion region, LtNat32 code, LtData *value);
// The slot written here is what the next two calls take, so it has to be kept until
// LiScreenBufferRegionAccessEnd.
LI_EXPORT LtStatus LiScreenBufferRegionAccessBegin(LtScreenBufferRegion region, LtNat32 *slot);
LI_EXPORT LtStatus LiScreenBufferRegionSpanAccessNext(LtScreenBufferRegion region, LtNat32 slot, LtInt32 *y,
                                                      LtInt32 *x0, LtInt32 *x1, LtInt32 *data, LtNat32 *more);
LI_EXPORT LtStatus LiScreenBufferRegionAccessEnd(LtScreenBufferRegion region, LtNat32 slot);
LI_EXPORT LtScreenBufferRegion LiScreenBufferRegionCopy(LtScreenBufferRegion region);
LI_EXPORT LtStatus LiScreenBufferRegionUnion(LtScreenBufferRegion region, LtScreenBufferRegion other);
LI_EXPORT LtStatus LiScreenBufferRegionDifference(LtScreenBufferRegion region, LtScreenBufferRegion other);
LI_EXPORT LtStatus LiScreenBufferRegionIntersection(LtScreenBufferRegion region, LtScreenBufferRegion other);

// Extended planes (a null buffer is the current one) and data descriptions.
LI_EXPORT LtStatus LiScreenBufferPlaneGetNextId(LtScreenBuffer buffer, LtNat32 *id);
LI_EXPORT LtStatus LiScreenBufferPlaneCreate(LtScreenBuffer buffer, LtNat32 word, LtNat32 id,
                                             LtNat32 description);
LI_EXPORT LtStatus LiScreenBufferPlaneDestroy(LtScreenBuffer buffer, LtNat32 word, LtNat32 id);
LI_EXPORT LtStatus LiScreenBufferPlaneAllocateData(LtScreenBuffer buffer, LtNat32 word, LtNat32 id);
LI_EXPORT LtStatus LiScreenBufferPlaneDeallocateData(LtScreenBuffer buffer, LtNat32 word, LtNat32 id);
LI_EXPORT LtStatus LiScreenBufferPlaneSetSpan(LtScreenBuffer buffer, LtScreenBufferRegion region, LtNat32 id,
                                              LtNat32 description, LtInt32 y, LtInt32 x0, LtInt32 x1,
                                              const void *records);
LI_EXPORT LtStatus LiScreenBufferPlaneGetSpan(LtScreenBuffer buffer, LtScreenBufferRegion region, LtNat32 id,
                                              LtNat32 description, LtInt32 y, LtInt32 x0, LtInt32 x1,
                                              void *records);
LI_EXPORT LtStatus LiScreenBufferGetNextDataName(LtNat32 *name);
// Returns a plain number and not a status; it is the id that the other description calls take.
LI_EXPORT LtNat32 LiScreenBufferDataDescCreate(LtNat32 count, const LtNat32 *names, const LtNat32 *types,
                                               const LtNat32 *counts, const LtNat32 *reserved);
LI_EXPORT LtNat32 LiScreenBufferDataDescCreateFromName(LtNat32 n);
LI_EXPORT LtStatus LiScreenBufferDataDescDestroy(LtNat32 id);
LI_EXPORT LtStatus LiScreenBufferDataDescUnion(LtNat32 a, LtNat32 b);
LI_EXPORT LtStatus LiScreenBufferDataDescIsSubSet(LtNat32 a, LtNat32 b);
LI_EXPORT LtStatus LiScreenBufferDataDescEnquire(LtNat32 id, LtNat32 *count, const LtNat32 **names,
                                                 const LtNat32 **types, const LtNat32 **counts,
                                                 const LtNat32 **reserved);
