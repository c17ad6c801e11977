#pragma once
// LcNvNavBase: the navigation state of one view and the operations that move it.
//
// It holds the live viewpoint, a copy of it as it was before the current
// edit, the model's bounding box, the defaults that fill the parts a
// viewpoint lacks, the clip-plane settings and the callbacks through which
// the viewer corrects views, measures distances and chooses clip planes.
//
// Every change of the live viewpoint runs inside the edit bracket PreEdit ...
// PostEdit, which nests. When the outermost bracket closes, the clip planes
// are adjusted, the view-correct callback runs, the paradigm's rules are
// enforced and the view-changed listeners hear of the change, last added
// first. Edits that callbacks and listeners make are nested and so never
// notify again.

#include <vector>

#include "box/LcLBox2f.h"
#include "box/LcLBox3f.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"
#include "viewpoint/LcNvViewPoint.h"

class LcUComponent;

class LcNvNavBase
{
public:
    enum DistanceType : int
    {
        eDISTANCE_DEFAULT = 0
    };

    typedef void (*ViewCorrectCB)(const LcNvViewPoint &last, LcNvViewPoint *current, int jump, void *data);
    typedef double (*DistanceCB)(const LcNvNavBase *nav, DistanceType type, const LcLBox2f &screenBox,
                                 void *data);
    typedef void (*AdjustClipPlanesCB)(const LcNvNavBase *nav, LcNvViewPoint *vp, void *data);
    typedef void (*ViewChangedCB)(LcNvNavBase *nav, const LcNvViewPoint &last, void *data);

    // Component "LcNvNavBase": starts LcNvViewPoint.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcNvNavBase();
    LcNvNavBase(const LcNvNavBase &other) = default;
    LcNvNavBase &operator=(const LcNvNavBase &other) = default;
    virtual ~LcNvNavBase();

    // Ends a drive that is animating; nothing here (the dispatcher overrides it).
    virtual void KillAnimation();
    void StopAnimation() { KillAnimation(); }

    // The edit bracket. jump = 1 tells the view-correct callback that the view
    // jumped (a new viewpoint, view all) rather than moved.
    void PreEdit();
    void PostEdit(int jump);
    LcNvViewPoint *BeginEditing()
    {
        PreEdit();
        return &m_view_point;
    }
    void EndEditing(int jump) { PostEdit(jump); }
    int IsEditing() const { return m_edit_depth != 0; }

    const LcLBox3f &GetBoundingBox() const { return m_bounding_box; }
    const LcNvViewPoint &GetViewPoint() const { return m_view_point; }
    const LcNvViewPoint &GetLastView() const { return m_last_view; }
    LcNvViewPoint::Paradigm GetParadigm() const { return m_view_point.GetParadigm(); }
    LcNvViewPoint::Lighting GetLighting() const { return m_view_point.GetLighting(); }
    LcNvViewPoint::RenderStyle GetRenderStyle() const { return m_view_point.GetRenderStyle(); }
    int IsParadigmPerspectiveOnly() const { return m_view_point.IsParadigmPerspectiveOnly(); }
    int IsParadigmFixedFocalPoint() const { return m_view_point.IsParadigmFixedFocalPoint(); }
    int IsParadigmWorldUpBased() const { return m_view_point.IsParadigmWorldUpBased(); }
    int IsParadigmModelCentered() const { return m_view_point.IsParadigmModelCentered(); }

