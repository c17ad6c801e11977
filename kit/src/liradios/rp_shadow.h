// What a shooting patch sends to a point when the patch casts shadows:
// the transfer of rp_energy with every sample ray tested through the
// shading module's point-to-point shadow tests (opaque, or through
// transparent occluders with their filter colour).
#pragma once

#include "rp_energy.h"

// The shadow test a patch source asks for: transparent when bit 0 of its
// transparent-shadow word is set; the word itself goes to the transparent
// test.
struct RlRadiosityShadowing
{
    bool transparent;
    LtNat32 flags;
};

// Like RlRadiosityPatchTransfer, with each sample segment from the point
// towards the patch tested from 0.001 to 0.001 short of the sample.
// "SIMPLE" and "SOLID" add the factors of the samples found visible
// (transparent: every sample's factor, weighted by the mean transmission,
// or by the filter colour once any sample is partly transmitted); "EXACT"
// scales the exact factor by the share of visible samples of a row chosen
// by the factor's size (transparent: by the mean transmission, or keeps
// it and takes the filter colour). A shadow test's interrupt (64) lets the
// other samples finish and is the answer; any other failing status is
// answered at once.
LtStatus RlRadiosityPatchTransferShadowed(const RlRadiosityPatchSource &source,
                                          const RlRadiosityTransferCriteria &criteria, const double p[3],
                                          const RlRadiosityPlane &receiver,
                                          const RlRadiosityShadowing &shadowing, double colour[3], int *lit);
