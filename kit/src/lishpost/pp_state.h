// The post-process module's context record: one per kit context, the root
// made at initialise and a copy for each thread the kit runs
// multithreaded, so a worker reads and writes only its own copy.
#pragma once

#include "lishpost.h"

struct RlRandomGenerator;
struct RlFlareSources;

struct RlPostprocessState
{
    double lightFlareScale = 1000.0;    // 0x440001
    LtNat32 lightFlareKinds = 1;        // 0x44000B
    LtNat32 renderPass = 0x440000;      // 0x440002
    LtNat32 postprocessPass = 0x440000; // 0x440003
    LtBoolean displayHeld = 1;          // 0x44000A
    LtNat32 fieldOrder = 0x440002;      // 0x440008
    LtNat32 fieldMode = 0x440003;       // 0x44000C
    void *firstBuffer = nullptr;        // 0x440006
    void *secondBuffer = nullptr;       // 0x440007
    void *firstView = nullptr;          // 0x440004
    void *secondView = nullptr;         // 0x440005
    void *fieldFilter = nullptr;        // 0x440009
    LtShaderReference *list = nullptr;
    LtFunc interruptTest = nullptr;
    LtNat32 *statusWord = nullptr;
    LtStatus shaderStatus = 0;
    LtNat32 task = 0;
    LtNat32 outputKind = 0;
    LtShader current = nullptr;
    LtNat32 subImage[4] = {};
    LtNat32 width = 0, height = 0;
    // The separate output buffer of the shader running on this context.
    LtScreenBuffer output = nullptr;
    // How deep list runs are nested on this context: a run of the list
    // that is already running is refused.
    LtNat32 running = 0;
    RlRandomGenerator *random = nullptr;
    // The flare sources the Lights pass found (the root's; copies share it).
    RlFlareSources *flareSources = nullptr;
    // The flare scale and light kinds the last Lights pass ran with.
    double lightsPassScale = 0;
    LtNat32 lightsPassKinds = 0;
    LtBoolean copy = 0;
    RlPostprocessState *root = nullptr;
};

// The calling thread's record (its copy on a worker), or none outside the
// module's life.
RlPostprocessState *RlPostprocessStateGet();
// Runs the list with execute code 0x440001 or 0x440002.
LtStatus RlPostprocessRunList(LtNat32 code);
// What the outermost list run leaves behind: the flare sources a Lights
// pass found belong to that run only.
void RlPostprocessListEnded();

// The Render & Postprocess pass (execute 0x440004) and the Field pass
// (execute 0x440005), with the "matrix" and "interlace" shaders the Field
// pass owns from initialisation to termination.
LtStatus RlPostprocessRenderAndPostprocess();
LtStatus RlPostprocessRenderFields();
LtStatus RlPostprocessFieldShadersCreate();
void RlPostprocessFieldShadersDestroy();