    int IsAutoClipping() const { return m_auto_clipping; }
    void SetAutoClipping(int on) { m_auto_clipping = on; }
    double GetMinZRatio() const { return m_min_z_ratio; }
    double GetMinFarDistance() const { return m_min_far_distance; }
    double GetMaxNearDistance() const { return m_max_near_distance; }
    int IsAutoCorrectProjection() const { return m_auto_correct_projection; }
    void SetAutoCorrectProjection(int on) { m_auto_correct_projection = on; }
    double GetExternalAspectRatio() const { return m_external_aspect_ratio; }
    void SetExternalAspectRatio(double aspect) { m_external_aspect_ratio = aspect; }
    double GetStraightenAngle() const { return m_straighten_angle; }
    void SetStraightenAngle(double angle) { m_straighten_angle = angle; }
    double GetDefaultLinearSpeed() const { return m_default_linear_speed; }
    void SetDefaultLinearSpeed(double s) { m_default_linear_speed = s; }
    double GetDefaultAngularSpeed() const { return m_default_angular_speed; }
    void SetDefaultAngularSpeed(double s) { m_default_angular_speed = s; }
    const LcLUnitVec3f &GetDefaultWorldUpVector() const { return m_default_world_up; }
    void SetDefaultWorldUpVector(const LcLUnitVec3f &up) { m_default_world_up = up; }
    LcNvViewPoint::Paradigm GetDefaultParadigm() const { return m_default_paradigm; }
    void SetDefaultParadigm(LcNvViewPoint::Paradigm p) { m_default_paradigm = p; }
    LcNvViewPoint::Paradigm GetDefaultWorldUpParadigm() const { return m_default_world_up_paradigm; }
    void SetDefaultWorldUpParadigm(LcNvViewPoint::Paradigm p) { m_default_world_up_paradigm = p; }
    LcNvViewPoint::Lighting GetDefaultLighting() const { return m_default_lighting; }
    void SetDefaultLighting(LcNvViewPoint::Lighting l) { m_default_lighting = l; }
    LcNvViewPoint::RenderStyle GetDefaultRenderStyle() const { return m_default_render_style; }
    void SetDefaultRenderStyle(LcNvViewPoint::RenderStyle r) { m_default_render_style = r; }
    const LcNvViewer &GetDefaultViewer() const { return m_default_viewer; }
    void SetDefaultViewer(const LcNvViewer &viewer) { m_default_viewer = viewer; }
    void GetDefaultTiltLimits(double *min, double *max) const
    {
        *min = m_default_tilt_min;
        *max = m_default_tilt_max;
    }
    void SetDefaultTiltLimits(double min, double max)
    {
        m_default_tilt_min = min;
        m_default_tilt_max = max;
    }
    void SetViewCorrectCB(ViewCorrectCB cb, void *data)
    {
        m_view_correct_cb = cb;
        m_view_correct_data = data;
    }
    void SetDistanceCB(DistanceCB cb, void *data)
    {
        m_distance_cb = cb;
        m_distance_data = data;
    }
    void SetAdjustClipPlanesCB(AdjustClipPlanesCB cb, void *data)
    {
        m_adjust_clip_planes_cb = cb;
        m_adjust_clip_planes_data = data;
    }

    // Listeners; duplicates are allowed and removal takes the latest match.
    void AddViewChangedCB(ViewChangedCB cb, void *data);
    int RemoveViewChangedCB(ViewChangedCB cb, void *data);

    void InitViewPoint(LcNvViewPoint *vp) const;
    void SetViewPoint(const LcNvViewPoint &vp);
    void ResetViewPoint();

    void SetBoundingBox(const LcLBox3f &box);
    void SetMinZRatio(double ratio);
    void SetMinFarDistance(double distance);
    void SetMaxNearDistance(double distance);
    void SetParadigm(LcNvViewPoint::Paradigm p);
    void SetLighting(LcNvViewPoint::Lighting l);
    void SetRenderStyle(LcNvViewPoint::RenderStyle r);
    void SetAndCalcDefault(const LcLBox3f &box);
    void CalcDefaultLinearSpeed();
    void CalcDefaultAngularSpeed();

    double CalcRollWorld() const;
    double CalcRollWorld(LcNvViewPoint *vp) const;

    void AdjustClipPlanes();
    void AdjustClipPlanes(LcNvViewPoint *vp) const;
    void AdjustClipPlanesNoEdit();
    void ChangeProjection(LcNvCamera::Projection p);
    void AutoPerspective();

    double RequireLinearSpeed();
    double RequireAngularSpeed();
    LcLUnitVec3f RequireWorldUpVector();
    LcLUnitVec3f RequireWorldUpVector(LcNvViewPoint *vp) const;
    double RequireFocalDistance();

    double GetDistance(const LcLBox2f &screenBox, int clampToNear, DistanceType type) const;
    double GetDistance(const LcLPos2f &screenPoint, int clampToNear, DistanceType type) const;

