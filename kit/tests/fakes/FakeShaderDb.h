// A stand-in for the kit's shader database (module 155): prototypes with
// parameters, a version setting and a version history; shaders holding
// argument values over their prototype's defaults; the "unknown"
// placeholder with its argument slots. Enough for the archive's shader
// tags. Materials and the rest of the shader module are FakeMaterials'.
#pragma once

#include "FakeMaterials.h"
#include "LcTagIntShader.h"

#include <map>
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
    // What a definition through LiShaderPrototypeCreate declared: the
    // shading globals in order, the prototype arguments and the entry
    // points (a null function for an entry set to none).
    bool defined = false;
    std::vector<std::string> globals;
    std::vector<std::pair<std::string, LtData>> prototypeArguments;
    std::map<LtNat32, LtFunc> entries;
    // Registered prototypes are the database's; others are a plug-in's.
    bool registered = true;
    // Entry codes by (entry number, kind 1 to 3), as plug-in shaders carry
    // them; a code is a number here.
    std::map<std::pair<LtNat32, LtNat32>, LtNat32> entryCodes;
};

struct _LtShader
{
    _LtShaderPrototype *prototype = nullptr;
    std::vector<std::pair<std::string, LtData>> arguments;
    int references = 1;
    LtNat32 flags = 0;
    // Flag word 0: 1 or 3 for a wrapped colour shader.
    LtNat32 wrapFlags = 0;
    void *archiveWord = nullptr;
    // Placeholder fields.
    LtNat32 unknownClass = 0, unknownVersion = 0, slots = 0;
    std::string unknownName;
    std::vector<const char *> names;
    // The argument names LiShaderEnquire hands out.
    std::vector<const char *> argumentNames;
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

// A prototype that is not registered (as a plug-in carries it), with entry
// codes by (entry number, kind).
_LtShaderPrototype *
FakeShaderPrototypeMake(LtNat32 shaderClass, const char *name, LtNat32 version,
                        const std::map<std::pair<LtNat32, LtNat32>, LtNat32> &entries = {});
// Defines and registers a prototype, as a compiled shader's constructor
// does; the database module's callback 0x9B0101 hands it to plug-ins.
LtStatus FakeShaderDbDefine(LtNat32 shaderClass, const char *name, LtNat32 version);
// The database module (155): answers the module protocol, keeps its
// controls and hands out FakeShaderDbDefine.
LtStatus FakeShaderDbEntry(LtNat32 query, LtData *answer);
// The "ShaderPrototype" archive element (tag 0x9B0001) that carries a
// prototype in plug-in archives: name, class, version and entry codes as
// attributes; reading it makes an unregistered prototype. Registered once
// the archive module is there.
LtStatus FakeShaderDbTagRegister();
// Prototypes made by reading "ShaderPrototype" elements.
int &FakeShaderPrototypesRead();
// Takes a registered prototype out of the look-ups (it stays the
// stand-in's); 18 when it is not registered.
LI_EXPORT LtStatus LiShaderPrototypeUnregister(LtShaderPrototype prototype);
// Shaders made by LiShaderCreate since the start.
int &FakeShadersMade();

// The prototype definition of LiShaderPrototypeCreate to Commit: a commit
// with status 0 registers the prototype under the name and version of its
// history's element (a plain record: header, then its name, both in kit
// memory, which the database frees); another prototype of that class and
// name makes the commit answer 2. Committed prototypes go with
// FakeShaderDbClear. The status a commit answers can be forced.
LtStatus &FakeShaderCommitStatus();
