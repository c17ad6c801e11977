// 2D texture spaces: a second coordinate system that a shader maps its
// texture coordinates (s, t) into before a texture or pattern is looked up.
// Three families share one object: tiles in four layouts (planks of wooden
// floors, with a per-tile random value and joint filtering), a 2D affine
// transform, and rows or columns of a texture replicated with a shift.
//
// A space is set up once (arguments, then reset) and afterwards shared by
// every shading thread: sampling writes only the caller's sample state or
// values, the calling thread's default sample state and the calling
// thread's slot of cached affine state in its image shader table.
#pragma once

#include "lishader.h"

// What a tile transform and the tile filter leave for the caller.
struct LiTextureSpace2DSample
{
    double s, t;           // the sample point
    double tileS, tileT;   // in-tile position (along, across)
    double widthS, widthT; // the footprint's widths in s and t
    double along, across;  // the widths in tile units
    LtInt32 random;        // the tile's random value 0..999
    double coverage, edgeScale, edgeFraction;
    LtInt32 edgeCode;
    LtInt32 orientation; // 1 when the tile's length runs along s
    double cornerS[20], cornerT[20];
    LtInt32 cornerCount; // 0 or 4
    double origin[2];    // the tile's origin in input coordinates
};

struct LiTextureSpace2D;

// The tile record's values after reset, as the patterns read them.
struct LiTextureSpace2DTiles
{
    LtInt32 layout;
    double W, H;
    LtInt32 n;
    double O, S, inverseS, J;
    double ja, jc;
};

LI_EXPORT LiTextureSpace2D *LiTextureSpace2DCreate(void);
LI_EXPORT LtStatus LiTextureSpace2DDestroy(LiTextureSpace2D *space);
LI_EXPORT LiTextureSpace2D *LiTextureSpace2DCopy(LiTextureSpace2D *space);
// 0; 2 for a bad kind or no current record; 16 when no family takes the
// argument (nothing changes then).
LI_EXPORT LtStatus LiTextureSpace2DSetArg(LiTextureSpace2D *space, LtNat32 argument, const LtData *value);
// Argument 12 answers a copy of the transform, which the caller destroys.
LI_EXPORT LtStatus LiTextureSpace2DGetArg(LiTextureSpace2D *space, LtNat32 argument, LtData *value);
// Tiles: 0x20000012 for bad stored values; transform: 10 for a singular
// map; replicate: 2 without a texture; 2 for a null space.
LI_EXPORT LtStatus LiTextureSpace2DReset(LiTextureSpace2D *space);
// Maps (s, t) in place; random gets the tile's random value (0 for the
// other families). ds, dt and the two derivative vectors may be null.
LI_EXPORT LtStatus LiTextureSpace2DTransform(LiTextureSpace2D *space, LiTextureSpace2DSample *state,
                                             double *s, double *t, LtInt32 *random, double *ds, double *dt,
                                             double *d1, double *d2);
// The tile filter into the calling thread's default sample state; 0 and no
// change for the other families; 16 without a record.
LI_EXPORT LtStatus LiTextureSpace2DFilter(LiTextureSpace2D *space);

// The tile filter into a caller's sample state (the wooden floor's).
LI_EXPORT LtStatus RlTextureSpace2DFilterInto(LiTextureSpace2D *space, LiTextureSpace2DSample *state);
// The tile filter over a given footprint box (s minimum, s maximum, t
// minimum, t maximum, before the tile scale), or the shader globals' point
// for none; into the calling thread's default sample state for no state.
LI_EXPORT LtStatus RlTextureSpace2DFilterBox(LiTextureSpace2D *space, LiTextureSpace2DSample *state,
                                             const double *box);
// The tile record (its values are those of the last reset).
LI_EXPORT const LiTextureSpace2DTiles *RlTextureSpace2DTiles(const LiTextureSpace2D *space);
