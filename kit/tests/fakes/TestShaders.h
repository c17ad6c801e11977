// Prototypes for the tests, defined in the shader database the way a
// compiled shader's constructor defines one (LiShaderPrototypeCreate, the
// defaults, LiShaderPrototypeCommit): a class, a name, the versions of its
// names history and its arguments with their types, defaults and flags.
// The prototypes are the database's and go when the kit terminates.
#pragma once

#include "FakeShaderConstructors.h"
#include "lishaddb.h"

#include <vector>

struct TestShaderParameter
{
    const char *name;
    LtNat32 type;
    LtData fallback;
    // Parameter flags: 0x1 the prototype's own, 0x4 hidden, 0x40 always
    // archived.
    LtNat32 flags = 1;
};

// Defines and registers a prototype whose names history holds one record
// per version given (the earliest first; the one version when none is
// given), whose arguments date from the earliest and whose compiled entries
// are those given. Answers the
// registered prototype, or none when the commit failed or a prototype of
// that class and name is registered already.
LtShaderPrototype TestShaderDefine(LtNat32 shaderClass, const char *name, LtNat32 version,
                                   const std::vector<TestShaderParameter> &parameters,
                                   const std::vector<LtNat32> &history = {},
                                   const std::vector<const char *> &uniforms = {},
                                   const std::vector<struct FakeShaderEntry> &entries = {});
// Defines the prototypes the kit's defaults and owned-data shaders use:
// "plain" (colour), "plastic" and "matte" (reflectance), "none"
// (transparency and displacement), "auto axis", "st layout" and
// "concatenate" (texture space), "sun" (with its "time" and "sky type"
// objects) and "goniometric" (with its "data" and "free") in the light
// class. Answers the OR of the commits' statuses.
LtStatus TestShaderDefineDefaults();
