// Prototypes for the tests, defined in the shader database the way a
// compiled shader's constructor defines one (LiShaderPrototypeCreate, the
// defaults, LiShaderPrototypeCommit): a class, a name, the versions of its
// names history and its arguments with their types, defaults and flags.
// The prototypes are the database's and go when the kit terminates.
#pragma once

#include "FakeShaderConstructors.h"
#include "lishaddb.h"

#include <functional>
#include <map>
#include <utility>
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
// are those given, beside entries 5 and 6 that count the prototype's live
// shaders (TestShadersLive). Answers the
// registered prototype, or none when the commit failed or a prototype of
// that class and name is registered already. A class outside the
// database's own range that it does not hold yet is created first.
LtShaderPrototype TestShaderDefine(LtNat32 shaderClass, const char *name, LtNat32 version,
                                   const std::vector<TestShaderParameter> &parameters,
                                   const std::vector<LtNat32> &history = {},
                                   const std::vector<const char *> &uniforms = {},
                                   const std::vector<struct FakeShaderEntry> &entries = {});
// Defines the prototypes the kit's defaults and owned-data shaders use:
// "plain" (colour), "plastic" and "matte" (reflectance), "none"
// (transparency and displacement), "auto axis" (texture space), "sun"
// (with its "time" and "sky type" objects) and "goniometric" (with its
// "data" and "free") in the light class; and registers the session's real
// "st layout" and "concatenate" (the program links the standard set's
// shader constructor). Answers the OR of the statuses.
LtStatus TestShaderDefineDefaults();
// Runs the database's placeholder constructors (the "unknown" prototype of
// every class it holds), as the interfaces module's start does. Answers
// the OR of their statuses.
LtStatus TestShaderDefinePlaceholders();

// Entry codes by (entry number, code kind 1 to 3), as plug-in shaders carry
// them; a code is a number here.
using TestEntryCodes = std::map<std::pair<LtNat32, LtNat32>, LtNat32>;
// A prototype that is not registered, as a plug-in carries it: defined as
// above (beside a registered one of that class and name, if any), taken
// out of the look-ups and given these entry codes. The test support keeps
// it until TestShaderPrototypesRelease.
LtShaderPrototype TestShaderPrototypeMake(LtNat32 shaderClass, const char *name, LtNat32 version,
                                          const TestEntryCodes &entries = {});
// Gives a prototype the program text of code kind 2 or 3 under entry 3,
// held by an owning GPU program record (entry 17), as GPU shaders that
// archives carry hold it.
LtStatus TestShaderGpuTextSet(LtShaderPrototype prototype, LtNat32 kind, const char *text);
// The entry codes a prototype holds for entries 2 to 15 of kinds 1 to 3.
TestEntryCodes TestShaderEntryCodes(LtShaderPrototype prototype);
// Destroys the prototypes TestShaderPrototypeMake made that nothing
// registered since; before the kit terminates.
void TestShaderPrototypesRelease();

// The shaders of the prototypes defined here that are alive, and those made
// (created, copied or replaced) since the program started.
int &TestShadersLive();
int &TestShadersMade();
// What entry 6 does: a prototype given an entry 6 of its own calls it.
LtStatus TestShaderDataDestroyed(void *data);

// A module (249) that defines prototypes while the kit starts, as the
// interfaces module's built-in shader list does, for modules whose own
// start makes shaders (the session manager's default materials and texture
// space): installed after the database, its initialise step runs the
// definitions set here; its terminate step forgets them. Its callback
// 0xF90001 hands plug-in libraries a definition call, (class, name,
// version) to 0 or 2.
LtStatus TestShaderModuleEntry(LtNat32 query, LtData *answer);
std::function<void()> &TestShadersAtStart();
