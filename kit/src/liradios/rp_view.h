// The view record of view-dependent meshing: the current view's eye and
// the six face planes of its view volume, kept while a solution is meshed
// for that view, and the eye's visibility test of a mesh vertex.
#pragma once

#include "lisystem.h"

struct RlRadiosityViewRecord
{
    double eye[3];
    // Unit normal and constant of each face of the view volume.
    double planes[6][4];
};

// Builds the record for the kit's current view and keeps it (any record
// kept before is freed first): 0x40000002 when the view cannot be
// evaluated or a face of its volume has no normal (no record is kept).
LtStatus RlRadiosityViewInstall();
// The record kept, or none.
const RlRadiosityViewRecord *RlRadiosityViewRecordGet();
// Frees the record; the resets (not the restart 0x60004) and the module's
// end call it.
void RlRadiosityViewFree();

// Whether the point at can be seen from the record's eye: a ray from the
// eye towards it through the ray tracer's current scene, going on past
// hits on primitives flagged 0x4000 (they do not hide what lies behind);
// visible when nothing else lies before the point. Without a record every
// point is visible.
bool RlRadiosityViewSees(const double at[3]);
