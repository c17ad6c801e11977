// The affine family of 2D texture spaces: its record and operations, which
// the texture-space interface installs for kind 5.
#pragma once

#include "si_txs2d.h"

struct _LtTransform;

struct RlTextureSpace2DAffine
{
    LtInt32 kind;
    _LtTransform *transform; // the argument's copy, null until set
    double forward[16], inverse[16];
    LtInt32 flip;    // the 2D determinant is negative
    LtInt32 general; // the map has a shear or rotation
    LtInt32 slot;    // texture-space slot of the image table, -1 when none
};

// A record with identities, no transform and a fresh slot; null when
// memory runs out.
RlTextureSpace2DAffine *RlTextureSpace2DAffineCreate(void);
void RlTextureSpace2DAffineDestroy(RlTextureSpace2DAffine *record);
RlTextureSpace2DAffine *RlTextureSpace2DAffineCopy(const RlTextureSpace2DAffine *record);
// Argument 12; false when refused.
bool RlTextureSpace2DAffineSet(RlTextureSpace2DAffine *record, LtNat32 argument, const LtData *value);
bool RlTextureSpace2DAffineGet(const RlTextureSpace2DAffine *record, LtNat32 argument, LtData *value);
LtStatus RlTextureSpace2DAffineReset(RlTextureSpace2DAffine *record);
LtStatus RlTextureSpace2DAffineSample(const RlTextureSpace2DAffine *record, double *s, double *t, double *ds,
                                      double *dt, double *d1, double *d2);
