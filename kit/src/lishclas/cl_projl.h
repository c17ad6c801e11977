// The "projector" light: a point source that throws an image through a
// square frustum from "location" towards "to", lighting each point in
// front of it with the image colour where the point projects, times the
// light's colour.
#pragma once

#include "lishclas.h"

inline constexpr LtNat32 kRlProjectorArgumentCount = 32;
// Private slots the tests read: the axis, the plane offset, the image key,
// the image s and t axes, the up vector in use, the texture, the cone
// cosine of ray illumination and the softness factor.
inline constexpr LtNat32 kRlProjectorAxis = 0, kRlProjectorOffset = 1, kRlProjectorImageKey = 2,
                         kRlProjectorSAxis = 3, kRlProjectorTAxis = 4, kRlProjectorUp = 5,
                         kRlProjectorTexture = 8, kRlProjectorRayCosine = 11, kRlProjectorSoftness = 12;

// The solid angle of the square frustum of half angle theta (radians):
// 4 asin(sin^2 theta), written as the sum of its corner angles.
double RlClProjectorSolidAngle(double theta);

LI_EXPORT LtStatus rls_projector_light(void);
