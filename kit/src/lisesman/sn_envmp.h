// The environment class (class 14): an entity holding the environment map
// of a scene, an environment interface shader (interface class 0x8C000A)
// in a shader description whose arguments name six face images, either a
// cube of given centre and size ("fixed cube map") or a cube around
// everything the current session view shows ("infinite cube map"). An
// update makes the kit environment object that renderers sample; on
// request the class builds six textured squares forming the cube, so that
// the environment can be drawn in a view. Internal to the kit.
//
// Faces are numbered 1 to 6 by the variables and stored by position 0 to
// 5; face n is the shader's face pair kRlEnvironmentFaceOrder[n - 1], and
// position p holds pair kRlEnvironmentFaceOrder[p] (the table swaps pairs,
// so it is its own inverse).
#pragma once

#include "limeshio.h"
#include "lisesman.h"
#include "sn_light.h"
#include "sn_shdes.h"

class LcUnknownElement;
struct _LtEnvironment;
typedef _LtEnvironment *LtEnvironment;

// Shader-index numbers of the environment shaders and their arguments:
// the image of face pair k is base + 2k, its file name base + 2k + 1.
constexpr LtNat32 kRlFixedCubeMapIndex = 1514, kRlInfiniteCubeMapIndex = 1529;
constexpr LtNat32 kRlFixedCubeMapBase = 1515, kRlInfiniteCubeMapBase = 1530;
constexpr LtNat32 kRlCubeMapCentre = 1527, kRlCubeMapSize = 1528;
// An environment shader whose environment object is not offered.
constexpr LtNat32 kRlHiddenEnvironmentIndex = 1564;
constexpr LtNat32 kRlEnvironmentFaces = 6;
constexpr LtNat32 kRlEnvironmentFaceOrder[kRlEnvironmentFaces] = {1, 0, 3, 2, 5, 4};

// Record flags: the display geometry is out of date.
constexpr LtNat32 kRlEnvironmentDisplayStale = 0x200;

struct RlEnvironmentRecord
{
    LtShaderDesc description;
    // The shader the update prepared from the description, and the kit
    // environment object made from it; none before the first update.
    LtShader shader;
    LtEnvironment environment;
    // The six face polygons, each owning its own material; none until the
    // display geometry is asked for.
    LtReference *display;
    // Two settings 0..5 (defaults 4 and 0), kept, copied and stored; the
    // update and the display geometry do not use them.
    uint8_t settingA;
    uint8_t settingB;
    LtNat32 flags;
    // Face images read from an object stream, by face pair: the record
    // owns them while its shader names them.
    LtImage images[kRlEnvironmentFaces];
    // Stored content of the element this kit does not interpret.
    LcUnknownElement *element;
};

// The body of LiEntityCreateEnvironment: an entity whose description takes
// over the shader (which is destroyed when no entity can be made); none
// on failure.
LI_EXPORT LtEntity RlEnvironmentEntityCreate(const char *name, LtShader shader);
// The faces by position: a face whose image argument is set gets the image
// (and its bit in the mask), any other its file-name argument (none when
// unset). 0x20000012 for a shader other than the two cube maps.
LtStatus RlEnvironmentGetFaces(LtEntity entity, RlEnvironmentRecord *record, const char *fileNames[6],
                               LtImage images[6], LtNat32 *imageMask);
// One face: a four-corner polygon with texture coordinates (0, 0), (0, 1),
// (1, 1), (1, 0) in corner order and a material of its own whose colour is
// a "wrapped image" of the image or, without one, of the file, placed by
// the transform, casting no shadow; appended to the ring.
LtStatus RlEnvironmentFaceCreate(LtReference **ring, const double corners[4][3], const char *fileName,
                                 LtImage image, LtTransform transform);
// Destroys the faces' materials, then the ring with its primitives.
void RlEnvironmentDisplayRelease(RlEnvironmentRecord *record);

LtStatus RlEnvironmentClassInitialise();
LtStatus RlEnvironmentClassPurge();
LtStatus RlEnvironmentClassTerminate();
// Records of the class alive (for tests of freeing).
LtNat32 RlEnvironmentRecordCount();

// ---- Services of neighbouring modules, there when those are linked in ------

#define SN_WEAK __attribute__((weak))
// The shading services' environment objects: a cleared record, filled from
// an environment interface shader (its images, or the files its file-name
// arguments name), and destroyed.
LI_EXPORT LtEnvironment RlEnvironmentRecordAllocate() SN_WEAK;
LI_EXPORT LtStatus RlEnvironmentFromShader(LtEnvironment environment, LtShader shader) SN_WEAK;
LI_EXPORT LtStatus LiEnvironmentDestroy(LtEnvironment environment) SN_WEAK;
// Transforms compose a scale or a translation after what they hold.
LI_EXPORT LtStatus LiTransformScale(LtTransform transform, double x, double y, double z);
LI_EXPORT LtStatus LiTransformTranslate(LtTransform transform, const LtFloat vector[3]);
LI_EXPORT LtStatus LiPrimitiveSetShadowCast(LtPrimitive primitive, LtNat32 on) SN_WEAK;
#undef SN_WEAK
