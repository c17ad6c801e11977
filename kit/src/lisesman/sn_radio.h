// Radiosity in the session manager: the radiosity state every session owns
// (its solution, parked in a scratch file while another session's is in
// the one radiosity module), the radiosity record of every session view
// (which drives the module through its phases and pauses for displays),
// and the two entity classes that tie scenes to the module:
// "radiosity-ref" (class 16, a refinement made from an interface shader's
// arguments) and "radiosity-control" (class 20, the settings a view's
// solution follows). Nothing of it works without the radiosity module: its
// calls are bound when the classes start and every solution operation
// answers 0x20000012 without them. Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_shdes.h"

struct RlRadiosityRefinement;

#include <cstdint>
#include <cstdio>

class LcWriter;
struct RlObjectStream;

// State flags.
constexpr LtNat32 kRlRadShadowsOverridden = 0x2, kRlRadMeshStale = 0x4, kRlRadChanged = 0x8,
                  kRlRadRefinementInUse = 0x10, kRlRadCriterionInRefinement = 0x20, kRlRadCriterionOff = 0x40,
                  kRlRadAmbient = 0x100, kRlRadExtendedHybrid = 0x200, kRlRadHybrid = 0x400,
                  kRlRadFullShown = 0x800, kRlRadHybridInterrupted = 0x1000, kRlRadMode1 = 0x10000,
                  kRlRadMode2 = 0x20000, kRlRadModeBits = 0x30000, kRlRadJustCurrent = 0x1000000,
                  kRlRadStandardRefinement = 0x2000000, kRlRadHandedSolution = 0x4000000;

// A session's radiosity solution and what it was computed with.
struct RlRadiosityState
{
    // -1 no solution, 0 meshing, 1 primaries, 2 to 4 refining, 5 finished.
    int32_t phase;
    LtNat32 overriddenShadows;
    LtNat32 flags;
    LtEntity refinementEntity;
    LtNat32 refinementStamp;
    LtEntity controlEntity;
    LtNat32 controlStamp;
    // The scratch file holding the solution while another state's is in
    // the module; none until needed.
    FILE *file;
    double convergence;
    double relative[3];
    double limits[3];
    LtNat32 changes;
};

// Display flags of a view's record: the session view's radiosity flags
// (variable 0xB0C032).
constexpr LtNat32 kRlRadNoHybrid = 0x1, kRlRadQuietPrimaries = 0x2, kRlRadQuietRefining = 0x4,
                  kRlRadQuietInterrupt = 0x8, kRlRadDisplayOnly = 0x20, kRlRadReset = 0x40,
                  kRlRadDisplayOnly2 = 0x80, kRlRadExtended = 0x100;
// Request flags.
constexpr LtNat32 kRlRadDisplayRequested = 0x1, kRlRadPaused = 0x2;

struct RlSessionViewRecord;

// The radiosity record of a session view.
struct RlRadiosityViewState
{
    // The session view and its record, whose radiosity flags are the
    // display flags and whose session's state is the one shown.
    LtEntity view;
    RlSessionViewRecord *record;
    LtNat32 requestFlags;
    double startTime;
    LtNat32 primaries;
    double interval;
    RlRadiosityState *state;
    // Set while a phase runs: the record the progress check consults.
    bool checking;
    // The tone shader reference of the last display (released with the record).
    void *tone;
    LtNat32 shownSteps, shownChanges;
    // The display-list handle and the module-solution generation it belongs to.
    void *displayList;
    LtNat32 generation;
};

LtStatus RlRadiosityStateInitialise(RlRadiosityState *state);
LtStatus RlRadiosityStateRelease(RlRadiosityState *state);
LtStatus RlRadiosityStateReset(RlRadiosityState *state);
LtStatus RlRadiosityStateSetMode(RlRadiosityState *state, LtNat32 mode);
LtNat32 RlRadiosityStateGetMode(const RlRadiosityState *state);
// The state's solution into and out of an object stream, or, for no
// stream, its scratch file.
LtStatus RlRadiosityStateSave(RlRadiosityState *state, RlObjectStream *stream);
LtStatus RlRadiosityStateRestore(RlRadiosityState *state, RlObjectStream *stream);
// Makes the state's solution the module's, parking the current state's.
// A parked solution that cannot be restored is dropped (0); one handed over
// by RlRadiosityStateReadSolution answers the restore's failure.
LtStatus RlRadiosityStateMakeCurrent(RlRadiosityState *state);
// The state's solution in the module's saved form into file (from its
// start, cut after it): saved from the module when it is there, else the
// parked bytes; 0x40000012 when the state has none. Read makes the whole
// of file the state's solution (what it held before is discarded), to be
// restored when the state is next made current.
LtStatus RlRadiosityStateWriteSolution(RlRadiosityState *state, FILE *file);
LtStatus RlRadiosityStateReadSolution(RlRadiosityState *state, FILE *file);
// The state whose solution is in the module, and the module-solution
// generation (moved whenever that solution is discarded or switched).
RlRadiosityState *RlRadiosityCurrentState();
LtNat32 RlRadiosityGeneration();
int RlRadiosityNextPhase(RlRadiosityState *state);
// The "RadiosityState" element of a session's archive element.
LtStatus RlRadiosityStateElementWrite(RlRadiosityState *state, LcWriter *writer);

