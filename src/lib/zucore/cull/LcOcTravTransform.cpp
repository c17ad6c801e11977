// Node coordinates of a traversal and the clip planes in them.

#include "cull/LcOcTravTransform.h"

#include "error/LcUError.h"
#include "matrix/LcLMatrix.h"

namespace
{
LcUComponent s_component;
}

int LcOcTravTransform::Initialise()
{
    // The matrix component is started only when this call returns nonzero, and Terminate stops it
    // under the same kind of test, so the two stay paired.
    int first = s_component.Initialise("LcOcTravTransform", "zucore cull/LcOcTravTransform.cpp");
    if (first)
        LcLMatrix::Initialise();
    return first;
}

int LcOcTravTransform::Terminate()
{
    int last = s_component.Terminate();
    if (last)
        LcLMatrix::Terminate();
    return last;
}

int LcOcTravTransform::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTravTransform::GetComponent()
{
    return &s_component;
}

LcOcTravTransform::LcOcTravTransform(const LcLAffine3f &toWorld, const LcLPlane3f *worldPlanes, int count)
    : m_to_world(toWorld)
{
    // m_clip_planes has six slots, so the copy loops below rely on this clamp: a count of 8 goes
    // on as 6.
    if (count > kMaxClipPlanes) {
        LcUError::Post(LcUError::ePRECONDITION, &s_component,
                       "%d clip planes given, only the first %d are kept", count, (int)kMaxClipPlanes);
        count = kMaxClipPlanes;
    }
    if (count < 0 || (count > 0 && !worldPlanes)) {
        LcUError::Post(LcUError::ePRECONDITION, &s_component, "No clip planes for count %d", count);
        count = 0;
    }
    m_num_clip_planes = count;
    // For an identity the world planes already are the node's planes, so they are copied and no
    // inverse is computed.
    if (toWorld.IsIdentity()) {
        m_from_world.MakeIdentity();
        for (int i = 0; i < count; ++i)
            m_clip_planes[i] = worldPlanes[i];
    } else {
        m_from_world = toWorld.Inverse();
        for (int i = 0; i < count; ++i)
            m_clip_planes[i] = worldPlanes[i].TransformedByInverse(toWorld);
    }
}

void LcOcTravTransform::Transform(const LcOcTravTransform &parent, const LcLAffine3f &local)
{
    // Read everything of parent before writing: parent may be this object.
    LcLAffine3f toWorld = local;
    // The child's map applies local first and then the parent's map. Its inverse below therefore
    // takes the parent's inverse first and the inverse of local second.
    toWorld.MultRight(parent.m_to_world);
    LcLAffine3f fromWorld = parent.m_from_world;
    fromWorld.MultRight(local.Inverse());
    int count = parent.m_num_clip_planes;
    // The parent's planes are already in its node coordinates, so only local is applied to them,
    // not the whole map to the world.
    for (int i = 0; i < count; ++i)
        m_clip_planes[i] = parent.m_clip_planes[i].TransformedByInverse(local);
    m_to_world = toWorld;
    m_from_world = fromWorld;
    m_num_clip_planes = count;
}
