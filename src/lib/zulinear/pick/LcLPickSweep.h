// LcLPickSweep: the first contact of a moving sphere or ellipsoid with
// triangles, the viewer's collision volume moving by one navigation step.
//
// The work runs in sphere space, where the volume is a sphere centred at the
// origin at the start of the motion and its centre is at t·S at parameter t
// of the motion S (an ellipsoid becomes the unit sphere there). A traversal
// culls boxes with CanCull / CanCullRepeat and feeds candidate triangles to
// PickTriangle inside BeginPick / EndPick brackets that carry each shape's
// transform. Every contact pulls the front plane of the bounding frustum in,
// so that everything beyond the earliest contact so far is rejected by plane
// tests alone. Nothing is allocated.
#pragma once

#include "box/LcLBox3f.h"
#include "error/LcUComponent.h"
#include "pick/LcLPickFrustum3f.h"
#include "plane/LcLPlane3f.h"
#include "rotation/LcLRotation3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcLPickSweep
{
public:
    // Transforms identity, no contact; set with SetValue before use.
    LcLPickSweep();
    // A sphere of the given radius.
    LcLPickSweep(const LcLPos3f &center, double radius, const LcLVec3f &sweep);
    // An ellipsoid with semi-axes radii, turned by rotation.
    LcLPickSweep(const LcLPos3f &center, const LcLVec3f &radii, const LcLRotation3f &rotation,
                 const LcLVec3f &sweep);
    // An axis-aligned ellipsoid.
    LcLPickSweep(const LcLPos3f &center, const LcLVec3f &radii, const LcLVec3f &sweep);
    LcLPickSweep(const LcLPickSweep &) = default;
    LcLPickSweep &operator=(const LcLPickSweep &) = default;
    ~LcLPickSweep() = default;

    void SetValue(const LcLPos3f &center, double radius, const LcLVec3f &sweep);
    void SetValue(const LcLPos3f &center, const LcLVec3f &radii, const LcLRotation3f &rotation,
                  const LcLVec3f &sweep);
    void SetValue(const LcLPos3f &center, const LcLVec3f &radii, const LcLVec3f &sweep);

    const LcLPos3f &GetCenter() const { return m_center; }
    const LcLVec3f &GetSweep() const { return m_sweep; }
    double GetRadius() const { return m_radius; }
    double GetRadiusEpsilonParameter() const { return m_radius_epsilon; }
    int IsPick() const { return m_pick; }
    double GetPickParameter() const { return m_pick_parameter; }
    // The contact point in world space.
    LcLPos3f GetPickPoint() const;
    // The centre just before the contact, in world space.
    LcLPos3f GetPickCenter() const;
    // 1 when the volume already touched or penetrated something at the start.
    int IsEmbedded() const { return m_pick_parameter == 0.0; }

    // Forgets the contact and rebuilds the bounds of the swept volume.
    void ResetPick();
    // Starts a shape given in world coordinates.
    void BeginPick(int back_cull, int plane_mask);
    // Starts a shape with its transform to world space.
    void BeginPick(const LcLTransform3f &object_to_world, int reverse_winding, int back_cull, int plane_mask);
    // 1 when the shape gave a new earliest contact.
    int EndPick() const { return m_hit_in_bracket; }
    // The triangle in the shape's space; 1 when it gave a contact earlier than
    // every previous one.
    int PickTriangle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c);
    // 1 when the world box cannot meet the swept volume; otherwise 0 with the
    // front plane (bit 0x20) kept in *mask, since it moves with every contact.
    int CanCull(const LcLBox3f &box, int *mask) const;
    // 1 when the box lies wholly beyond the current front plane.
    int CanCullRepeat(const LcLBox3f &box) const;

    // World-space motion along the contact plane from the backed-off contact
    // point; *plane (may be null) receives the slide plane in sphere space.
    LcLVec3f GetFirstSlideVector(LcLPlane3f *plane);
    // The same, but along the crease with the previous slide plane *plane
    // when the volume was stopped again almost at once.
    LcLVec3f GetNextSlideVector(LcLPlane3f *plane);

    static void Initialise();
    static void Terminate();
    static int IsInitialised();

private:
    void SetSphereSpace(double radius, const LcLVec3f &local_sweep);
    void SetEllipsoid(const LcLPos3f &center, const LcLVec3f &radii, const LcLRotation3f &rotation,
                      const LcLVec3f &sweep);
    void Record(double t, const LcLPos3f &q);
    void MoveFrontPlane(double t);
    // The slide plane of the current contact, with the backed-off contact point.
    void SlidePlane(LcLPlane3f *plane, LcLPos3f *p) const;

    static LcUComponent m_component;

    LcLVec3f m_local_sweep;
    double m_radius;
    LcLTransform3f m_to_world;
    LcLTransform3f m_to_sphere;
    LcLUnitVec3f m_direction;
    double m_length;
    double m_length2;
    double m_radius2;
    double m_radius_parameter;
    double m_radius_epsilon;
    int m_pick;
    double m_pick_parameter;
    LcLPos3f m_pick_point;
    LcLPos3f m_center;
    LcLVec3f m_sweep;
    LcLBox3f m_bound_box;
    LcLPickFrustum3f m_bound_frustum;
    LcLTransform3f m_object_to_world;
    LcLTransform3f m_world_to_object;
    int m_reverse_winding;
    LcLPickFrustum3f m_object_frustum;
    int m_back_cull;
    int m_plane_mask;
    int m_hit_in_bracket;
    LcLTransform3f m_object_to_sphere;
    LcLTransform3f m_sphere_to_object;
};
