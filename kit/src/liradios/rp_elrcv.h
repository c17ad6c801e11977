// Element sampling: a batch received at the centre of every element of an
// entity, each element's arrival kept in one shared delta array beside its
// vertices' shares (by their inverse face counts), which are then added to
// the vertices' colours; the power the elements reflect is handed to their
// patches from the elements' own deltas.
#pragma once

#include "rp_energy.h"
#include "rp_entity.h"
#include "rp_shoot.h"
#include "rp_source.h"

#include <cstdint>

// Receives the batch at the entity's elements (k its diffuse factor):
// the delta array is cleared and every vertex's index reset first, every
// element takes its index and stores what arrived at its centre (black
// when nothing did) with its vertices' shares beside it. The colours are
// not touched: the entity's splits and reflected power come first, then
// RlRadiosityElementDeltasApply. An interrupt (64) asked for by a source,
// or by the check made every `interval` receivers, lets the entity finish
// and is answered; any other failing status (0x40000006 when the deltas
// cannot grow) is answered at once.
LtStatus RlRadiosityEntityReceiveAtElements(RlRadiosityEntity *entity, const RlRadiositySource *batch,
                                            double k, bool shadows, uint64_t *received, uint64_t interval);
// The receiver at an element's centre (its corners' mean): the entity's
// smooth normal there (the normalised sum of its corners' normals) or the
// element's plane; false for an element without three corners.
bool RlRadiosityElementReceiver(const RlRadiosityEntity *entity, void *element, bool shadows,
                                RlRadiosityReceiver *receiver);
// Adds every vertex's entry to its colour, for the entity that received
// last (nothing for another).
void RlRadiosityElementDeltasApply(RlRadiosityEntity *entity);
// Whether the delta array holds the entity's entries (it received last).
bool RlRadiosityElementDeltasOf(const RlRadiosityEntity *entity);
// Gives the element or vertex (id its index property) a new, black entry;
// with the array holding another entity's entries, index 0 (none).
// 0x40000006 when the array cannot grow.
LtStatus RlRadiosityElementDeltaIndexNew(RlRadiosityEntity *entity, void *record, LtNat32 id);
// The vertex's entry (its share of its elements' arrivals), or null.
double *RlRadiosityVertexDeltaEntry(RlRadiosityEntity *entity, void *vertex);
// Writes c as the element's entry; its vertices take an index when they
// have none and, accumulating, gain inverse face count x c. 0x40000012
// for an element without an entry of the entity receiving.
LtStatus RlRadiosityElementDeltaStore(RlRadiosityEntity *entity, void *element, const double c[3],
                                      bool accumulate);
// Takes the element's entry back out of its vertices' entries (each
// component of a non-negative arrival kept at 0 or above).
void RlRadiosityElementDeltaRetract(RlRadiosityEntity *entity, void *element);
// What the batch sends to the receiver at the element's centre, times k,
// stored as the element's entry and shared out to its vertices (black,
// not shared, when nothing arrives). 64 when a source asked for an
// interrupt; any other failure first.
LtStatus RlRadiosityReceiveAtElement(const RlRadiositySource *batch, const RlRadiosityReceiver &receiver,
                                     double k, RlRadiosityEntity *entity, void *element);
// The element's delta of the last entity received (black without one).
void RlRadiosityElementDelta(RlRadiosityEntity *entity, void *element, double delta[3]);
// Frees the delta array (the module's end and its full resets).
void RlRadiosityElementDeltasFree();
