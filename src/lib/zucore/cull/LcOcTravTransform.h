#pragma once
// The relation of a node's coordinates to the world, and the user clip planes
// expressed in those coordinates.

#include "matrix/LcLAffine3f.h"
#include "plane/LcLPlane3f.h"

class LcUComponent;

class LcOcTravTransform
{
public:
    enum
    {
        kMaxClipPlanes = 6
    };

    // toWorld maps node to world coordinates; the planes are in world
    // coordinates. At most six planes are kept: a larger count keeps the first
    // six, a negative one none (the fault is posted).
    LcOcTravTransform(const LcLAffine3f &toWorld, const LcLPlane3f *worldPlanes, int count);
    LcOcTravTransform(const LcOcTravTransform &other) = default;
    LcOcTravTransform &operator=(const LcOcTravTransform &other) = default;

    // The coordinates of a child whose local transform maps into parent's
    // node coordinates.
    void Transform(const LcOcTravTransform &parent, const LcLAffine3f &local);

    const LcLAffine3f &GetToWorld() const { return m_to_world; }
    const LcLAffine3f &GetFromWorld() const { return m_from_world; }
    int GetNumClipPlanes() const { return m_num_clip_planes; }
    const LcLPlane3f *GetClipPlanes() const { return m_clip_planes; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcLAffine3f m_to_world;
    LcLAffine3f m_from_world;
    int m_num_clip_planes;
    LcLPlane3f m_clip_planes[kMaxClipPlanes];
};