    // Directions perpendicular to the world up (see NormVec).
    LcLUnitVec3f NormViewDir(int align);
    LcLUnitVec3f NormRightVector(int align);
    LcLUnitVec3f NormVec(const LcLVec3f &fallback, const LcLVec3f &across, int align);
    LcLUnitVec3f NormViewDir(LcNvViewPoint *vp, int align) const;
    LcLUnitVec3f NormViewDir(const LcNvViewPoint *vp, const LcLUnitVec3f &up, int align) const;
    LcLUnitVec3f NormRightVector(LcNvViewPoint *vp, int align) const;
    LcLUnitVec3f NormVec(LcNvViewPoint *vp, const LcLVec3f &fallback, const LcLVec3f &across,
                         int align) const;
    LcLUnitVec3f NormVec(const LcNvViewPoint *vp, const LcLUnitVec3f &up, const LcLVec3f &fallback,
                         const LcLVec3f &across, int align) const;

    // Navigation operations. The rate forms multiply by the viewpoint's
    // linear or angular speed; the Dist and Angle forms take model units and
    // radians. Each is one edit.
    void DollyLocal(double rate);
    void DollyLocalDist(double d);
    void DollyWorld(double rate);
    void DollyWorldDist(double d);
    void PanUpLocal(double rate);
    void PanUpLocalDist(double d);
    void PanUpWorld(double rate);
    void PanUpWorldDist(double d);
    void PanRightLocal(double rate);
    void PanRightLocalDist(double d);
    void PanRightWorld(double rate);
    void PanRightWorldDist(double d);
    void RotateLocal(double rate);
    void RotateLocalAngle(double a);
    void RotateWorld(double rate);
    void RotateWorldAngle(double a);
    void TiltLocal(double rate);
    void TiltLocalAngle(double a);
    void TiltWorld(double rate);
    void TiltWorldAngle(double a);
    void RollLocal(double rate);
    void RollLocalAngle(double a);
    void OrbitUpLocal(double rate);
    void OrbitUpLocalAngle(double a);
    void OrbitUpWorld(double rate);
    void OrbitUpWorldAngle(double a);
    void OrbitRightLocal(double rate);
    void OrbitRightLocalAngle(double a);
    void OrbitRightWorld(double rate);
    void OrbitRightWorldAngle(double a);
    void Orbit(const LcLVec2f &rate);
    void OrbitAngle(const LcLVec2f &angles);
    void OrbitAxis(const LcLUnitVec3f &axis, double rate);
    void OrbitAxisAngle(const LcLUnitVec3f &axis, double a);

    void SetTiltWorld(double tilt);
    void SetRollWorld(double roll);
    double CalcTiltWorld() const;
    double CalcTiltWorld(LcNvViewPoint *vp) const;
    void RemoveRoll();
    void RemoveRollAnimating();
    void RemoveTilt();
    void Straighten(double angle);
    void Straighten() { Straighten(m_straighten_angle); }
    void Align(const LcLVec3f &direction, const LcLVec3f &up, int aboutFocalPoint);
    void ViewAll();

private:
    void RemoveRollNoEdit();
    void ChangeProjectionNoEdit(LcNvCamera::Projection p);
    // Turns the live camera by r (rotation = rotation × r).
    void Turn(const LcLRotation3f &r);

    LcLBox3f m_bounding_box;
    LcNvViewPoint m_last_view;
    LcNvViewPoint m_view_point;
    int m_auto_clipping;
    double m_min_z_ratio;
    double m_min_far_distance;
    double m_max_near_distance;
    int m_auto_correct_projection;
    double m_straighten_angle;
    double m_external_aspect_ratio;
    double m_default_linear_speed;
    double m_default_angular_speed;
    LcLUnitVec3f m_default_world_up;
    LcNvViewPoint::Paradigm m_default_paradigm;
    LcNvViewPoint::Paradigm m_default_world_up_paradigm;
    LcNvViewPoint::Lighting m_default_lighting;
    LcNvViewPoint::RenderStyle m_default_render_style;
    LcNvViewer m_default_viewer;
    double m_default_tilt_min;
    double m_default_tilt_max;
    int m_edit_depth;
    ViewCorrectCB m_view_correct_cb;
    void *m_view_correct_data;
    DistanceCB m_distance_cb;
    void *m_distance_data;
    AdjustClipPlanesCB m_adjust_clip_planes_cb;
    void *m_adjust_clip_planes_data;
    std::vector<ViewChangedCB> m_view_changed_cbs;
    std::vector<void *> m_view_changed_data;
};
