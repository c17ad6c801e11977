// The screen-buffer module's records: the buffer with its four layers, the
// module state of context slot 69, regions of spans, extended planes and
// data descriptions, and the helpers the module's files share.
#pragma once

#include "liscrbuf.h"

struct _LtDriver;

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

inline constexpr LtStatus kRlSbRefused = 0x20000012;
inline constexpr LtStatus kRlSbNoMemory = 0x20000006;
inline constexpr LtStatus kRlSbUnsupported = 0x20000102;
inline constexpr LtNat32 kRlSbTag = 69;
inline constexpr LtNat32 kRlSbSlot = 69;
// The type code of a pointer to Nat32 values (the resolution pair and the
// region's bounds).
inline constexpr LtNat32 kRlSbNat32Ptr = 13;
// The largest number of bytes one buffer's layers may take. Memory counts
// are answered as Nat32, and the layers of a buffer must fit a 64-bit
// product of width, height and component size without wrapping: sizes are
// worked out in 64 bits and a buffer past this is refused.
inline constexpr uint64_t kRlSbMaxBytes = 0xFFFFFFFFull;
// The initial depth, which also means "nothing written yet" to the test.
inline constexpr double kRlSbFarDepth = 1e20;
inline constexpr double kRlSbByteToDouble = 0.00392156862745098;

enum : LtNat32
{
    kRlSbFlagComplete = 1,
    kRlSbFlagSubImage = 2,
    kRlSbFlagWidth = 4,
    kRlSbFlagHeight = 8,
    kRlSbFlagAllocated = 0x10,
    kRlSbFlagCompact = 0x20,
};

struct RlScreenBufferLayer
{
    LtNat32 components = 1;
    LtNat32 pixels = 0;
    LtNat32 precision = LI_SCREEN_BUFFER_DOUBLE;
    LtNat32 stride = 0;
    // The layer's own size: the buffer's, or the sub-image's when compact.
    LtNat32 width = 0, height = 0;
    void *data = nullptr;
    uint64_t bytes = 0;
};

typedef void (*RlSbAccumulate)(double *d, const double *s, double w, double n);
typedef bool (*RlSbMaskTest)(uint8_t mask, uint8_t key);
typedef uint8_t (*RlSbMaskOp)(uint8_t mask, uint8_t key);

struct RlScreenBuffer
{
    LtNat32 tag = kRlSbTag;
    LtNat32 allocated = 0;
    LtNat32 width = 20, height = 20;
    LtBoolean depthTest = 0, maskTest = 0;
    LtNat32 maskFunction = LI_SCREEN_BUFFER_MASK_NONE;
    uint8_t maskReference = 1, maskBits = 255;
    uint64_t memory = 0;
    uint64_t planeMemory = 0;
    LtNat32 flags = 0;
    LtNat32 maskPassOp = LI_SCREEN_BUFFER_OP_REPLACE;
    LtNat32 maskFailOp = LI_SCREEN_BUFFER_OP_NONE;
    LtBoolean accumulate = 0;
    double weight = 0.5;
    LtNat32 accumulateFunction = LI_SCREEN_BUFFER_ACCUMULATE_WEIGHTED;
    LtBoolean blend = 0;
    // Colour, alpha, depth and mask.
    RlScreenBufferLayer layers[4];
    // x0, x1, y0, y1, inclusive.
    LtNat32 sub[4] = {0, 19, 0, 19};
    RlSbAccumulate accumulateRoutine = nullptr;
    RlSbMaskOp passRoutine = nullptr;
    RlSbMaskTest testRoutine = nullptr;
    LtNat32 lastPlaneId = 0;
    RlScreenBuffer *next = nullptr;
    // Serialises resizes, layer changes and writes of this buffer between
    // threads (renderers write lines from worker threads).
    std::recursive_mutex lock;
};

struct RlSbSpan
{
    LtInt32 x0, x1, data;
};

struct RlScreenBufferRegion
{
    // Rows by number: any distance between rows works.
    std::map<LtInt32, std::vector<RlSbSpan>> lines;
    LtInt32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool nonEmpty = false;
    struct Slot
    {
        LtNat32 state = 0;
        LtInt32 row = 0;
        size_t index = 0;
    };
    Slot slots[10];
};

struct RlSbDataEntry
{
    LtNat32 name, type, count, reserved;
};

struct RlSbDataDesc
{
    LtNat32 id = 0;
    std::vector<RlSbDataEntry> entries;
};

inline constexpr LtNat32 kRlSbChunk = 4096;

