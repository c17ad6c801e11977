// The sketch module's one state record and what its units share.
#pragma once

#include "lisketch.h"

// The NPR edge controls the sketch pass sets before every engine render.
constexpr LtNat32 kRlSketchNprControlCount = 13;

// The shader classes of the NPR edge material the pass keeps.
constexpr LtNat32 kRlSketchEdgeShaderCount = 3;

struct RlSketchState
{
    // The style executes 0x820000 and 0x820001 run; the module holds one
    // reference to it.
    LtShader currentStyle = nullptr;
    LtBoolean bufferCreated = 0;
    LtBoolean alphaAdded = 0;
    struct RlScreenBuffer *screenBuffer = nullptr;
    LtData savedBufferControl{};
    LtNat32 savedContext = 0;
    LtNat32 savedOutputMode = 0;
    LtInt32 passMode = 0;
    LtBoolean running = 0;
    // What the running pass saved and so puts back: the display
    // suppression, the geometry context, the output mode (only when it was
    // changed), the NPR controls and the edge material's shaders.
    bool bufferControlSaved = false;
    bool contextSaved = false;
    bool outputModeChanged = false;
    bool nprSaved[kRlSketchNprControlCount] = {};
    LtData savedNpr[kRlSketchNprControlCount] = {};
    LtData savedNprMaterial{};
    bool nprMaterialSaved = false;
    LtShader savedEdgeShaders[kRlSketchEdgeShaderCount] = {};
};

// The module's state, or null when it is not initialised.
RlSketchState *RlSketchStateGet();
