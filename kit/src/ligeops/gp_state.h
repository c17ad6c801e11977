// The geometry operators module's process record: its controls and the
// working fields its operators share (gp_entry.cpp owns it).
#pragma once

#include "ligeops.h"

struct RlGeometryOperatorsState
{
    // Lets go of the refinements and callbacks the record still holds (a
    // process that never terminates the kit frees them at its exit).
    ~RlGeometryOperatorsState();

    LtNat32 pollInterval = 20;        // 0x160001
    LtBoolean selfIntersect = 0;      // 0x160002
    LtBoolean imprintBoth = 0;        // 0x160003
    double distanceTolerance = 1e-05; // 0x160005
    double nearVertex = 0.005;        // 0x160006
    double nearVertexComplement = 0.995;
    double angleTolerance = 0.5 * 0.017453292519943295; // 0x160007, radians
    double angleToleranceSine = 0.008726535498373935;
    LtBoolean alternativeStrips = 0;            // 0x160008
    LtBoolean preparation = 1;                  // 0x160009
    LtNat32 interpenetration = 0;               // 0x16000A
    LtNat32 fastLoopSize = 150;                 // 0x16000B
    double cuttingValue = 0.0;                  // 0x16000C
    LtBoolean cuttingFlag = 0;                  // 0x16000D
    LtNat32 stripOptions = 13;                  // 0x16000E
    _LtMeshingRefinement *refinement = nullptr; // 0x16000F, one reference held
    LtNat32 progressInterval = 100;             // 0x160010
    double simplifyCosine = 0.9950041652780258; // 0x160011, cos 0.1
    LtNat32 process = 1;
    // The module's default refinement, with the default callbacks; whether
    // some primitive was given a refinement of its own since initialise.
    _LtMeshingRefinement *defaultRefinement = nullptr;
    _LtMeshingCallBacks *defaultCallBacks = nullptr;
    LtBoolean ownRefinement = 0;
    // The mesh and strip types are declared to this session's object streams.
    LtBoolean objectsDeclared = 0;
    LtNat32 *interruptFlags = nullptr;
    LtFunc interruptTest = nullptr;
};

// The process record, or none before the initialise step.
RlGeometryOperatorsState *RlGeometryOperatorsStateGet();

// 64 when the user has interrupted (the kit's flags word then carries 0x40);
// asks the kit's interrupt test and sets the word when it says so.
LtStatus RlGeometryOperatorsInterrupted(const RlGeometryOperatorsState *s);

// Whether the module's own bridge or edge split last called on this thread
// failed for want of memory (a null answer is otherwise a refusal).
bool RlMeshingCallOutOfMemory();

// The interpenetration of the kit's current primitive list (execute action
// 0x160002).
LtStatus RlInterpenetrationExecute();

// Reference counting of meshing callbacks records (the refinements hold
// them): the last release frees the record.
void RlMeshingCallBacksRetain(_LtMeshingCallBacks *callbacks);
void RlMeshingCallBacksRelease(_LtMeshingCallBacks *callbacks);

// Reference counting of refinements (the primitive property, the control
// and the primitives' own refinements hold them).
void RlMeshingRefinementRetain(_LtMeshingRefinement *refinement);
void RlMeshingRefinementRelease(_LtMeshingRefinement *refinement);
LtStatus RlMeshingRefinementPropertyDeclare();
