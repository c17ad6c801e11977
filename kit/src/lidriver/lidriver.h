// The driver module's kit images (module 26): the image record that
// renderers, screen buffers, textures and drivers exchange pixels through,
// its pixel block, its named attributes, and the calls that create, copy,
// compare and resample images and turn them into the display's format.
#pragma once

#include "lisystem.h"

#include <cstdio>

constexpr LtNat32 kRlDriverModule = 26;

// Image kinds (the record's `kind`).
enum : LtNat32
{
    kLiImageKindRGB = 0,
    kLiImageKindDisplay = 1,
    kLiImageKindLirt = 2,
    kLiImageKindHDRI = 3
};

// Sampling of an image's pixels (the record's `sampling`): a regular grid,
// or a grid whose columns and rows sit where the axis table says.
enum : LtInt32
{
    kLiImageSamplingRegular = 1,
    kLiImageSamplingAxes = 2
};

// A kit image. Callers read and write these fields directly; the module
// keeps its list links, attributes and the block it allocated beside them.
// Row r of the pixels starts at data + r * stride; a pixel takes
// (depth + 7) / 8 bytes. An axis-sampled image's table holds
// 4 + width + height floats: y minimum, y maximum, x minimum, x maximum,
// the x value of each column, then the y value of each row.
struct _LtImage
{
    FILE *file;
    char *name;
    LtNat32 width;
    LtNat32 height;
    unsigned char *data;
    LtNat32 depth;
    LtInt32 xmin;
    LtInt32 xmax;
    LtInt32 ymin;
    LtInt32 ymax;
    LtNat32 stride;
    LtInt32 xoffset;
    LtInt32 yoffset;
    LtNat32 kind;
    LtInt32 sampling;
    float *axes;
    LtNat32 axis_count;
};
typedef _LtImage *LtImage;

// Bytes per pixel of a depth, (depth + 7) / 8 without wrapping.
inline LtNat32 RlImagePixelBytes(LtNat32 depth)
{
    return static_cast<LtNat32>((uint64_t{depth} + 7) / 8);
}

LI_EXPORT LtImage LiImageCreate(void);
// A display image when the display's parameters are known, else an RGB
// image (after diagnostics 638 or 639, and 643).
LI_EXPORT LtImage LiDisplayImageCreate(void);
LI_EXPORT LtImage LiLirtImageCreate(void);
LI_EXPORT LtImage LiHDRIImageCreate(void);
// 0, or 16 for an image this thread's image list does not hold.
LI_EXPORT LtStatus LiImageDestroy(LtImage image);
// Allocates width x height pixels of the image's depth and makes the
// window the whole image: 18 for an unknown image or a zero size,
// 0x20000006 when the block would pass 2^31 bytes or memory runs out.
LI_EXPORT LtStatus LiImageAllocateData(LtImage image);
LI_EXPORT LtStatus LiImageDeallocateData(LtImage image);
// A deep copy with its own pixels, name and axis table, and no attributes.
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *out);
// The image's name (a read image's file name), none for an image without
// one or one this thread's image list does not hold.
LI_EXPORT const char *RlImageGetName(LtImage image);
LI_EXPORT LtStatus LiImageSetDepth(LtImage image, LtNat32 depth);
LI_EXPORT LtStatus LiImageSetArchiveFmtDepth(LtImage image, LtNat32 depth);
// Adds or replaces the named attribute: a text value is copied, an array
// value's element block becomes the image's.
LI_EXPORT LtStatus LiImageSetAttribute(LtImage image, const char *name, const LtData *value);
// Copies the named attribute's value out (a text value stays the image's):
// 2 when the image has no such attribute.
LI_EXPORT LtStatus LiImageGetAttribute(LtImage image, const char *name, LtData *value);
// The name of the image's attribute at that place in the order they were
// first set (the image's), none past the last; an archived image keeps its
// attributes through it.
LI_EXPORT const char *RlImageAttributeName(LtImage image, LtNat32 index);
LI_EXPORT LtStatus LiImageResample(LtImage image, LtNat32 method, double real, LtInt32 integer, LtImage *out);
LI_EXPORT LtStatus LiImageCompare(LtImage a, LtImage b, LtBoolean *equal);
LI_EXPORT LtStatus LiImageToDisplayFmt(LtImage image, LtImage *out);
// Reads an image through the module's image-read callback (by default as
// LiImageReadFromFile with no open file): the image, or none.
LI_EXPORT LtImage LiImageRead(const char *name);
// Reads an image from the open file, or else from the named file found on
// the kit's image search path, through the first driver that takes it
// (those whose file suffix is the name's extension first): the image, or
// none after diagnostic 517 (no file) or 518 (no driver read it). A file
// this call opened is closed again either way.
LI_EXPORT LtImage LiImageReadFromFile(FILE *file, const char *name);

// Switches 32-bit depths on or off for the calling thread's images and
// answers the previous state. Internal to the module.
int RlImageAllow32BitDepths(int allow);
