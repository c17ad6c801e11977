// Secondary rays during the interactive image renderer's passes. The
// shading services hand every reflected, refracted and see-through ray to
// their secondary-ray function; for the length of a pass the module puts
// its own there, in front of the renderer's tracer. In a regeneration each
// ray is traced for real and what it met is kept in a child node of the
// surface it left (the hit's shading inputs, or a node without primitive
// for a ray that missed), with the colour the ray brought back. In a cache
// rendering a ray whose cached child still holds is answered from the
// cache: its colour as it was, or the hit shaded again from its kept
// inputs, or the background shaded again along the ray; a ray with no
// usable child is traced for real and kept anew.
#pragma once

#include "lisystem.h"


struct RlIIRSurfaceNode;
struct RlIIRSurfaceRecord;
class RlIIRSurfaceTree;

// Puts the module's restart into the shading services' light-shading
// begin slot (0x5000F) for the running pass, which takes the renderer's
// secondary-ray function (slot 0x50008) as the real tracer and puts the
// module's in its place. The ray depth limit and minimum contribution are
// read from the ray controls the pass set up.
LtStatus RlIIRSecondaryInstall(LtNat32 mode);
// Puts both slots back. Nothing to do when nothing is installed.
LtStatus RlIIRSecondaryRemove();

// The secondary-ray functions (colour out, ray kind, origin, direction,
// weight): answer 1 when the ray met a surface and 0 when it missed.
// `Depth` traces what the cache cannot answer; `Cached` (the object's
// control 1, cache renderings only) takes secondary rays from the cache
// alone.
LtStatus RlIIRSecondaryDepth(double *colour, LtInt32 kind, const double *origin, const double *direction,
                             double weight);
LtStatus RlIIRSecondaryCached(double *colour, LtInt32 kind, const double *origin, const double *direction,
                              double weight);
