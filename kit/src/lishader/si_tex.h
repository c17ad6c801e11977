// Textures: images, float arrays or fill callbacks turned into records that
// shaders sample, held either as a pyramid of successively halved levels or
// as a summed-area table that gives the sum over any rectangle of texels in
// four look-ups.
//
// Textures made from images are shared: one list per shading context tree
// (every render thread's copy points at the main record's head), guarded by
// the context's recursive texture lock, hands out an existing record with
// one more reference when a texture for the same image is asked for again.
// Besides the builder this file keeps the two image search paths, the
// texture sharpness, the unshare switch, the descriptions that shaders fill
// for the hardware renderer, and the anti-aliasing quality control.
//
// All levels (or the table) of a texture live in one block that starts with
// its byte size and an offset table, so that a caller can detach the bulk
// data, store it and attach it again (si_txacc.cpp).
#pragma once

#include "liiomgr.h"
#include "lisystem.h"

struct RlShadingContext;
struct RlTexture;

// Storage kinds.
constexpr LtInt32 kRlTextureBytePyramid = 1, kRlTextureByteTable = 2, kRlTextureFloatPyramid = 5,
                  kRlTextureFloatTable = 6;
// Pyramid levels a texture can hold: the finest of at most 4096 texels a
// side and its twelve halvings.
constexpr LtInt32 kRlTextureMaxLevels = 13;
// The larger source dimension a texture may have.
constexpr LtNat32 kRlTextureMaxEdge = 4096;
// The data block's header: its size word and thirteen offset words.
constexpr LtNat32 kRlTextureBlockHeader = 56;

// An area-table box routine: integrates the rectangle (s minimum, s
// maximum, t minimum, t maximum) with exactness threshold n, adding the
// sums into values and the area into the accumulator.
typedef void (*RlTextureBoxFunc)(const RlTexture *texture, const double *rectangle, LtInt32 n, double *values,
                                 double *area);

// Writes one texel of the texture's component type at destination for
// source position (x, y).
typedef void (*RlTextureFillFunc)(RlShadingContext *context, void *destination, const void *data, LtInt32 x,
                                  LtInt32 y);

// The texture record. Byte area tables hold unsigned 32-bit sums; float
// area tables hold double sums (the entry size the block reserves allows
// them), so that large float textures keep their precision.
struct RlTexture
{
    RlTexture *previous, *next;
    LtNat32 width, height;
    LtImage sourceImage;
    double aspectRatio;
    double levelBias;
    LtNat32 baseWidth, baseHeight;
    LtNat32 size;
    double sizeReal;
    double baseWidthReal, baseHeightReal;
    LtInt32 channels;
    void *baseData;
    void *levels[kRlTextureMaxLevels];
    LtNat32 levelCount;
    LtNat32 levelBytes;
    LtInt32 bordered;
    char *name;
    LtInt32 referenceCount;
    LtInt32 storage;
    LtInt32 tableColumns, tableRows;
    LtInt32 tableStride;
    LtInt32 tableWidth, tableHeight;
    double tableScale;
    void *table;
    double inverseWidth, inverseHeight;
    double halfTexelS, halfTexelT;
    // Interior size of each level, coarsest first; a bordered level
    // records its real edge.
    LtNat32 levelWidths[kRlTextureMaxLevels], levelHeights[kRlTextureMaxLevels];
    LtNat32 blockSize;
    LtNat32 blockPayload;
    void *block;
    LtInt32 unlinked;
    double averageColour[3];
    LtInt32 adopted;
    char *tileKey;
    RlTextureBoxFunc boxIntegralColour, boxIntegralFirst;
};

// A description of a texture for the hardware renderer, which shaders
// create, fill and hand on; keys of LiTextureInfoSet/Get in field order
// data 0, kind 6, format 4, component 5, width 1, height 2, depth 3,
// minFilter 7, magFilter 8, wrapS 9, wrapT 10, wrapR 11, mipmaps 12,
// renderTarget 13, flags 14.
struct RlTextureInfo
{
    void *data;
    LtNat32 kind;
    LtNat32 format;
    LtNat32 component;
    LtNat32 width, height, depth;
    LtNat32 minFilter, magFilter;
    LtNat32 wrapS, wrapT, wrapR;
    LtNat32 mipmaps;
    LtNat32 renderTarget;
    LtNat32 flags;
};

