// The VRML output module's one state record, shared by its entry and its
// writer. Internal to the kit.
#pragma once

#include "livrml.h"

#include <atomic>
#include <cstdio>
#include <string>

struct RlVrmlState
{
    // The stream the scene goes to; not owned. None: the driver's text
    // output.
    FILE *stream = nullptr;
    LtBoolean normals = 0;
    LtBoolean camera = 1;
    LtBoolean decimalPoint = 0;
    LtBoolean textures = 0;
    LtBoolean unknownOrdering = 0;
    // The texture file-name prefix; empty is none.
    std::string prefix;
    // The face-line buffer. Its size is the control's value; a polygon
    // whose line is longer grows it for that line.
    std::string line;
    LtNat32 lineSize = 1024;
    std::atomic<LtStatus> *statusWord = nullptr;
    std::atomic<LtStatus> ownWord{0};
    LtVrmlVertexColourFunc colourHook = nullptr;
};

// The state between initialise and terminate, else none.
RlVrmlState *RlVrmlStateGet();
// Action 0x430001.
LtStatus RlVrmlWriteScene(RlVrmlState &state);
