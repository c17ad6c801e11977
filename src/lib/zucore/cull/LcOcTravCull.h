#pragma once
// Joins a traversal frustum and a traversal transform and precomputes what
// the per-node tests need: the near plane and the eye point in node
// coordinates and the matrix from node coordinates to clip space.

#include "box/LcLBox2f.h"
#include "box/LcLBox3f.h"
#include "matrix/LcLMatrix4f.h"
#include "plane/LcLPlane3f.h"
#include "vector/LcLPos3f.h"
#include "cull/LcOcTravFrustum.h"
#include "cull/LcOcTravTransform.h"

class LcOcTraversal;

class LcOcTravCull
{
public:
    enum
    {
        kMaxAreaPoints = 50
    };

    // Neither object is owned.
    LcOcTravCull(LcOcTravFrustum *frustum, LcOcTravTransform *transform);
    LcOcTravCull(const LcOcTravCull &other) = default;
    LcOcTravCull &operator=(const LcOcTravCull &other) = default;

    // Takes frustum and nearCullDistance and other's transform.
    void Narrow(const LcOcTravCull &other, LcOcTravFrustum *frustum, double nearCullDistance);
    // Takes other's frustum and near cull distance and the given transform.
    void Transform(const LcOcTravCull &other, LcOcTravTransform *transform);

    LcOcTravFrustum *GetTravFrustum() const { return m_frustum; }
    LcOcTravTransform *GetTravTransform() const { return m_transform; }
    const LcLFrustum3f &GetFrustum() const { return m_frustum->GetFrustum(); }
    const LcLPlane3f &GetNearPlane() const { return m_near_plane; }
    double GetNearCullDistance() const { return m_near_cull_distance; }
    const LcLMatrix4f &GetCullMatrix() const { return m_cull_matrix; }
    const LcLPos3f &GetLocalEyePoint() const { return m_local_eye_point; }

    const LcLMatrix4f &GetViewCullMatrix() const { return m_frustum->GetViewCullMatrix(); }
    double GetAreaToPixelConv() const { return m_frustum->GetAreaToPixelConv(); }
    double GetXToPixelConv() const { return m_frustum->GetXToPixelConv(); }
    double GetYToPixelConv() const { return m_frustum->GetYToPixelConv(); }
    double GetDistToInvPixelConv() const { return m_frustum->GetDistToInvPixelConv(); }
    const LcLAffine3f &GetToWorld() const { return m_transform->GetToWorld(); }
    const LcLAffine3f &GetFromWorld() const { return m_transform->GetFromWorld(); }
    int GetNumClipPlanes() const { return m_transform->GetNumClipPlanes(); }
    const LcLPlane3f *GetClipPlanes() const { return m_transform->GetClipPlanes(); }

    // Frustum test of a box against the x, y and z slabs whose bits are set
    // in *bits (bits 0, 1, 2). Returns 1 when the box is outside; clears the
    // bits of the slabs that hold the box wholly.
    int IsOutside(LcOcTraversal *traversal, const LcLBox3f &box, int *bits) const;
    // Projected extent of count points (at most 50; more are not read, fewer
    // than 1 give 0) in normalised device coordinates. Returns 0 when the
    // points are outside or all behind the eye.
    int CalcArea(LcOcTraversal *traversal, const LcLPos3f *points, int count, int *bits,
                 LcLBox2f *extent) const;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    // Extreme values over a box of the clip-space coordinate column
    // (0 x, 1 y, 2 z, 3 w) of the cull matrix.
    void ClipRange(const LcLBox3f &box, int column, double *low, double *high) const;

private:
    void Init();

    LcOcTravFrustum *m_frustum;
    LcOcTravTransform *m_transform;
    LcLPlane3f m_near_plane;
    double m_near_cull_distance;
    LcLMatrix4f m_cull_matrix;
    LcLPos3f m_local_eye_point;
};
