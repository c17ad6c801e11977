// The scan-line engine's own records: the class behind LtScanLineClass and
// the engine state (the band being rendered, its per-line lists, the
// vertex conversion array and the offsets of the last vertex layout).
// Shared by the engine's sources; other modules see lirenstd.h only.
#pragma once

#include "lirenstd.h"

struct RlFreeList;
struct _LtContents;
struct RlGenericReference;

struct _LtScanLineClass
{
    LtScanLineBandFunc bandBegin, bandEnd;
    LtScanLinePolygonFunc polygonCreated, polygonDiscarded, edgesBegin, edgesDone;
    LtScanLineEdgeMadeFunc edgeRising, edgeFalling;
    LtScanLineEdgeSetupFunc edgeSetup;
    LtScanLineEdgeInsertFunc edgeInsert;
    LtScanLineLineBeginFunc lineBegin;
    LtScanLineLineRenderFunc lineRender;
    LtScanLineProgressFunc progress;
    LtBoolean skipFlatEdges, vertexNormals, ownerFlag;
    LtNat32 interruptStart, interruptReload;
    LtNat32 imageMode;
    RlFreeList *polygonFreeList, *edgeFreeList;
    unsigned char **lineBufferAddress;
};

// Offsets of vertex and polygon data in the last layout seen; -1 when the
// layout lacks the entry.
struct RlScanLineOffsets
{
    _LtContents *contents;
    int32_t position, normal, colour, screen, vertexNext, plane, ring, polygonNext;
};

struct RlScanLineState
{
    LtScanLineClass current;
    RlScanLineBand band;
    bool inBand;
    // The view's window in normalised screen units (x min, x max, y min,
    // y max) and its 4 x 4 plane transform.
    double window[4];
    double planeMatrix[16];
    // The line being prepared.
    int32_t line;
    // Per line of the band (height + 1 entries): primitives waiting for
    // their first line, primitives kept alive until their last line, and
    // new polygons starting there (chained through their next links, the
    // polygon made last first).
    RlGenericReference **waiting;
    RlGenericReference **kept;
    RlScanLinePolygon **newPolygons;
    // Vertex conversion array: (x, y, depth) per entry.
    int32_t (*conversion)[3];
    LtNat32 conversionCapacity;
    RlScanLineOffsets offsets;
    RlFreeList *classFreeList;

    // What the standard renderer module sets: the current process (for
    // progress), the output format and its bytes per pixel, the subsample
    // factor, the scan-line output override and the background colour
    // step of a band.
    LtNat32 process;
    LtNat32 outputFormat;
    LtNat32 bytesPerPixel;
    LtNat32 subsample;
    LtStatus (*outputOverride)(LtInt32 row, const void *line);
    LtStatus (*backgroundColour)(void);
    // Subsample averager of the standard renderer: (row, line) -> status.
    LtStatus (*subsampleOutput)(LtInt32 row, const void *line);
    LtStatus (*subsampleBegin)(void);
    void (*subsampleEnd)(void);

    // Fetched at update: the frame and the driver's functions.
    RlRenderFrame frame;
    LtStatus (*imageBegin)(LtInt32, LtInt32, LtInt32, LtInt32);
    LtStatus (*imageEnd)(void);
    LtStatus (*imageType)(LtNat32);
    LtStatus (*scanBytes)(LtInt32, const unsigned char *);
    LtStatus (*scanDoubles)(LtInt32, const double *);
    LtStatus (*scanRGBA)(LtInt32, const double *);
    LtFunc boundsTransform;

    // The memory-exhausted flags word, whether a band went on after a
    // memory failure, and the resume record of a broken-off band.
    LtNat32 memoryFlags;
    bool memoryFailed;
    bool brokenOff;
    int32_t linesDone;
    double progress, progressStep;
    // Primitives the sorting took over from polyline expansions.
    RlGenericReference *extraReferences;
    _LtContents *contentsWithNormals, *contentsWithoutNormals;
};

RlScanLineState &RlScanLineStateGet();
// Makes the scan-line polygon of a kit polygon of a primitive element
// while line `line` is being prepared: 1 when made (it then waits on the
// new-polygon list of its first line), with its first and last rows; 0
// when not made; -1 when its record could not be had.
int RlScanLinePolygonMake(int32_t line, _LtPrimitive *element, void *polygon, int32_t *firstRow,
                          int32_t *lastRow);
// Finds the layout's offsets, reusing them while the layout repeats.
const RlScanLineOffsets &RlScanLineOffsetsFor(_LtPrimitive *element);
// The steps of an edge from its top and bottom ends (x, y, depth in 24.8
// and depth units), and the step dx / dy handed to the edge setup.
void RlScanLineEdgeSetSteps(RlScanLineEdge *edge, const int32_t top[3], const int32_t bottom[3],
                            int handed[2]);
// Frees the conversion array.
void RlScanLineConversionFree();
// Fetches the frame and the driver functions (the module's update).
LtStatus RlScanLineUpdate();
// Frees what the engine holds (the module's terminate).
LtStatus RlScanLineTerminate();
