// The radiosity module's state record: the solution-wide values behind its
// controls, one per process, from the module's initialise to its
// terminate.
#pragma once

#include "liradios.h"

struct RlRadiosityState
{
    double emitterArea = 0;
    double receiverArea = 0;
    double initialUnshotPower = 0;
    double lastUnshotPower = 0;
    double derivedPowerShare = 0;
    double convergence = 0;
    double stepProgress = 0;
    double convergedPower = 0;
    void *radiosityShader = nullptr;
    LtNat32 shootersToShoot = 10;
    LtNat32 shootersShot = 0;
    LtNat32 lightsWaiting = 0;
    LtNat32 sceneLights = 0;
    LtNat32 emitterPatches = 0;
    LtNat32 shootersPerStep = 1;
    LtNat32 viewDependent = 0;
    LtNat32 shadows = 1;
    LtNat32 ambientTerm = 0;
    LtNat32 improveSinglePass = 0;
    LtNat32 improveWithinPatch = 0;
    // Set once the mesh has been improved.
    LtNat32 meshImproved = 0;
    // The shading module's transparent-shadow word at the start of a pass.
    LtNat32 transparentShadow = 0;
    LtNat32 elementSampling = 0;
    double powerShareFactor = 0;
    double targetConvergence = 20;
    double minShapeQuality = 0.2;
    double sceneFaceArea = 0;
    LtNat32 sceneSizeKnown = 0;
    RlRadiosityRefinement *global = nullptr;
    // Control 0x60041; the module holds one reference while it is set.
    RlRadiosityRefinement *scene = nullptr;
    RlRadiosityRefinement *active = nullptr;
    // Primitives that hold a record of their own.
    LtNat32 primitivesWithRecord = 0;
    double maxRadiosity[3] = {0, 0, 0};
    LtNat32 maxRadiosityValid = 0;
    LtNat32 maxIncludesEmitters = 0;
    // Statistics counters.
    LtNat32 entities = 0, patches = 0, elements = 0, emitterElements = 0;
    // Edge is zeroed with the edge free list; Vert and Vref count the mesh
    // copies' vertices and references, Rays the visibility rays.
    LtNat32 edges = 0, verts = 0, vrefs = 0, rays = 0;
    LtStatus *statusWord = nullptr;
    // 1 fresh, 2 meshed and idle, 4 restart requested, 8 shooting.
    LtNat32 solutionState = 1;
    LtNat32 meshingStage = 0;
    double initialMeshing = 0;
    LtNat32 updateBudget = 1000;
    LtFunc interrupt = nullptr;
    // While a receiver is sampled after an interrupt request: kit callback
    // slot 0x1A001A holds RlRadiosityLatchInterrupt, which calls the
    // callback saved here.
    LtNat32 latchSwapped = 0;
    LtFunc latchSaved = nullptr;
    void *solutionStream = nullptr;
    LtNat32 statistics = 0;
    double ambient[3] = {0, 0, 0};
    // The progress plan: the execute of an interrupted run and the
    // percentage it had reported, whether a parent process is being
    // reported, and the luminance ratio of the average reflectance.
    LtNat32 interruptedCode = 0;
    double interruptedPercentage = 0;
    LtNat32 parentProgress = 0;
    double reflectanceLuminance = 0;
    // The "receive radiosity" code of a restored solution's state words
    // (5 while nothing was restored).
    LtNat32 savedReceiveCode = 5;
    // The area-weighted average reflectance of the receivers, clamped.
    double averageReflectance[3] = {0, 0, 0};
};

// The module's record, or none outside initialise and terminate.
RlRadiosityState *RlRadiosityStateGet();
LtStatus RlRadiosityStateCreate();
LtStatus RlRadiosityStateDestroy();
// Rereads the interrupt callback and the kit status word's address.
void RlRadiosityStateFetchCallbacks();
// Applies quality level: shadows, power-share factor 0, target 10 x level
// and criterion 11 of the global record; 18 with message 511 above 9.
LtStatus RlRadiosityQualityPreset(LtNat32 level);
// The kind of a property handle (1 primitive, 2 polygon, 3 edge, 4
// vertex), and whether its slot lies in the kind's fixed range.
LtNat32 RlRadiosityPropertyKind(LtNat32 handle, bool *fixed);
// Puts back the control values a reset restores.
void RlRadiosityStateResetControls();
LtStatus RlRadiosityStubsRegister();
// The application's interrupt callback saved at the module's start: 64
// with bit 0x40 set in the kit status word when it asks to stop, else 0.
LtStatus RlRadiosityCheckInterrupt();
// The latch a receiver's sampling installs in kit callback slot 0x1A001A
// once a source or shadow sample answered 64 and more follow, so that the
// later ones, which may poll the slot, finish instead of stopping: it
// calls the callback it replaced (none: 0), turns 64 into bit 0x40 of the
// kit status word and 0, and passes any other answer on.
LtStatus RlRadiosityLatchInterrupt();
// Installs the latch unless one is in place or the slot cannot be set:
// true when this call installed it, and then RlRadiosityLatchEnd(true)
// must put the saved callback back (its status answered).
bool RlRadiosityLatchBegin();
LtStatus RlRadiosityLatchEnd(bool installed);
