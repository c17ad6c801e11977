// Radiosity light sources: the solution's source list made from the kit's
// lights, the shooting cursor, the batches handed to the shooting loop,
// the retiring of shot sources, and the change of a light in a running
// solution, which takes back what the old light shot through a twin
// source.
#pragma once

#include "liradios.h"
#include "rp_entity.h"

struct _LtShader;
typedef _LtShader *LtShader;

enum : LtInt32
{
    kRlSourcePatch = 0,
    kRlSourceArea = 1,
    kRlSourcePoint = 2,
    kRlSourceExtended = 3,
    kRlSourceAreaGoniometric = 4,
    kRlSourceAreaSky = 5,
};

// What a source shoots. Patch and area sources: the geometry (the patch,
// or the first entity of the light's geometry), the unshot colour and the
// emitting area (area kinds) or the transparent-shadow word (patches).
// Point and extended sources: the power, a total (flags bit 0) or per unit
// area (bit 1).
struct RlRadiositySourceData
{
    void *geometry;
    double unshot[3];
    double area;
    LtInt32 transparentShadow;
    LtInt32 flags;
    double power;
    // A patch source: the unshot radiosity taken from its patch when it
    // was chosen, which retiring takes off again.
    double taken[3];
};

struct RlRadiositySource
{
    LtInt32 kind;
    LtInt32 shadows;
    LtInt32 colourFiltering;
    LtShader light;
    RlRadiositySourceData *data;
    RlRadiositySource *next;
    // The source this one takes back, or that takes this one back.
    RlRadiositySource *twin;
    // Set on the member of a pair that takes back what the other shot
    // (and on its batch copies): it is shot with its energy negated.
    bool takesBack;
    // A batch copy's source in the list (null for patch sources).
    RlRadiositySource *origin;
};

// A ring of sources, known by its last node.
struct RlRadiositySourceRing
{
    RlRadiositySource *source;
    RlRadiositySourceRing *next;
};

LtStatus RlRadiositySourcesInitialise();
LtStatus RlRadiositySourcesTerminate();
LtStatus RlRadiositySourcesReset(LtNat32 execute);

RlRadiositySource *RlRadiositySourceCreate(LtInt32 kind);
LtStatus RlRadiositySourceSetArg(RlRadiositySource *source, const char *name, const LtData *value);
// Makes the source of one light onto the ring; 256 when the light makes
// none.
LtStatus RlRadiositySourcesForLight(LtShader light, RlRadiositySourceRing **ring);
LtStatus RlRadiositySourcesForAllLights();
// The next batch (a chain by next) for the shooting loop; null when there
// is nothing to shoot.
LtStatus RlRadiositySourcesNextBatch(RlRadiositySource **batch, LtNat32 execute, LtNat32 limit);
int RlRadiositySourcesCanShoot(RlRadiositySource *source);
LtStatus RlRadiositySourcesRetire(RlRadiositySource *chain);
// A copy of a source with its own data (none when memory runs out).
RlRadiositySource *RlRadiositySourceCopy(const RlRadiositySource *source);
// Frees a batch's copies without retiring them (a reset forgetting a
// batch that waited to be finished).
void RlRadiositySourcesFreeBatch(RlRadiositySource *chain);
double RlRadiositySourcesPower(RlRadiositySource *chain);
LtNat32 RlRadiositySourcesRemaining();
void RlRadiositySourcesRewind();
LtStatus RlRadiositySourcesCount(LtNat32 execute, LtNat32 *count);
LtStatus RlRadiositySourceIndexOfLight(RlRadiositySource *source, LtNat32 *index);
double RlRadiosityLightKindWeight(LtNat32 n);
// The n brightest patches by unshot power, brightest first; fewer (or
// none, with message 508 and convergence 100) when fewer hold power.
LtNat32 RlRadiosityBrightestPatches(LtNat32 n, RlRadiosityPatch **out);

// The source list in order and its shooting cursor.
RlRadiositySource *RlRadiositySourcesFirst();
RlRadiositySource *RlRadiositySourcesCursor();
// Puts the shooting cursor on a source of the list (none: all shot).
void RlRadiositySourcesSetCursor(RlRadiositySource *cursor);
LtNat32 RlRadiositySourcesListCount();
