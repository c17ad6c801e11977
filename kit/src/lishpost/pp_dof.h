// The places of the "depth of field" shader's lens model in its uniforms:
// the prepare entry fills them from the arguments, the view and the image
// size, and the scatter blur reads them back.
#pragma once

#include "lishpost.h"

enum RlDofUniform : LtNat32
{
    kRlDofFocal = 0,
    kRlDofNearFocus = 1,
    kRlDofFarFocus = 2,
    kRlDofFocusPlane = 3,
    kRlDofNearAperture = 4,
    kRlDofFarAperture = 5,
    kRlDofNearLimit = 6,
    kRlDofNearLimit2 = 7,
    kRlDofFarLimit = 8,
    kRlDofFarLimit2 = 9,
    kRlDofImageDistance = 10,
    kRlDofPixelsPerUnit = 11,
    kRlDofNearest = 12,
    kRlDofFarClip = 13,
    kRlDofNearest2 = 14,
    kRlDofFarClip2 = 15,
    kRlDofGreatestFar = 16,
    kRlDofGreatestNear = 17,
    kRlDofKernels = 18,
    kRlDofIgnoreBackground = 19,
    kRlDofNearBlurs = 20,
    kRlDofFarBlurs = 21,
    kRlDofNearSlope = 22,
    kRlDofNearOffset = 23,
    kRlDofFarSlope = 24,
    kRlDofFarOffset = 25,
    kRlDofNearEnd = 26,
    kRlDofFarEnd = 27,
    kRlDofWeighting = 28,
    kRlDofTiny = 29,
    kRlDofUnused = 30,
    kRlDofScale = 31,
    kRlDofScale2 = 32,
    kRlDofScaled = 33,
    kRlDofZoneThreshold = 34,
    kRlDofUniformCount = 35,
};

// The arguments' places, in their order.
enum RlDofArgument : LtNat32
{
    kRlDofArgFocalLength = 0,
    kRlDofArgAperture = 1,
    kRlDofArgFocusPlane = 2,
    kRlDofArgNearFocus = 3,
    kRlDofArgFarFocus = 4,
    kRlDofArgNearBlur = 5,
    kRlDofArgFarBlur = 6,
    kRlDofArgIgnoreBackground = 7,
    kRlDofArgUnits = 8,
};

// The blur circle, in pixels, of a point at distance d through a lens of
// focal length f focused at image distance v, aperture width A and
// pixelsPerUnit pixels per unit length of the image plane.
double RlDofCircle(double pixelsPerUnit, double aperture, double f, double v, double d);

// The scatter blur (the shader's evaluation entry).
LtStatus RlDofEvaluate(LtShaderPrototype prototype, struct RlShaderGlobals *globals, void *data);