struct RlSbPlane
{
    LtNat32 description = 0;
    LtNat32 bytesPerPixel = 0;
    LtNat32 id = 0;
    LtNat32 word = 0;
    uint64_t writePosition = 0;
    std::vector<uint8_t *> chunks;
    RlScreenBuffer *buffer = nullptr;
};

struct RlSbScratch
{
    std::vector<double> line;
    bool inUse = false;
};

struct RlScreenBufferState
{
    _LtDriver *hookedDriver = nullptr;
    // The hooked driver's own ImageBegin, ImageEnd, ScanRGBNat8,
    // ScanRGBFloat and ScanRGBAFloat.
    LtFunc saved[5] = {};
    bool writing = false;
    bool setting = false;
    LtFunc scanOutput = nullptr;
    LtFunc multiThreading = nullptr;
    std::mutex scratchLock;
    RlSbScratch scratch[4];
    RlScreenBuffer *current = nullptr;
    LtBoolean captureOnly = 0;
    LtNat32 regionBounds[4] = {};
    // Planes keyed by their buffer and id, so that two buffers' ids never
    // meet.
    std::map<std::pair<const RlScreenBuffer *, LtNat32>, RlSbPlane *> planes;
    LtNat32 chunkCount = 0;
    std::map<LtNat32, RlSbDataDesc> descriptions;
    LtNat32 nextDataName = 20;
    LtNat32 lastDescriptionId = 0;
    std::vector<LtNat32> enquiry[4];
    // The buffer current when the module was last started.
    bool mainContext = true;
};

RlScreenBufferState *RlScreenBufferStateGet();
// Posts diagnostic number of module 69 with code and answers code.
LtStatus RlSbPost(LtStatus code, LtNat32 number);
// Whether buffer is a live buffer record.
bool RlSbIsBuffer(const RlScreenBuffer *buffer);
// The six initialise steps and their terminate counterpart, the start step.
LtStatus RlScreenBufferInitialise();
LtStatus RlScreenBufferTerminate();
LtStatus RlScreenBufferRestart();
LtStatus RlScreenBufferInterpreterRegister();
// The render-depth action.
LtStatus RlScreenBufferRenderView();
// Chooses the write routines from the buffer's enumerations; false when one
// of them is unknown.
bool RlSbChooseRoutines(RlScreenBuffer *buffer);
// The number of live buffers.
size_t RlScreenBufferCount();
// Writes an RGB Nat8, RGB float or RGBA float line into buffer row (relative
// to the sub-image): the captured driver output and the set-scan calls.
LtStatus RlSbWriteNat8(RlScreenBuffer *buffer, LtNat32 row, const unsigned char *line);
LtStatus RlSbWriteRGB(RlScreenBuffer *buffer, LtNat32 row, const double *line);
LtStatus RlSbWriteRGBA(RlScreenBuffer *buffer, LtNat32 row, const double *line);
LtStatus RlSbReadRGB(RlScreenBuffer *buffer, LtNat32 row, double *line);
LtStatus RlSbReadRGBA(RlScreenBuffer *buffer, LtNat32 row, double *line);
LtStatus RlSbReadNat8(RlScreenBuffer *buffer, LtNat32 row, unsigned char *line);
// Drops every plane of buffer (its destruction).
void RlSbPlanesOfBufferRelease(RlScreenBuffer *buffer);

// Double to byte: 255 above 1, 0 below 0, else the truncation of
// value * 255 + 0.5.
inline uint8_t RlSbToByte(double v)
{
    if (v > 1.0)
        return 255;
    if (v < 0.0 || !(v == v))
        return 0;
    return static_cast<uint8_t>(v * 255 + 0.5);
}

// Values per pixel a layer's row reads into or writes from as doubles:
// three for an RGBE layer, else its components.
inline LtNat32 RlSbDoubles(const RlScreenBufferLayer &layer)
{
    return layer.precision == LI_SCREEN_BUFFER_RGBE ? 3 : layer.components;
}
// Where buffer pixel (x, y) lies in the layer: false when it lies outside
// the layer's storage (or count pixels from it would).
bool RlSbLayerPlace(const RlScreenBuffer *buffer, const RlScreenBufferLayer &layer, LtNat32 x, LtNat32 y,
                    LtNat32 count, LtNat32 *lx, LtNat32 *ly);
// Reads or writes count pixels of layer row ly from column lx as doubles.
void RlSbLayerRead(const RlScreenBufferLayer &layer, LtNat32 lx, LtNat32 ly, LtNat32 count, double *out);
void RlSbLayerWrite(RlScreenBufferLayer &layer, LtNat32 lx, LtNat32 ly, LtNat32 count, const double *in);
// Destroys every live buffer (module termination).
void RlScreenBufferReleaseAll();
