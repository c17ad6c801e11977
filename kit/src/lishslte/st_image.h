// The image lookup the "wrapped image" and "wrapped filtered image" colours
// share: where each keeps its image arguments and lookup state, the
// prepare that loads the image (from a caller's image or a file found on
// the image search path) into a shared texture and makes the 2D texture
// space that scales (s, t) onto it, the point- and area-sampled lookups
// into "Co", and the release of what an instance owns.
#pragma once

#include "st_cnstr.h"

#include <string>
#include <vector>

// Positions of the arguments and uniforms a shader keeps its image state in.
struct RlStImageLayout
{
    // Arguments.
    LtNat32 fileName, image, scale, aspectRatio, softness;
    LtNat32 mapPointer, xResolution, yResolution, imagePointer, imageFile;
    // Uniforms: the texture, the softness factor and the 2D texture space.
    LtNat32 texture, softnessFactor, space;
    // Shaders without a "texture map ptr" report; shaders whose texture of
    // a caller's one-byte-a-pixel image keeps its one channel.
    bool hasMapPointer = true;
    bool greyKeepsOneChannel = false;
};

// The version of the image colours' current "file name", "image", "scale"
// and "aspect ratio" definitions.
constexpr LtNat32 kRlStImageVersion = 0x07010300;

// Declarations both image colours share: the current "file name" (the
// dictionary's, with an id of its own and an empty default), the
// dictionary's "image", "scale" and "aspect ratio" at the current version,
// the five predefined arguments that report the image held ("texture map
// ptr", "wrapped x resolution", "wrapped y resolution", "shader image ptr",
// "shader image file") and the 5.6 "file name" and "image" of the given
// ids.
RlStArgument RlStImageFileName();
RlStArgument RlStImageDictionary(LtNat32 id);
void RlStImageAddReports(std::vector<RlStArgument> &arguments);
void RlStImageAddOlder(std::vector<RlStArgument> &arguments, LtNat32 fileNameId, LtNat32 imageId);

// Releases the previous texture, name copy and texture space and makes them
// again from the arguments; answers 0, or 0x20000006 when the texture space
// or its placement cannot be made (the instance is then left without a
// texture space, and its lookups give black).
LtStatus RlStImagePrepare(void *data, const RlStImageLayout &layout);
// Replaces the instance's texture space by one made from "scale" and
// "aspect ratio"; the status as RlStImagePrepare's.
LtStatus RlStImageRemakeSpace(void *data, const RlStImageLayout &layout);
// A file name as a document holds it, made a name of this system: '\' read
// as '/', a leading drive letter dropped, and when no file has that name a
// file of its folder whose name matches it without regard to case.
std::string RlStImageDocumentName(const char *name);
// Clears the texture and texture-space uniforms of a new instance.
void RlStImageClear(void *data, const RlStImageLayout &layout);
// Frees the texture, the name copy and the texture space.
void RlStImageRelease(void *data, const RlStImageLayout &layout);
// The three channels at the shading point into g->Co, by the nearest texel
// (point) or over the sample's area scaled by the softness factor (area);
// the globals the lookup maps are restored afterwards.
void RlStImageLookupPoint(RlShaderGlobals *g, void *data, const RlStImageLayout &layout);
void RlStImageLookupArea(RlShaderGlobals *g, void *data, const RlStImageLayout &layout);
// The same into count channels of out (0 without a texture space).
void RlStImageSamplePoint(RlShaderGlobals *g, void *data, const RlStImageLayout &layout, double *out,
                          LtInt32 count);
void RlStImageSampleArea(RlShaderGlobals *g, void *data, const RlStImageLayout &layout, double *out,
                         LtInt32 count);
// The image texture an instance holds (null without one).
struct RlTexture *RlStImageTexture(void *data, const RlStImageLayout &layout);
