// A stand-in for shader descriptions, for the programs over the stand-ins
// of the session manager's neighbours; the programs over the real modules
// link the kit's own descriptions instead.
//
// A description holds a shader named by its shader-index number, owned
// unless made otherwise, the entities bound to its arguments by argument
// number, an edit state and a change count raised by every change of its
// shader or arguments. Its object-stream form is the index number, the
// edit state and the shader by value; its archive form is
// a "ShaderDesc" element (attributes 1 "index" and 2 "edit_state") with
// the shader as a "Shader" child. Index entries come from FakeShaderIndex
// (FakeEntityCreators), argument numbers name shader arguments through
// FakeSessionViews().argumentNames, which also serve the argument get and
// query by number; the calls, failures, matches and the live count are
// FakeSessionViews()'s.
#pragma once

#include "sn_shdes.h"

#include <map>

struct _LtShaderDesc
{
    LtShader shader = nullptr;
    LtNat32 index = 0;
    bool owned = true;
    LtNat32 stamp = 1;
    LtNat32 editState = 0;
    // Argument number -> bound entity.
    std::map<LtNat32, LtEntity> entities;
    // What the last prepare saw, and whether one is running.
    LtNat32 preparedIndex = 0, preparedStamp = 0;
    bool preparing = false;
};

// Registers the "ShaderDesc" archive tag once the archive module is
// there; 0 when it is registered.
LtStatus FakeShaderDescTagRegister();
