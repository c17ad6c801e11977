// The shooting loop of the progressive solver: batch after batch of
// shooters (the lights first, then the patches holding the most unshot
// power) is received by every entity at its vertices, the receivers are
// subdivided where the new radiosity varies, what they reflect goes over
// to their patches, and the convergence decides when to stop. An
// interrupt stops the loop after the entity it came in; the next call
// finishes the same batch from the following entity.
#pragma once

#include "rp_energy.h"
#include "rp_entity.h"
#include "rp_source.h"

struct RlRadiosityPlanEntry;

// A point that receives: its position, its plane and whether shadows are
// tested for it.
struct RlRadiosityReceiver
{
    double p[3];
    RlRadiosityPlane plane;
    bool shadows;
};

// The receiver at a vertex of the entity's mesh copy: the vertex's own
// normal on a smooth entity, else the plane of the entity's first patch,
// through the vertex. False when the vertex has no position or the entity
// no plane.
bool RlRadiosityVertexReceiver(const RlRadiosityEntity *entity, void *vertex, bool shadows,
                               RlRadiosityReceiver *receiver);

// The colour every source of the chain sends to the receiver: patches by
// their form factors at the active record's accuracy, lights through the
// kit's light shading. *lit is 1 when any source lit the point. 0x100
// (diagnostic 379) for a source of unknown kind; an interrupt (64) lets
// every source finish and is answered at the end; any other failure ends
// the sum with its status.
LtStatus RlRadiosityIlluminatePoint(const RlRadiositySource *sources, const RlRadiosityReceiver &receiver,
                                    double colour[3], int *lit);
// The vertex's delta radiosity becomes k E for what the sources send to
// the receiver and k E is added to its colour; unlit, the delta is zero.
LtStatus RlRadiosityReceiveAtVertex(const RlRadiositySource *sources, const RlRadiosityReceiver &receiver,
                                    double k, LtPrimitive mesh, void *vertex);

// Begins the progress of one batch from the plan's current entry: a step
// entry (moving the plan on) or the converging entry (once, setting
// *convergingBegun); *weight is the entry's weight (1 without a plan).
LtStatus RlRadiosityStepProgressBegin(RlRadiosityPlanEntry **plan, bool *convergingBegun, bool parent,
                                      double *weight);
// The step routine of executes 0x60001, 0x60002, 0x60005, 0x60007 and
// 0x60009: 0 when it stopped, 64 when interrupted (the batch kept pending
// for the next call), 0x40000012 with no source in the solution, or the
// first failing status of what it calls (the solution state then goes
// back to 2 and the batch stays pending).
LtStatus RlRadiosityShoot(LtNat32 execute, RlRadiosityPlanEntry **plan);

// Module start and end: the stop flag, step progress and shooters shot
// cleared, shooters to shoot 10. A reset also forgets the pending batch
// (freeing it); 0x60003 and 0x60006 set shooters to shoot back to 10.
void RlRadiosityShootInitialise();
void RlRadiosityShootReset(LtNat32 execute);

// Where an interrupted step goes on: the first entity that has not
// received the pending batch, and the batch (none when no step waits).
RlRadiosityEntity *RlRadiosityShootResumeEntity();
const RlRadiositySource *RlRadiosityShootPendingBatch();
// Hands a restored batch to the loop, to be received from entity on, with
// what its receivers reflected so far; the loop owns the batch.
void RlRadiosityShootPendingSet(RlRadiositySource *batch, RlRadiosityEntity *entity, double reflected);
// What the receivers of the pending batch reflected so far (0 without one).
double RlRadiosityShootPendingReflected();