// Shared textures of images and image files; each answer holds one
// reference more (null on failure, with the diagnostics posted).
LI_EXPORT RlTexture *LiTextureCreate(LtImage image, LtInt32 channels);
LI_EXPORT RlTexture *LiTextureRead(const char *name, LtInt32 channels);
// Drops one reference; always answers null.
LI_EXPORT RlTexture *LiTextureDestroy(RlTexture *texture);
LI_EXPORT LtStatus LiTexturePropertyGet(RlTexture *texture, LtNat32 key, LtData *value);
LI_EXPORT LtStatus LiTexturePropertySet(RlTexture *texture, LtNat32 key, const LtData *value);
// A new image of the texture's size from an area table; null for pyramids.
LI_EXPORT LtImage LiTextureToImage(RlTexture *texture);
LI_EXPORT LtImage LiTextureGetSourceImage(RlTexture *texture);
LI_EXPORT RlTextureInfo *LiTextureInfoCreate(void);
LI_EXPORT LtStatus LiTextureInfoDestroy(RlTextureInfo *info, LtInt32 freeData);
LI_EXPORT LtStatus LiTextureInfoSet(RlTextureInfo *info, LtNat32 key, const LtData *value);
LI_EXPORT LtStatus LiTextureInfoGet(RlTextureInfo *info, LtNat32 key, LtData *value);

// Data links (si_txacc.cpp).
LI_EXPORT LtStatus LiTextureDataGet(RlTexture *texture, LtInt32 *count, LtNat32 **size, void ***block);
LI_EXPORT LtStatus LiTextureDataUnlink(RlTexture *texture);
LI_EXPORT LtStatus LiTextureDataFree(RlTexture *texture);
LI_EXPORT LtStatus LiTextureDataLink(RlTexture *texture, void **block);
LI_EXPORT LtInt32 LiTextureDataIsLinked(RlTexture *texture);
LI_EXPORT LtStatus LiTextureDataSize(LtInt32 width, LtInt32 height, LtInt32 channels, LtInt32 pyramid,
                                     LtNat32 *size);

// Builds a texture that is in no list (reference count 1). Pixel type
// below 3: 8-bit components; 3: 32-bit floats. Without a fill callback the
// texels are read from data as a packed run. Null when the arguments are
// refused, the source is larger than 4096 texels a side, or memory runs out
// (0x20000006 or-ed into the module status word).
LI_EXPORT RlTexture *RlTextureBuild(LtInt32 bordered, LtInt32 adopt, const void *data, LtInt32 pixelType,
                                    LtInt32 channels, LtInt32 width, LtInt32 height, LtInt32 minimumSize,
                                    RlTextureFillFunc fill);
LI_EXPORT LtStatus RlTextureRelease(RlTexture *texture, LtInt32 freeAdopted);
LI_EXPORT LtImage RlTextureMakeImage(RlTexture *texture, LtNat32 width, LtNat32 height);
LI_EXPORT LtStatus RlTextureInitialise(void);
LI_EXPORT LtStatus RlTextureTerminate(void);

// Controls 0x50015 (sharpness), 0x50017 and 0x50018 (image search paths),
// 0x50020 (unshare on destroy) and 0x5001B (anti-aliasing quality):
// (code, typed value).
LI_EXPORT LtStatus RlTextureSharpnessSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlTextureSharpnessGet(LtNat32 code, LtData *value);
LI_EXPORT LtStatus RlImageSearchPathSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlImageSearchPathGet(LtNat32 code, LtData *value);
LI_EXPORT LtStatus RlTextureUnshareOnDestroySet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlTextureUnshareOnDestroyGet(LtNat32 code, LtData *value);
LI_EXPORT LtStatus RlAAQualitySet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlAAQualityGet(LtNat32 code, LtData *value);

// Byte size of one level of the texture's pyramid (channels and component
// size included), interior only.
size_t RlTextureLevelBytes(const RlTexture *texture, LtNat32 level);
