// The picture file driver's one state for the process, its record tags,
// and the record writers and the reader that share them.
#pragma once

#include "dr_drivr.h"
#include "lidrvrli.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Record tags of the file.
enum : unsigned char
{
    kRliScale = 0,
    kRliSize = 1,
    kRliSizeB = 2,
    kRliSizeC = 3,
    kRliSkip8 = 4,
    kRliSkip0 = 5,
    kRliColour = 6,
    kRliBackground = 7,
    kRliClear = 8,
    kRliDraw9 = 9,
    kRliSkip19 = 10,
    kRliLine = 11,
    kRliDraw12 = 12,
    kRliPoints13 = 13,
    kRliPoints15 = 15,
    kRliPoints16 = 16,
    kRliBlock = 17,
    kRliSkip18 = 18,
    kRliInteger = 19,
    kRliComment = 20,
    kRliProgram = 21,
    kRliTitle = 22,
    kRliUser = 23,
    kRliSignature = 24,
    kRliDate = 25,
    kRliText26 = 26,
    kRliText27 = 27,
    kRliDraw28 = 28,
    kRliPrimitive = 29,
    kRliFirstInvalid = 30
};

// Primitive kinds (flags & kRliKindMask) and point flags.
constexpr uint32_t kRliKindMask = 0xEE00;
constexpr uint32_t kRliPolyline = 0x400;
constexpr uint32_t kRliPolygon = 0x600;
constexpr uint32_t kRliCircle = 0x2000;
constexpr uint32_t kRliFilledCircle = 0x2200;
constexpr uint32_t kRliEllipse = 0x4000;
constexpr uint32_t kRliFilledEllipse = 0x4200;
constexpr uint32_t kRliArc = 0x8000;
constexpr uint32_t kRliImagePoints = 0x2;
constexpr uint32_t kRliScreenPoints = 0x4;
constexpr uint32_t kRliRefusedFlag = 0x8;

constexpr LtStatus kRliRefused = 0x40000002;
constexpr LtStatus kRliUnsupported = 0x102;
constexpr LtStatus kRliBadCode = 18;
constexpr LtStatus kRliFailed = 2;
constexpr LtStatus kRliUnknownKind = 0x100;
constexpr LtStatus kRliNoMemory = 6;
constexpr LtStatus kRliNoRowMemory = 0x20000006;

// The largest run a count byte holds, in pixels.
constexpr size_t kRliMaxRun = 255;
// The signature of the first record and the format version.
inline constexpr char kRliSignatureText[] = "Tagged_raster_and_vector_picture:KitPictureFormat";
constexpr int32_t kRliVersion = 1;
inline constexpr char kRliProgramText[] = "Rayloom_driver";

struct RlRliState
{
    // The stream; not owned. None until the file control sets one.
    FILE *file = nullptr;
    bool displayOpen = false;
    bool imageOpen = false;
    LtNat32 imageType = 2;
    int64_t width = 1, height = 1;
    int32_t originX = 0, originY = 0;
    int32_t blockX = 0, blockY = 0, blockWidth = 0;
    unsigned char colour[3] = {0, 0, 0};
    unsigned char background[3] = {255, 255, 255};
    int32_t integer = 0;
};

RlRliState *RlRliStateGet();

// The record writers: one buffered write per field. A failed write posts
// the module's diagnostic 827 and answers false; writing goes on.
bool RlRliPutByte(FILE *file, unsigned char value);
bool RlRliPutInt(FILE *file, int32_t value);
bool RlRliPutReal(FILE *file, float value);
bool RlRliPutColour(FILE *file, const unsigned char *rgb);
// A text: its length byte and bytes, cut at 255 bytes on a UTF-8
// character boundary; an empty or missing text is written as "(null)".
bool RlRliPutText(FILE *file, const char *text);
// One row of width pixels as runs of powers of two up to 128 equal pixels
// (each a count byte and the run's colour): 0, or 0x40000002 when a
// write failed.
LtStatus RlRliPutRow(FILE *file, const unsigned char *rgb, size_t width);
// The local date and time in the C library's ctime form, blanks as
// underscores, without the line feed (Wed_Jan_28_15:38:52_2004).
std::string RlRliDateText(time_t when);
// The current user's name from the user database; "" when it has none.
std::string RlRliUserName();

// The driver callbacks.
LtStatus RlRliDisplayBegin();
LtStatus RlRliDisplayEnd();
LtStatus RlRliImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LtStatus RlRliImageEnd();
LtStatus RlRliClear();
LtStatus RlRliColourRGBNat8(const unsigned char *rgb);
LtStatus RlRliBGColourRGBNat8(const unsigned char *rgb);
LtStatus RlRliScanRGBNat8(LtInt32 row, const unsigned char *rgb);
LtStatus RlRliLine2(const LtInt32 *p0, const LtInt32 *p1);
LtStatus RlRliImageType(LtNat32 type);
LtStatus RlRliImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *data);
LtStatus RlRliInputTest(LtImage image);
LtStatus RlRliInputData(LtImage image);
