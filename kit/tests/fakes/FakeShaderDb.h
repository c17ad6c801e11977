// A stand-in for the kit's shader database (module 155): prototypes with
// parameters, a version setting and a version history; shaders holding
// argument values over their prototype's defaults; the "unknown"
// placeholder with its argument slots; materials with one shader per class
// and a texture space. Enough for the archive's shader tags.
#pragma once

#include "LcTagIntShader.h"

#include <string>
#include <utility>
#include <vector>

struct FakeParameter
{
    const char *name;
    LtNat32 type;
    LtData fallback;
    // Parameter flags: 0x40 always archived, 4 never.
    LtNat32 flags = 1;
};

struct _LtShaderPrototype
{
    std::string name;
    LtNat32 shaderClass = 0;
    LtNat32 version = 0;
    RlCollection *parameters = nullptr;
    RlCollection *history = nullptr;
    std::vector<RlParameter *> owned;
    // Uniforms of an interpreted shader; none when null.
    RlCollection *uniforms = nullptr;
    // Every version the setting was overridden to, in order.
    std::vector<LtNat32> overrides;
};

struct _LtShader
{
    _LtShaderPrototype *prototype = nullptr;
    std::vector<std::pair<std::string, LtData>> arguments;
    int references = 1;
    LtNat32 flags = 0;
    void *archiveWord = nullptr;
    // Placeholder fields.
    LtNat32 unknownClass = 0, unknownVersion = 0, slots = 0;
    std::string unknownName;
    std::vector<const char *> names;
    // The argument names LiShaderEnquire hands out.
    std::vector<const char *> argumentNames;
};

struct _LtMaterial
{
    LtShader shaders[4] = {};
    LtShader space = nullptr;
    int references = 1;
    double colour[3] = {};
};

// Adds a prototype; the history holds one entry per version given (the
// first is the earliest).
_LtShaderPrototype *FakeShaderDbAdd(LtNat32 shaderClass, const char *name, LtNat32 version,
                                    const std::vector<FakeParameter> &parameters,
                                    const std::vector<LtNat32> &history = {});
// Gives a prototype uniforms of these names (in this order).
void FakeShaderDbAddUniforms(_LtShaderPrototype *prototype, const std::vector<const char *> &names);

// A shader instance's data block as the item access reads and writes it.
struct FakeShaderData
{
    LtNat32 flags[8] = {};
    std::vector<LtData> arguments;
    std::vector<LtData> uniforms;
    LtData instance[4] = {};
    LtNat32 state = 0;
};

// Adds the prototypes the kit's defaults and owned-data shaders use:
// "plain" (colour), "plastic" and "matte" (reflectance), "none"
// (transparency and displacement), "auto axis", "st layout" and
// "concatenate" (texture space), "sun" (with its "time" and "sky type"
// objects) and "goniometric" (with its "data" and "free") in the light
// class.
void FakeShaderDbAddDefaults();
// Removes every prototype (the shaders must be gone).
void FakeShaderDbClear();
// Frees a shader reference list's nodes and destroys its shaders.
void FakeShaderListDestroy(LtShaderReference *list);
// Live shaders and materials.
int &FakeShadersLive();
// Shaders made by LiShaderCreate since the start.
int &FakeShadersMade();
// Light groups made and not yet destroyed.
int &FakeLightGroupsLive();
