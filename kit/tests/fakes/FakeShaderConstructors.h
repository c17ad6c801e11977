// Shader constructors for the tests, in the calling order real shader
// constructors follow: name records and their history, argument
// definitions in a "_params" collection and the histories of changed
// arguments, LiShaderPrototypeCreate, the shader globals read, the default
// flags, the entries, and the commit. The shaders later libraries supply
// are among them: "plain" (colour), "matte" and "plastic" (reflectance),
// "none" (transparency).
#pragma once

#include "lishaddb.h"

#include <string>
#include <vector>

struct FakeShaderArg
{
    const char *name;
    LtData fallback;
    LtNat32 flags = 0x1;
    LtNat32 version = 0x07040300;
    LtNat32 id = 0;
    // The definition is kept here too (for a test's own histories).
    RlParameter **made = nullptr;
    // The definition's application value, which the database leaves alone.
    LtNat32 application = 0;
};

struct FakeShaderEntry
{
    LtNat32 code;
    LtFunc function;
};

struct FakeShaderDefinition
{
    LtNat32 shaderClass;
    const char *name;
    // One name record per version, earliest first.
    std::vector<LtNat32> versions = {0x07040300};
    std::vector<FakeShaderArg> arguments{};
    // Histories of changed arguments: the positions (in arguments) of the
    // successive definitions of each.
    std::vector<std::vector<size_t>> histories{};
    // Uniforms, in a "_uniforms" collection (their flags carry 0x100).
    std::vector<FakeShaderArg> uniforms{};
    std::vector<struct FakeShaderEntry> entries{};
    std::vector<const char *> globals{};
    LtNat32 defaultFlags[8] = {};
    // Commit is given this status instead of the construction's.
    bool forceStatus = false;
    LtStatus status = 0;
};

// Builds and commits the prototype; answers the commit's status.
LtStatus FakeShaderConstruct(const FakeShaderDefinition &definition);
// The four constructors; each answers its commit's status.
LtStatus FakeShaderPlain();
LtStatus FakeShaderMatte();
LtStatus FakeShaderPlastic();
LtStatus FakeShaderNone();
