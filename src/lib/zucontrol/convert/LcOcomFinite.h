// LcOcomFinite: the check that a value set from outside into a camera, a
// viewpoint, a transform or a value object holds finite numbers. A NaN or
// an infinity there draws nothing and would be stored with the document,
// so the members that take such a value refuse it with error 508 (invalid
// argument) and change nothing.
#pragma once

#include <cmath>

#include "camera/LcNvCamera.h"
#include "error/LcOcomErr.h"
#include "matrix/LcLMatrix4f.h"
#include "rotation/LcLRotation3f.h"
#include "transform/LcLTransform3f.h"
#include "viewpoint/LcNvViewPoint.h"

// Throws error 508 unless `value` is finite.
inline void LcOcomCheckFinite(double value)
{
    if (!std::isfinite(value))
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
}

// A position or a vector (three components).
template <class Triple>
inline void LcOcomCheckFinite3(const Triple &value)
{
    for (int i = 0; i < 3; ++i)
        LcOcomCheckFinite(value[i]);
}

inline void LcOcomCheckFinite(const LcLRotation3f &rotation)
{
    for (int i = 0; i < 4; ++i)
        LcOcomCheckFinite(rotation.GetValue()[i]);
}

inline void LcOcomCheckFinite(const LcLMatrix4f &matrix)
{
    for (const auto &row : matrix.GetValue())
        for (double v : row)
            LcOcomCheckFinite(v);
}

inline void LcOcomCheckFinite(const LcLTransform3f &transform)
{
    LcOcomCheckFinite(transform.GetMatrix());
}

inline void LcOcomCheckFinite(const LcNvCamera &camera)
{
    LcOcomCheckFinite3(camera.GetPosition());
    LcOcomCheckFinite(camera.GetRotation());
    LcOcomCheckFinite(camera.GetAspectRatio());
    LcOcomCheckFinite(camera.GetHeightField());
}

// The parts the viewpoint has.
inline void LcOcomCheckFinite(const LcNvViewPoint &viewpoint)
{
    if (viewpoint.HasPart(LcNvViewPoint::eCAMERA))
        LcOcomCheckFinite(viewpoint.GetCamera());
    if (viewpoint.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
        LcOcomCheckFinite3(viewpoint.GetWorldUpVector());
    if (viewpoint.HasPart(LcNvViewPoint::eFOCAL_DISTANCE))
        LcOcomCheckFinite(viewpoint.GetFocalDistance());
    if (viewpoint.HasPart(LcNvViewPoint::eLINEAR_SPEED))
        LcOcomCheckFinite(viewpoint.GetLinearSpeed());
    if (viewpoint.HasPart(LcNvViewPoint::eANGULAR_SPEED))
        LcOcomCheckFinite(viewpoint.GetAngularSpeed());
}
