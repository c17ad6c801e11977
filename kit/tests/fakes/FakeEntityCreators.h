// A test shader index, installed into the kit's shader-index module in
// place of the shipped one (ShaderIndexEntries.cpp: entries that name the
// tests' prototypes), and a record of what the tests hand to the entity
// classes' constructors (FakeEntityCreators.cpp).
#pragma once

#include "sn_api.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Index number -> (shader class, prototype name).
std::map<LtNat32, std::pair<LtNat32, std::string>> &FakeShaderIndex();
// An argument entry of a shader entry: its number, the shader's argument
// name and the entry's flags (0x8 scales with the material, 0x40 does not
// after all).
struct FakeIndexArgument
{
    LtNat32 index;
    std::string name;
    LtNat32 flags;
};
// Shader index number -> its argument entries, its entry flags, and labels
// by entry number (class entries 1 to 8 among them).
std::map<LtNat32, std::vector<FakeIndexArgument>> &FakeShaderIndexArguments();
std::map<LtNat32, LtNat32> &FakeShaderIndexFlags();
std::map<LtNat32, std::string> &FakeShaderIndexLabels();
// Class entries beyond 1 to 8 (interface classes among them): entry number
// -> class code; shader entries of that class go under them.
std::map<LtNat32, LtNat32> &FakeShaderIndexClasses();
// Index entries of TestShaderDefineDefaults' prototypes: 20 "plain", 28
// "matte", 41 "plastic", 70 and 80 "none", 587 "goniometric" and 989
// "sun", with labels for them and the class entries 1 to 8, put into the
// session manager's index.
void FakeShaderIndexAddDefaults();
// Empties the index stand-in.
void FakeShaderIndexClear();
// Puts the maps into the session manager's shader index in place of what
// it holds: class entries 1 to 8, a shader entry per number with its
// argument entries, labels and flags; call it again after changing them.
// Removing an entry takes it out.
void FakeShaderIndexInstall();
void FakeShaderIndexRemove(LtNat32 index);
// Index entries of the environment shaders as the shipped index holds
// them: "fixed cube map" (1514), "infinite cube map" (1529) and "none"
// (1564) of class 0x8C0001 (index class 10), with their face, centre and
// size arguments, whose names the description stand-in answers too.
void FakeShaderIndexAddEnvironments();

struct FakeCreatorRecord
{
    // Body calls by entity class number.
    std::map<LtNat32, int> calls;
    // Materials handed to the material body (each holds a reference).
    std::vector<LtMaterial> materials;
    // Shaders handed to the shader-taking bodies, newest last.
    std::vector<LtShader> shaders;
    // Every entity made, destroyed by FakeCreatorReset.
    std::vector<LtEntity> entities;
    // The kit object each entity gives through its variable 0x42 (material),
    // 0x43 (texture space) or 0x44 (refinement); none refuses the variable.
    std::map<LtEntity, void *> objects;
};
FakeCreatorRecord &FakeCreatorCalls();
// Destroys the entities made and gives back the materials the record
// holds, then clears it.
void FakeCreatorReset();
