// The IIR object's record: what the interactive image renderer knows about
// one view. Its memory count follows every record the object allocates, at
// the nominal sizes the memory limit is stated in, so the limit means the
// same on every platform; the sample memory counts sample runs and
// per-light-group tables apart, as the limit check compares only those
// with the cache screen buffer's planes.
#pragma once

#include "liiir.h"
#include "RlIIRSurfaceTree.h"
#include "liscrbuf.h"
#include "liview.h"
#include "sh_state.h"

#include <memory>
#include <string>

constexpr LtStatus kRlIIRBad = 18;
constexpr LtStatus kRlIIRNoMemory = 0x20000006;
constexpr LtStatus kRlIIRNotSupported = 0x20000102;
// The interrupted bit of an execution's status word.
constexpr LtStatus kRlIIRInterrupted = 0x40;

// Nominal record sizes the memory count adds and takes away.
constexpr LtNat32 kRlIIRObjectBytes = 120;
constexpr LtNat32 kRlIIRNodeBytes = 360;
constexpr LtNat32 kRlIIRSurfaceRecordBytes = 48;
constexpr LtNat32 kRlIIRHolderBytes = 8;
constexpr LtNat32 kRlIIRSampleRunBytes = 2880;
constexpr LtNat32 kRlIIRLightGroupEntryBytes = 32;

struct RlIIRObject
{
    std::string diskCachePath;
    bool hasDiskCachePath = false;
    LtNat32 valid = 0;
    // The scene as the cache last knew it complete, and the scene taken at
    // the start of a cache rendering.
    LtModelState reference = nullptr;
    LtModelState current = nullptr;
    // The view of the last regeneration.
    LtView view = nullptr;
    // The renderer pass of the last regeneration.
    LtNat32 underlyingPass = 0;
    LtNat32 contractGeometry = 0;
    LtNat32 groupTagShare = 0;
    // Controls 0 to 5.
    LtNat32 control0 = 2;
    LtNat32 control1 = 0;
    LtNat32 control2 = 5;
    LtNat32 control3 = 1;
    LtNat32 control4 = 0xFFFF;
    LtNat32 control5 = 0;
    LtNat32 memoryCount = kRlIIRObjectBytes;
    LtNat32 sampleMemory = 0;
    // 0 normal, else the last cache-full decision.
    LtNat32 cacheState = 0;
    LtScreenBuffer cacheBuffer = nullptr;
    LtNat32 width = 0, height = 0;
    // Declared after the counts and the buffer it refers to.
    std::unique_ptr<RlIIRSurfaceTree> surfaces;
};

// The memory-limit check a capture makes whenever it flushes its sample
// runs. `regenerating` is false outside a regeneration; `statusWord` is the
// running execution's status word (decision 2 marks it interrupted) and may
// be null. Answers 0 when the check passes or the decision keeps capturing;
// the statuses of the discard with bit 0x40 for decisions 2 and 3.
LtStatus RlIIRMemoryCheck(RlIIRObject *object, bool regenerating, LtNat32 *statusWord);
// Takes a snapshot of the whole scene as the object's reference state,
// dropping both earlier states. A failed store leaves no state.
LtStatus RlIIRModelStateTakeReference(RlIIRObject *object);
// Ends a cache rendering: with status 0 and some node re-shaded, the
// current state becomes the reference; otherwise the current state is
// dropped and the reference kept, so the next rendering finds the same
// changes again. In material-edit mode (`editMode`) the current state is
// the reference itself and stays. Answers `status` unchanged.
LtStatus RlIIRModelStateCommit(RlIIRObject *object, bool reshaded, LtStatus status, bool editMode);
// Compares the geometry of two states and the geometry controls with the
// values the object recorded at its regeneration: 0 when the cache still
// fits, 0x20000002 (with a diagnostic naming the first reason) when the
// geometry changed, or the comparison's own failure.
LtStatus RlIIRGeometryCompare(RlIIRObject *object, LtModelState reference, LtModelState fresh);
// Takes the scene at the start of a cache rendering as the current state;
// in material-edit mode the reference serves. Answers 0x20000002 and keeps
// no state when the geometry changed; 18 without a reference.
LtStatus RlIIRModelStateTakeCurrent(RlIIRObject *object, bool editMode);
// Records the geometry controls a regeneration ran with.
LtStatus RlIIRGeometryControlsRecord(RlIIRObject *object);
// Keeps a copy of the current view as the object's view.
LtStatus RlIIRViewRecord(RlIIRObject *object);
// Whether the cache still fits the scene (0) or the view must regenerate:
// unless `viewOnly`, the geometry is compared first (its status answers a
// change; no reference or a failed store answer 0x28000002); then the
// current view against the object's, where only differences in the view's
// identity (0x8000) and image settings (0x2000000) are allowed. A null
// object means the current one; none answers 18.
LtStatus RlIIRSceneChanged(RlIIRObject *object, bool viewOnly);
// Destroys both states.
void RlIIRModelStateDrop(RlIIRObject *object);
// Drops what the object caches (samples, nodes, model states) after a
// cache-full decision to stop capturing, keeping its controls and limit.
void RlIIRObjectDiscardCache(RlIIRObject *object);
