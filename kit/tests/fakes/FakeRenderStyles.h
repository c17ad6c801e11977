// The record of the shader calls a render style makes (reset, prerender,
// execute, postrender) and of the shader classes created, the shader
// module's execute call, and stand-ins for the kit's 186 built-in shader
// constructors. Each records what it was asked, in order, and answers the
// status a test set for it.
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
// Shader classes created, as "<hex code> <name>".
std::vector<std::string> &FakeShaderClasses();

// The built-in constructors called, by name, in order.
std::vector<std::string> &FakeBuiltInCalls();
// Constructors that answer a failure, by name.
std::map<std::string, LtStatus> &FakeBuiltInFailures();
// Clears the scripts and the records.
void FakeRenderStylesReset();