// A record for a session view (refused for any other entity).
LtStatus RlRadiosityViewStateInitialise(RlRadiosityViewState *view, LtEntity sessionView);
LtStatus RlRadiosityViewStateRelease(RlRadiosityViewState *view);
// The radiosity record a session view keeps, made on its first use (none
// when memory runs out), and its end with the view's record.
RlRadiosityViewState *RlRadiosityViewStateOf(RlSessionViewRecord *record);
void RlRadiosityViewStateDestroy(RlSessionViewRecord *record);
// Bit 0x40 written to a session view's radiosity flags: the view's
// progress starts afresh and its session's solution is discarded.
LtStatus RlRadiosityViewReset(RlSessionViewRecord *record);
LtStatus RlRadiosityViewUpdate(RlRadiosityViewState *view, LtNat32 flags);
// Consulted by the progress handler while a phase runs: 64 asks the module
// to pause for a display, 0 lets it go on.
LtStatus RlRadiosityProgressCheck(RlRadiosityViewState *view);
LtStatus RlRadiosityProgressConsult();
LtNat32 RlRadiosityProgressMessage(LtNat32 stage);

// The monotonic clock of the update interval, in seconds; tests put their
// own in place (none restores the system's).
typedef double (*RlRadiosityClockFunc)();
void RlRadiositySetClock(RlRadiosityClockFunc clock);

// The radiosity module's calls, bound when the classes start; each none
// while the module is absent.
// The radiosity module's calls, typed as the module defines them: a call
// through a pointer of another type is undefined, whatever the arguments.
struct RlRadiosityCalls
{
    void *(*getSolution)();
    RlRadiosityRefinement *(*refinementCreate)();
    RlRadiosityRefinement *(*refinementCopy)(RlRadiosityRefinement *refinement);
    LtStatus (*refinementDestroy)(RlRadiosityRefinement *refinement);
    LtStatus (*refinementDebug)(RlRadiosityRefinement *refinement);
    LtStatus (*setCriterion)(RlRadiosityRefinement *refinement, LtNat32 criterion, const LtData *value);
    LtStatus (*unsetCriterion)(RlRadiosityRefinement *refinement, LtNat32 criterion);
    LtStatus (*getCriterion)(RlRadiosityRefinement *refinement, LtNat32 criterion, LtData *value);
    int (*criterionState)(RlRadiosityRefinement *refinement, LtNat32 criterion);
    LtFunc call1E;
    LtStatus (*fillInterface)(RlRadiosityRefinement *refinement, LtShader shader);
    LtFunc primitiveSet;
    LtFunc primitiveGet;
    LtStatus (*save)();
    LtStatus (*restore)();
};

// The session manager keeps refinements as untyped records; the module's
// calls take them as its own.
inline RlRadiosityRefinement *RlRadiosityRefinementOf(void *refinement)
{
    return static_cast<RlRadiosityRefinement *>(refinement);
}

// What the radiosity classes keep for the solution states and views.
struct RlRadiosityClassData
{
    bool initialised;
    RlRadiosityCalls calls;
    RlRadiosityState *current;
    LtNat32 generation;
    void *defaultRefinement;
    void *standardRefinement;
    void *refinementInUse;
};
RlRadiosityClassData &RlRadiosityClass();
// Whether the module's solution calls are bound.
bool RlRadiosityPresent();

// The refinement a scene without a radiosity-ref entity stands for; none
// without the module.
LI_EXPORT void *RlRadiosityDefaultRefinement();
// The bodies of LiEntityCreateRadiosityRef and
// LiEntityCreateRadiosityControl: the entity's description takes over the
// shader, which is destroyed on every failure (without the module too).
LI_EXPORT LtEntity RlRadiosityRefEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlRadiosityControlEntityCreate(const char *name, LtShader shader);
LtStatus RlRadiosityRefSetQuality(LtEntity entity, LtShaderDesc description, LtNat32 packed);
LtStatus RlRadiosityClassInitialise();
LtStatus RlRadiosityClassStart();
LtStatus RlRadiosityClassPurge();
LtStatus RlRadiosityClassTerminate();
// Registers "RadiosityState" (its callbacks live with the states).
LtStatus RlRadiosityStateTagRegister();

// Services of the session views component that the display uses: the tone
// mapping of a mode and the draw of the updating view.
LI_EXPORT LtStatus RlSessionViewRadiosityTone(void *context, LtEntity view, LtNat32 mode, LtNat32 flag,
                                              void **tone);
LI_EXPORT LtStatus RlSessionViewRadiosityDraw(void *context);
LI_EXPORT LtStatus RlSessionViewRadiosityToneRelease(void *tone);
