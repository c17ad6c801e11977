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
// when nothing did), then every vertex's share is added to its colour.
// An interrupt (64) asked for by a source, or by the check made every
// `interval` receivers, lets the entity finish and is answered; any other
// failing status (0x40000006 when the deltas cannot grow) is answered at
// once.
LtStatus RlRadiosityEntityReceiveAtElements(RlRadiosityEntity *entity, const RlRadiositySource *batch,
                                            double k, bool shadows, uint64_t *received, uint64_t interval);
// The receiver at an element's centre (its corners' mean): the entity's
// smooth normal there (the normalised sum of its corners' normals) or the
// element's plane; false for an element without three corners.
bool RlRadiosityElementReceiver(const RlRadiosityEntity *entity, void *element, bool shadows,
                                RlRadiosityReceiver *receiver);
// The element's delta of the last entity received (black without one).
void RlRadiosityElementDelta(RlRadiosityEntity *entity, void *element, double delta[3]);
// Frees the delta array (the module's end and its full resets).
void RlRadiosityElementDeltasFree();
