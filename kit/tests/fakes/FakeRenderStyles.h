// The record of the shader calls a render style makes (reset, prerender,
// execute, postrender), the shader module's execute call, and stand-ins for the kit's 186 built-in shader
// constructors. Each records what it was asked, in order, and answers the
// status a test set for it. The render styles "vector", "simple shaded" and
// "photorealistic" have no stand-in: the standard set's own are linked.
#pragma once

#include "liitface.h"

#include <map>
#include <string>
#include <vector>

struct FakeRenderStyleScript
{
    // "reset", "prerender", "execute", "postrender" to the status answered.
    std::map<std::string, LtStatus> statuses;
    // Called inside execute, as a render style's own code would run.
    void (*duringExecute)() = nullptr;
};

FakeRenderStyleScript &FakeRenderStyle();
// The shader calls made, as "<call>" in order.
std::vector<std::string> &FakeShaderCalls();
// Records a call on a shader (none for none) and answers the status the
// script set for it: the shader's entry points call it.
LtStatus FakeShaderCalled(LtShader shader, const char *call);

// The built-in constructors called, by name, in order.
std::vector<std::string> &FakeBuiltInCalls();
// Constructors that answer a failure, by name.
std::map<std::string, LtStatus> &FakeBuiltInFailures();
// Clears the scripts and the records.
void FakeRenderStylesReset();

// The compiled entries that record a render style's shader calls in the
// call sequence: reset (4), prerender (11) and postrender (13), each
// answering the status the script set for it. Test prototypes of the
// interface class take them (TestShaderDefine).
// (The entry record is named with its tag: the shader module's stand-in
// has a function of that name.)
struct FakeShaderEntry;
std::vector<struct FakeShaderEntry> FakeRenderStyleEntries();
