// Stand-ins for the entity classes' constructors and the shader index: a
// shader index that maps index numbers to prototypes of the fake shader
// database, and constructors that make a test-class entity of the right
// class number and count their calls.
#pragma once

#include "sn_api.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Index number -> (shader class, prototype name).
std::map<LtNat32, std::pair<LtNat32, std::string>> &FakeShaderIndex();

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
};
FakeCreatorRecord &FakeCreatorCalls();
// Entities attached to primitives, by (primitive, class).
std::map<std::pair<_LtPrimitive *, LtNat32>, LtEntity> &FakePrimitiveEntities();
// Destroys the entities made and gives back the materials the record
// holds, then clears it.
void FakeCreatorReset();
