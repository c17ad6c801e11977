// What modules that do not link the shading state see of it: the shader
// globals record of the point being shaded with the stage table in it,
// the table of the globals' names, and the pipeline calls a pipeline
// shader makes in its own order. Such modules include this header and
// declare the calls they make weak, so a declaration that drifts from the
// definitions here does not compile.
#pragma once

#include "lisystem.h"

#include <cstddef>

struct _LtMaterial;
typedef _LtMaterial *LtMaterial;
struct _LtShader;
typedef _LtShader *LtShader;
struct _LtShaderPrototype;
typedef _LtShaderPrototype *LtShaderPrototype;
struct RlShaderGlobals;
struct RlShadingContext;

// A stage entry: (prototype, shader globals, instance data). A vertex entry
// also gets the vertex.
typedef LtStatus (*RlStageFunc)(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data);
typedef LtStatus (*RlVertexStageFunc)(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data,
                                      void *vertex);
enum RlStage
{
    kRlStageColour,
    kRlStageTransparency,
    kRlStageReflectance,
    kRlStageDisplacement,
    kRlStageForeground,
    kRlStageTextureSpace,
    kRlStagePipeline,
    kRlStageVertex,
    kRlStageCount
};

// The vertex properties the built-in vertex shader reads, as places in
// vertexOffsets: position, colour and normal (three doubles each),
// texture coordinates, u and v, du and dv (two each), dPdu and dPdv (six),
// and the five curvatures (one each).
enum RlVertexProperty
{
    kRlVertexPosition,
    kRlVertexColour,
    kRlVertexNormal,
    kRlVertexTextureCoordinates,
    kRlVertexUV,
    kRlVertexDuDv,
    kRlVertexDPduDPdv,
    kRlVertexGaussian,
    kRlVertexMean,
    kRlVertexAbsolute,
    kRlVertexMinimum,
    kRlVertexMaximum,
    kRlVertexPropertyCount
};

// The shader globals record: the named globals (their places in the table
// of RlShaderGlobalsTable), the stage table and per-point state, the link
// to the last saved copy and storage for what the pointer-valued globals
// point at, so a fresh record is usable at once. Push and pop copy it
// whole, so it holds no owned memory.
struct RlShaderGlobals
{
    void *prim;
    void *poly;
    double alpha;
    double Cb[3];
    double *Ci;
    double Co[3];
    double *dPds;
    double *dPdt;
    double *dPdu;
    double *dPdv;
    double ds, dt, du, dv;
    double E[3];
    double I[3];
    double modI;
    double *N;
    double Ng[3];
    double *P;
    double *Pw;
    double s, t;
    double *Ti;
    double To[3];
    double u;
    double unitI[3];
    double v;
    double xi, yi, xs, ys;
    double kgauss, kmean, kabs, kmin, kmax;
    LtInt32 phong_power, specular_power;
    LtInt32 xp, yp, Bi, Bo, xf, yf, Fwidth, Fheight;
    LtInt32 sample_type;
    LtInt32 reverse;
    LtInt32 inside_solid;
    LtInt32 inside_shadow;
    double glob_kt;
    double Pm[3];

    // The stage table: entry, instance data and prototype per stage.
    LtFunc stageEntry[kRlStageCount];
    void *stageData[kRlStageCount];
    LtShaderPrototype stagePrototype[kRlStageCount];
    LtMaterial material;
    LtShader textureSpace;
    void *transform;
    LtNat32 facing;
    LtNat32 primitiveTag;
    void *vertexData;
    double scale;
    double accumulatedDepth, opaqueDepth;

    RlShaderGlobals *saved;
    RlShadingContext *context;
    // What "N", "P", "Pw", "Ci", "dPds" and "dPdt" point at.
    double storageN[3], storageP[3], storageCi[3], storageDPds[3], storageDPdt[3];

    // Ray requests and terms: the material a refracted ray is inside, the
    // ambient colour light shading leaves, and the current primitive's
    // flags.
    LtMaterial insideMaterial;
    double ambient[3];
    LtNat32 primitiveFlags;

    // Light shading and the built-in vertex shader: the shadow request, the
    // shading mode light shading sets for an image, the two values marked
    // unset (-1.0) for a point lit without a normal, the hit distance, the
    // view vector of the image, what "Pw" points at, and the byte offsets
    // of the current primitive's vertex properties (-1 when absent).
    LtInt32 shadowRequest;
    LtInt32 shadingMode;
    double unsetMarks[2];
    double hitDistance;
    double viewVector[3];
    double storagePw[3];
    LtInt32 vertexOffsets[kRlVertexPropertyCount];

    // Texture sampling: a negative value turns footprint filtering off
    // for the point (0 in a fresh record).
    double footprintGuard;

    // 2D texture spaces: the two texture-orientation flags (a mirrored
    // affine space toggles the first on every sample).
    LtInt32 textureOrientation[2];

    // Shading bound to primitives: the contents vertexOffsets were taken
    // from (refreshed only when the current primitive's differ).
    void *offsetsContents;

    // Override shaders of eye rays at shading method 3 (sh_ovrd.cpp): per
    // class (colour, displacement, reflectance, transparency) the override
    // in force and the material's own entry, data and prototype it calls
    // back into; the all-class override with its entry and data, and the
    // count of the material evaluations it asked for.
    LtShader overrideShader[4];
    LtFunc ownEntry[4];
    void *ownData[4];
    LtShaderPrototype ownPrototype[4];
    LtShader allOverride;
    LtFunc allEntry;
    void *allData;
    LtInt32 overrideEvaluations;

    // Light media: the stamp of the sample being shaded, which the rays
    // of one pixel share (their jitter sequence restarts when it changes).
    LtInt32 sampleStamp;
};


// One entry of the globals table: the place in the record, the index, the
// name (in the name area) and the texture-space mark.
struct RlShaderGlobalEntry
{
    size_t place;
    LtNat32 index;
    const char *name;
    LtNat32 textureMark;
};
// The first entry of the globals table named so, and the number of
// globals the table holds (making the shading context and its globals
// first when the kit has none yet).
LI_EXPORT const RlShaderGlobalEntry *RlShaderGlobalFind(const char *name);
LI_EXPORT LtNat32 RlShaderGlobalCount(void);

// What LiPipelineBegin saves and LiPipelineEnd puts back, in doubles:
// dPds and dPdt, their two lengths and the facing flag.
constexpr size_t kRlPipelineSavedCount = 9;

// The pipeline calls. Begin fills `state` (kRlPipelineSavedCount doubles)
// and end restores from it.
LI_EXPORT LtStatus LiPipelineBegin(RlShaderGlobals *globals, double *state);
LI_EXPORT LtStatus LiPipelineEnd(RlShaderGlobals *globals, const double *state);
LI_EXPORT LtNat32 LiPipelineHasTransparency(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteTextureSpace(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteMaterialTextureSpace(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteDisplacement(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineInitialiseTransparency(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteTransparency(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteColour(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteReflectance(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineExecuteForeground(RlShaderGlobals *globals);
LI_EXPORT void *LiPipelineGetVertexData(RlShaderGlobals *globals);
LI_EXPORT LtStatus LiPipelineSetVertexData(RlShaderGlobals *globals, void *data);
