// A stand-in for the parts of the kit's shader module (module 5) that the
// tests reach through the shader database's public calls: materials with
// one shader per surface class and a texture space, shader reference
// lists, light groups, the module's current pipeline shader and the
// background, the shading globals and the pipeline steps over one point.
// It reads shaders only through the database's calls, never their records.
#pragma once

#include "LcTagIntShader.h"
#include "sn_dpipe.h"

#include <string>
#include <vector>

struct _LtMaterial
{
    LtShader shaders[4] = {};
    LtShader space = nullptr;
    int references = 1;
    double colour[3] = {};
    // What LiMaterialGetAverageColour answers when it fails.
    LtStatus averageStatus = 0;
};

// The name and class of a shader's prototype, as the database tells them
// ("" and 0 for none).
std::string FakeShaderName(LtShader shader);
LtNat32 FakeShaderClass(LtShader shader);
// A prototype's current version (0 for none).
LtNat32 FakeShaderPrototypeVersion(LtShaderPrototype prototype);
// What a placeholder shader keeps of the shader it stands for: class,
// version and name (zeros and "" for a shader that is no placeholder).
struct FakePlaceholder
{
    LtNat32 shaderClass = 0, version = 0;
    std::string name;
};
FakePlaceholder FakeShaderPlaceholder(LtShader shader);

// Gives back one reference to the material: the last frees it.
LI_EXPORT LtStatus LiMaterialDecrementReferenceCount(LtMaterial material);
// What the radiosity module asks of a material: preparing it (0, and
// 0x40000012 for none), its diffuse reflectance (the reflectance shader's
// "reflectance kd", 0 without one) and the colour of a patch (the
// material's colour over any patch).
LI_EXPORT LtStatus LiMaterialReset(LtMaterial material);
LI_EXPORT double LiMaterialDiffuseReflectance(LtMaterial material);
LI_EXPORT LtStatus LiShadingEvalPatchColour(LtMaterial material, void *primitive, LtInt32 count,
                                            void **vertices, double *normal, double *colour);

// Live shaders and materials: the materials, and the shaders of the test
// prototypes (TestShadersLive).
int FakeShadersLive();
// Frees a shader reference list's nodes and destroys its shaders.
void FakeShaderListDestroy(LtShaderReference *list);
// Light groups made and not yet destroyed.
int &FakeLightGroupsLive();

// The shader module (5): its control 0x50023, the current pipeline shader
// (type 52), kept as set; the database does not own it.
LtStatus FakeShaderEntry(LtNat32 query, LtData *answer);

// The pipeline steps over one point's shader globals: the displacement
// leaves `displaced` as the normal "N", the colour step writes `colour`
// to "Co", the foreground adds `foreground`, a transparency step writes
// `coverage` to "alpha"; begin fills the saved values and keeps the
// globals, end checks both and answers `endStatus`. Every step is logged
// by name.
struct FakePipelineScript
{
    double displaced[3] = {0, 0, 1};
    double colour[3] = {1, 1, 1};
    double foreground[3] = {};
    int hasTransparency = 0;
    double coverage = 1;
    LtStatus endStatus = 0;
    bool logSteps = true;
    std::vector<std::string> steps;
    int unmatchedEnds = 0;
    RlShaderGlobals *begun = nullptr;
};
FakePipelineScript &FakePipeline();
