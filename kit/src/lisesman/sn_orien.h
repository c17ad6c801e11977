// Orientations: how a light studio or a scenery places a unit box in the
// scene relative to the scene's bounds and the current view. An
// orientation holds an optional fixed frame of axes, optional fixed
// bounds, the user's scale, rotation (degrees about x, y, z) and offset
// (along the frame's axes), the axis kind that chooses the frame when it is
// not fixed and the scale mode by which the bounds' extents size the box.
// RlOrientationGetTransform turns it into a kit transform, refitting the
// bounds it keeps unless they are fixed. Internal to the kit.
#pragma once

#include "lisesman.h"

struct _LtTransform;
typedef _LtTransform *LtTransform;
class LcWriter;

struct RlOrientation
{
    // Extents (max - min) and centre of the fitted bounds.
    double scale[3];
    double offset[3];
    // The fixed frame; w = u x v.
    double u_axis[3];
    double v_axis[3];
    double w_axis[3];
    double user_scale[3];
    double user_rotation[3];
    double user_offset[3];
    LtNat32 flags;
    LtNat32 kind;
    LtNat32 scale_mode;
    // The archive element read with the orientation, kept for writing it
    // back; each orientation holds a reference of its own.
    void *archive_object;
};

// Flag bits.
constexpr LtNat32 kRlOrientUserScale = 0x0001, kRlOrientRotateX = 0x0002, kRlOrientRotateY = 0x0004,
                  kRlOrientRotateZ = 0x0008, kRlOrientUserOffset = 0x0010, kRlOrientBoundsFixed = 0x0020,
                  kRlOrientFrameFixed = 0x0040, kRlOrientBaseAligned = 0x0080, kRlOrientNoFitting = 0x0100,
                  kRlOrientDeriveScale = 0x0200, kRlOrientDeriveRotation = 0x0400,
                  kRlOrientDeriveOffset = 0x0800;
constexpr LtNat32 kRlOrientRotation = kRlOrientRotateX | kRlOrientRotateY | kRlOrientRotateZ;
// The archive tag of an orientation inside its owner's element.
constexpr LtNat32 kRlOrientationTag = 0x170073;

// Sets kind and scale mode, no user adjustments, flags 0; leaves the
// bounds and axes as they are.
LtStatus RlOrientationInitialise(RlOrientation *orientation, LtNat32 kind, LtNat32 scaleMode);
// Copies the record; the copy holds a reference of its own to the archive
// element.
LtStatus RlOrientationCopy(RlOrientation *to, const RlOrientation *from);
// Derives the in-use bits that 0x0200, 0x0400 and 0x0800 ask for.
void RlOrientationUpdateFlags(RlOrientation *orientation);
// The frame of an axis kind from the current view; 0x20000012 when the
// view vectors of kind 3 or 4 are parallel.
LtStatus RlOrientationComputeAxes(LtNat32 kind, LtEntity context, double u[3], double v[3], double w[3]);
// The current view's up vector and its parameter 19, else (0, 0, 1) and
// (-1, 0, 0).
LtStatus RlOrientationGetViewVectors(LtEntity context, double up[3], double d[3]);
// Appends the scale of the mode to the transform; answers the z scale.
double RlOrientationScale(LtTransform transform, LtNat32 mode, double sx, double sy, double sz);
// A new transform mapping the unit box to its place (none when none can be
// made); fits the orientation's bounds unless they are fixed or off.
LtTransform RlOrientationGetTransform(RlOrientation *orientation, const double *bounds, LtEntity context);
// Fixes the bounds to the box (when given) and, with the switch, the frame
// of the orientation's kind.
LtStatus RlOrientationSetBounds(RlOrientation *orientation, const double bounds[6], LtNat32 fixFrame,
                                LtEntity context);
// The fixed bounds, else the session view's.
LtStatus RlOrientationGetBounds(const RlOrientation *orientation, LtEntity context, double bounds[6]);
// The entity data stream form: a packed word (flags, scale mode, kind)
// and the groups of reals its flags announce.
LtStatus RlOrientationWrite(RlOrientation *orientation, void *stream);
LtStatus RlOrientationRead(RlOrientation *orientation, void *stream);
LtStatus RlOrientationPrint(const RlOrientation *orientation);
// Releases the archive element the orientation holds.
void RlOrientationRelease(RlOrientation *orientation);

// Registers the "Orientation" archive tag unless it is there (nothing
// without the archive module).
LtStatus RlOrientationTagRegister();

LtStatus RlOrientationModuleInitialise();
LtStatus RlOrientationModulePurge();
LtStatus RlOrientationModuleTerminate();
