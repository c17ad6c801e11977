// Core shapes: placement, appearance, drawing and picking of one geometry
// result at one instance.
#include "shape/LcOaCoreShape.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "geometry/LcOaGeometryResult.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "geometry/ZuglBufferedDraw.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "pick/LcOcPickSweepTraversal.h"
#include "pick/ZuglPickFrustumContext.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "appearance/ZuglAppearance.h"
#include "viewer/LcOaCustomRender.h"
#include "viewer/LcOaGLContext.h"
#include "shape/LcOaEarlyGeometry.h"
#include "shape/LcOaEarlyShapeClasses.h"
#include "shape/LcOaRunPath.h"
#include "state/ZuglContext.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunDynamicTransform.h"
#include "transform/LcOaRunTransform.h"
#include "transform/LcOaRunTranslation.h"

namespace
{

LcUComponent s_component;

// Page action of the geometry reference that reads only what is resident:
// picking never waits for paging.
constexpr int kResidentOnly = 0;

// Hit point and distance bits of the drawing layer's pick context.
constexpr int kPickPointBits = 0x300;

// The stream class of core shape records.
int s_class_id = -1;

// A pick context that lets a hit point count only when the traversal would
// take it: not cut away by a clip plane and nearer than the shape already
// picked. Asking during the walk, rather than of the best point after it,
// keeps a shape whose nearest primitive is cut away pickable on the rest.
// The shape's local-to-world transform is worked out on the first point
// asked about and kept for the hit reported afterwards.
class LcOaShapePickContext : public ZuglPickFrustumContext
{
public:
    LcOaShapePickContext(const LcLPickFrustum3f *local, const LcOaCoreShape *shape,
                         const LcOcPickFrustumTraversal *traversal)
        : ZuglPickFrustumContext(local), m_shape(shape), m_traversal(traversal)
    {}

    const LcLTransform3f &GetToWorld()
    {
        if (!m_have_to_world) {
            m_shape->GetLocalToWorldMatrix(&m_to_world);
            m_have_to_world = 1;
        }
        return m_to_world;
    }

    // The point in world space and its distance into the pick frustum.
    LcLPos3f ToWorld(const LcLPos3f &local, double *distance)
    {
        const LcLPos3f world = local * GetToWorld();
        *distance = m_traversal->GetFrustum().MinDistance(LcLBox3f(world, world));
        return world;
    }

protected:
    int CanPick(const LcLPos3f &point) override
    {
        double distance = 0.0;
        const LcLPos3f world = ToWorld(point, &distance);
        return m_traversal->CanPickPoint(world, distance);
    }

private:
    const LcOaCoreShape *m_shape;
    const LcOcPickFrustumTraversal *m_traversal;
    LcLTransform3f m_to_world;
    int m_have_to_world = 0;
};

// Record layout.
constexpr unsigned kStoredForce = 0x1;
constexpr unsigned kStoredHide = 0x2;
constexpr int kStoredPrimitivesShift = 2;
constexpr unsigned kStoredPendingMask = 0xFF00;
constexpr unsigned kStoredFlagsMask = 0x6f033fff;
constexpr unsigned kOldStoredFlagsMask = 0x4f043fff;
// Versions at which the record changed.
constexpr int kFirstVersion = 0;
constexpr int kStoredChecksumVersion = 5;
constexpr int kPrimitivesVersion = 10;
constexpr int kNodeGeometryVersion = 23;
constexpr int kOffsetFlagVersion = 27;
constexpr int kRunPathIndexVersion = 28;
constexpr int kPathLinkMapVersion = 32;
constexpr int kSolidFlagVersion = 65;
constexpr int kOverrideFlagVersion = 69;

} // namespace

LcOaCoreShape::LcOaCoreShape() = default;

LcOaCoreShape::~LcOaCoreShape()
{
    if (LcOaRunPath *path = GetRunPath())
        path->RemoveShape(this);
    if (m_run_transform)
        m_run_transform->Unref();
    if (m_appearance)
        m_appearance->Unref();
    if (m_geom_ref)
        m_geom_ref->Unref();
}

LcOaRunPath *LcOaCoreShape::GetRunPath() const
{
    return static_cast<LcOaRunPath *>(GetFragPath());
}

void LcOaCoreShape::SetRunPath(LcOaRunPath *path)
{
    if (LcOaRunPath *old = GetRunPath())
        old->RemoveShape(this);
    SetFragPathInternal(path);
    if (path)
        path->AddShape(this, 0);
}

void LcOaCoreShape::SetRunPathInternal(LcOaRunPath *path)
{
    SetFragPathInternal(path);
}

void LcOaCoreShape::SetRunTransform(LcOaRunTransform *transform)
{
    if (transform)
        transform->Ref();
    if (m_run_transform)
        m_run_transform->Unref();
    m_run_transform = transform;
    SetFlag(eOFFSET_TRANSLATION, 0);
    if (transform && transform->GetType() == LcOaRunTranslation::GetClassType()) {
        const LcLVec3f &t = static_cast<LcOaRunTranslation *>(transform)->GetTranslation();
        const LcLVec3f offset = m_geom_ref ? m_geom_ref->GetUserOffset() : LcLVec3f(0, 0, 0);
        if (t[0] == offset[0] && t[1] == offset[1] && t[2] == offset[2]) {
            m_run_transform = nullptr;
            transform->Unref();
            SetFlag(eOFFSET_TRANSLATION, 1);
        }
    }
}

void LcOaCoreShape::SetRunTransformFrom(const LcLTransform3f &transform)
{
    if (transform.IsTranslation() && m_geom_ref) {
        const LcLVec3f t = transform.GetTranslation();
        const LcLVec3f &offset = m_geom_ref->GetUserOffset();
        if (t[0] == offset[0] && t[1] == offset[1] && t[2] == offset[2]) {
            if (m_run_transform)
                m_run_transform->Unref();
            m_run_transform = nullptr;
            SetFlag(eOFFSET_TRANSLATION, 1);
            return;
        }
    }
    SetRunTransform(LcOaRunTransform::CreateFromTransform(transform));
}

void LcOaCoreShape::SetAppearance(ZuglAppearance *appearance)
{
    if (appearance == m_appearance)
        return;
    if (appearance)
        appearance->Ref();
    if (m_appearance)
        m_appearance->Unref();
    m_appearance = appearance;
}

void LcOaCoreShape::SetGeometryRef(ZuglGeomRef *ref)
{
    if (ref)
        ref->Ref();
    if (m_geom_ref)
        m_geom_ref->Unref();
    m_geom_ref = ref;
}

void LcOaCoreShape::UpdateGeometry(ZuglGeometry *geometry)
{
    if (m_geom_ref && m_geom_ref->LoadedGeometry() != geometry)
        m_geom_ref->SetGeometry(geometry);
}

void LcOaCoreShape::UpdateAppearance(ZuglAppearance *appearance)
{
    if (!appearance || appearance == m_appearance)
        return;
    SetAppearance(appearance);
    SetFlag(eTRANSPARENT, appearance->IsTransparent());
}

// ---------------------------------------------------------------------------
// Transforms

void LcOaCoreShape::GetLocalToWorldMatrix(LcLTransform3f *out) const
{
    if (m_run_transform)
        m_run_transform->GetTransform(out);
    else if (IsOffsetTranslation() && m_geom_ref)
        out->MakeTranslation(m_geom_ref->GetUserOffset());
    else
        out->MakeIdentity();
}

void LcOaCoreShape::SetLocalToWorldMatrix(const LcLTransform3f &transform, int reverses, int dynamic)
{
    if (dynamic)
        SetRunTransform(new LcOaRunDynamicTransform(transform));
    else
        SetRunTransformFrom(transform);
    Notify(eMOD_BOX);
    SetFlag(eTRANSFORM_REVERSES, reverses);
    SetFlag(eTRANSFORM_OVERRIDE, 1);
}

int LcOaCoreShape::IsTransformDynamic() const
{
    return m_run_transform && m_run_transform->GetType() == LcOaRunDynamicTransform::GetClassType();
}

void LcOaCoreShape::ApplyTransform(const LcLTransform3f &transform)
{
    if (IsTransformDynamic()) {
        LcOaRunDynamicTransform *dyn = static_cast<LcOaRunDynamicTransform *>(m_run_transform);
        LcLTransform3f t = dyn->GetDynamicTransform();
        t.MultRight(transform);
        dyn->SetDynamicTransform(t);
        Notify(eMOD_BOX);
        return;
    }
    LcLTransform3f t;
    GetLocalToWorldMatrix(&t);
    t.MultRight(transform);
    SetLocalToWorldMatrix(t, IsTransformReverses(), 0);
}

void LcOaCoreShape::ResetTransform()
{
    if (!IsTransformOverride() && !IsTransformDynamic())
        return;
    LcLTransform3f original;
    int reverses = 0;
    SetFlag(eTRANSFORM_OVERRIDE, 1);
    CalcOriginalLocalToWorldMatrix(&original, &reverses);
    SetLocalToWorldMatrix(original, reverses, 0);
    SetFlag(eTRANSFORM_OVERRIDE, 0);
}

void LcOaCoreShape::CalcOriginalLocalToWorldMatrix(LcLTransform3f *out, int *reverses) const
{
    if (!IsTransformOverride()) {
        GetLocalToWorldMatrix(out);
        *reverses = IsTransformReverses();
        return;
    }
    out->MakeIdentity();
    *reverses = 0;
    if (LcOaRunPath *path = GetRunPath())
        path->LocalToWorldMatrix(out, reverses);
    if (m_geom_ref) {
        const LcLVec3f &offset = m_geom_ref->GetUserOffset();
        if (offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0)
            out->TranslateLeft(offset);
    }
}

void LcOaCoreShape::CheckTransformOverride()
{
    if (!IsTransformOverride() || IsTransformDynamic())
        return;
    LcLTransform3f original;
    int reverses = 0;
    CalcOriginalLocalToWorldMatrix(&original, &reverses);
    if (reverses != IsTransformReverses())
        return;
    LcLTransform3f current;
    GetLocalToWorldMatrix(&current);
    if (current != original) {
        // Compare with the path transform rounded as a run transform stores it.
        LcOaRunTransform *run = LcOaRunTransform::CreateFromTransform(original);
        LcLTransform3f rounded;
        if (run) {
            run->Ref();
            run->GetTransform(&rounded);
            run->Unref();
        }
        if (current != rounded)
            return;
    }
    SetFlag(eTRANSFORM_OVERRIDE, 0);
}

// ---------------------------------------------------------------------------
// Drawing

ZuglAppearance *LcOaCoreShape::ChooseAppearance(const LcOaGLContext *context) const
{
    const int index = GetAppearanceIndex();
    if (!IsHighlight() && index == 0)
        return m_appearance;
    ZuglAppearance *chosen = context->GetHighlightAppearance();
    if (!chosen || (!IsHighlight() && index != 0))
        chosen = context->GetIndexedAppearance(index);
    return chosen ? chosen : m_appearance;
}

int LcOaCoreShape::IsTransparent(const LcOaGLContext *context) const
{
    if ((IsHighlight() || GetAppearanceIndex() != 0) && context) {
        ZuglAppearance *chosen = ChooseAppearance(context);
        if (chosen && chosen != m_appearance)
            return chosen->IsTransparent() || HasTranslucentColors(context);
    }
    if (LcOaCustomRender *custom = context ? context->GetActiveCustomRender() : nullptr)
        return custom->IsTransparent(this, m_appearance, m_geom_ref);
    return LcOaFragment::IsTransparent() || HasTranslucentColors(context);
}

// The colours must be translucent and reach the picture: neither the
// appearance drawn nor the frame's render style turns vertex colours off.
int LcOaCoreShape::HasTranslucentColors(const LcOaGLContext *context) const
{
    if (!m_geom_ref)
        return 0;
    const ZuglAppearance *appearance = context ? ChooseAppearance(context) : m_appearance;
    if (appearance && appearance->IsNoVertexColor())
        return 0;
    if (const ZuglContext *zugl = context ? context->GetZuglContext() : nullptr)
        if (!(zugl->GetVertexProps() & ZuglContext::eCOLORS))
            return 0;
    return m_geom_ref->HasTranslucentColors();
}

void LcOaCoreShape::GLDraw(LcOaGLContext *context)
{
    if (LcOaCustomRender *custom = context->GetActiveCustomRender()) {
        context->EndPlacement();
        custom->RenderFragment(this, ChooseAppearance(context), m_geom_ref);
        context->CountShapeDrawn();
        return;
    }
    ZuglContext *zugl = context->GetZuglContext();
    if (!zugl || !m_geom_ref)
        return;
    // A shape placed by a translation alone leaves it to the geometry, which
    // draws a run of shapes at one placement where it can; the context
    // keeps that placement only between its own fragments.
    const int placed = !m_run_transform && context->IsPlacementAllowed();
    int normalize;
    if (placed) {
        normalize = IsGeometryUnnormalized();
    } else {
        zugl->EndPlacement();
        glPushMatrix();
        if (m_run_transform) {
            normalize = m_run_transform->GLApply(context->GetRenderOffset()) || IsGeometryUnnormalized();
        } else {
            LcLVec3f t = context->GetRenderOffset();
            if (IsOffsetTranslation())
                t += m_geom_ref->GetUserOffset();
            glTranslated(t[0], t[1], t[2]);
            normalize = IsGeometryUnnormalized();
        }
    }
    zugl->SendEnableNormalize(normalize);
    zugl->SendFrontFace(IsGeometryReversed() != IsTransformReverses() ? GL_CW : GL_CCW);
    // A shape without an appearance of its own is drawn with the context's
    // default one: leaving the current appearance as it is would draw it in
    // the look of whichever shape came before (a coloured item would colour
    // every bare item drawn after it).
    zugl->SetCurrentAppearance(ChooseAppearance(context));
    SendShapeFlags(zugl);
    if (placed) {
        m_geom_ref->GLRenderAt(zugl, context->GetRenderOffset(),
                               IsOffsetTranslation() ? m_geom_ref->GetUserOffset() : LcLVec3f(0, 0, 0));
    } else {
        m_geom_ref->GLRender(zugl);
        glPopMatrix();
    }
    context->CountShapeDrawn();
}

int LcOaCoreShape::GetRunDraw(LcOaGLContext *context, ZuglBufferedDraw *draw, ZuglAppearance **look,
                              unsigned *state) const
{
    ZuglContext *zugl = context->GetZuglContext();
    if (!zugl || !m_geom_ref || m_run_transform || !context->IsPlacementAllowed())
        return 0;
    const ZuglGeometry *geometry = m_geom_ref->LoadedGeometry();
    const LcLVec3f offset = IsOffsetTranslation() ? m_geom_ref->GetUserOffset() : LcLVec3f(0, 0, 0);
    // Without the geometry, from the block its reference kept.
    if (geometry ? !geometry->GetBufferedDraw(zugl, context->GetRenderOffset(), offset, draw)
                 : !m_geom_ref->GetKeptDraw(zugl, context->GetRenderOffset(), offset, draw))
        return 0;
    // What GLDraw sends on its placed path.
    *look = ChooseAppearance(context);
    *state = (IsGeometryUnnormalized() ? eRUN_NORMALIZE : 0u) |
             (IsGeometryReversed() != IsTransformReverses() ? eRUN_CLOCKWISE : 0u) |
             (IsSolid() ? eRUN_SOLID : 0u);
    return 1;
}

void LcOaCoreShape::RenderShape(LcOcRenderTraversal *traversal)
{
    if (LcOaGLContext *context = dynamic_cast<LcOaGLContext *>(traversal->GetContextOrDefault()))
        GLDraw(context);
}

void LcOaCoreShape::PrioritizedShape(LcOcPrioritizedTraversal *traversal, const LcOcRenderTravCullData &)
{
    // The rendering context decides when the shape is drawn.
    if (LcOaGLContext *context = dynamic_cast<LcOaGLContext *>(traversal->GetContextOrDefault()))
        context->AddFragment(this);
}

// ---------------------------------------------------------------------------
// Traversal

void LcOaCoreShape::Update()
{
    const unsigned pending = GetModified();
    if (pending && GetRunPath())
        GetRunPath()->Update(pending);
    LcOcShape::Update();
}

LcLBox3f LcOaCoreShape::CalcShapeBox() const
{
    const LcLBox3f box = GetLocalBox();
    if (m_run_transform)
        return m_run_transform->TransformBoxToParent(box);
    if (IsOffsetTranslation() && m_geom_ref && !box.IsEmpty()) {
        const LcLVec3f &o = m_geom_ref->GetUserOffset();
        return LcLBox3f(box.GetMin() + o, box.GetMax() + o);
    }
    return box;
}

void LcOaCoreShape::PickSweep(LcOcPickSweepTraversal *traversal)
{
    if (!m_geom_ref)
        return;
    ZuglGeometry *geometry = const_cast<ZuglGeometry *>(m_geom_ref->GetGeometry(kResidentOnly));
    if (!geometry)
        return;
    LcLTransform3f toWorld;
    GetLocalToWorldMatrix(&toWorld);
    LcLPickSweep &sweep = traversal->EditSweep();
    sweep.BeginPick(toWorld, IsTransformReverses(), 0, 63);
    geometry->PickSweep(&sweep);
    if (sweep.EndPick())
        traversal->SetPicked(this, sweep.GetPickPoint(), 0.0, LcOcPickTraversal::ePICK_SURFACE);
}

void LcOaCoreShape::PickFrustumShape(LcOcPickFrustumTraversal *traversal)
{
    const unsigned wanted = traversal->GetRequiredPropertyBits();
    const int pointWanted = (wanted & LcOcPickTraversal::ePROP_POINT) != 0;
    const int containedOnly = traversal->IsContainedOnly();
    // Neither a point nor a hit test asked for: the shape is listed as its
    // box reached it. With contained only, that holds when the box test
    // left no frustum plane cutting the box (every cull bit cleared), as
    // then every primitive lies inside; otherwise the primitives decide.
    const int listOnly = !pointWanted && !(traversal->GetPickBits() & kPickPointBits);
    if (listOnly && (!containedOnly || traversal->GetCullBits() == 0)) {
        traversal->PickShape(this);
        return;
    }
    if (!m_geom_ref)
        return;
    LcLPickFrustum3f local = traversal->GetFrustum();
    if (m_run_transform)
        local = m_run_transform->TransformFrustumToLocal(local);
    else if (IsOffsetTranslation())
        local = local.TranslatedBy(-m_geom_ref->GetUserOffset());
    const ZuglGeometry *geometry = m_geom_ref->GetGeometry(kResidentOnly);
    if (!geometry)
        return;
    LcOaShapePickContext pick(&local, this, traversal);
    if (containedOnly) {
        // Every primitive must lie inside. Whether a face is inside does not
        // depend on which way it faces, so back faces are tested too: culled,
        // a solid's far side would count as outside and it could never be
        // wholly inside.
        pick.SetAllContainedRequired(1);
        pick.SetBackCull(0);
    } else {
        pick.SetBackCull(ZuglContext::ShouldBackfaceCull(
            traversal->GetBackfaceCull() == LcOcPickTraversal::eBACKFACE_CULL ? ZuglContext::eBACKFACE_SOLID
                                                                              : ZuglContext::eBACKFACE_OFF,
            IsSolid()));
    }
    pick.SetPickBits(traversal->GetPickBits() | (pointWanted ? kPickPointBits : 0));
    const_cast<ZuglGeometry *>(geometry)->PickFrustum(&pick);
    const ZuglPickFrustumContext::PickType kind = pick.GetPickType();
    if (kind == ZuglPickFrustumContext::ePICK_NONE)
        return;
    if (listOnly || (wanted & LcOcPickTraversal::ePROP_ALL_SHAPES))
        traversal->PickShape(this);
    if (!pointWanted)
        return;
    const LcLTransform3f &toWorld = pick.GetToWorld();
    double distance = 0.0;
    const LcLPos3f world = pick.ToWorld(pick.GetPoint(), &distance);
    if (!traversal->CanPickPoint(world, distance))
        return;
    traversal->SetPicked(this, world, distance, (LcOcPickTraversal::PickType)(kind - 1));
    // Which edge or vertex of the primitive the point lies on, and whether
    // the primitive lies wholly inside the frustum.
    traversal->SetResultBits(pick.GetResultBits());
    const LcLPos3f *v = pick.GetVertices();
    if (kind == ZuglPickFrustumContext::ePICK_TRIANGLE && (wanted & LcOcPickTraversal::ePROP_NORMAL)) {
        LcLVec3f n = (v[1] - v[0]).Cross(v[2] - v[0]) * toWorld.Inverse().Transpose().GetLinear();
        if (n.Length() > 0.0)
            traversal->SetNormal(LcLUnitVec3f(n));
    }
    if (!(wanted & LcOcPickTraversal::ePROP_DIRECTION))
        return;
    // The direction of the edge the hit lies on (of a triangle, the first
    // of A-B, B-C, C-A that holds the point; of a line, the segment), in
    // world space like the point.
    LcLVec3f edge(0, 0, 0);
    if (kind == ZuglPickFrustumContext::ePICK_TRIANGLE) {
        const int bits = pick.GetResultBits();
        if (bits & LcLPickFrustumContext3f::PICK_RESULT_EDGE_AB)
            edge = v[1] - v[0];
        else if (bits & LcLPickFrustumContext3f::PICK_RESULT_EDGE_BC)
            edge = v[2] - v[1];
        else if (bits & LcLPickFrustumContext3f::PICK_RESULT_EDGE_CA)
            edge = v[0] - v[2];
    } else if (kind == ZuglPickFrustumContext::ePICK_LINE) {
        edge = v[1] - v[0];
    }
    edge = edge * toWorld.GetLinear();
    if (edge.Length() > 0.0)
        traversal->SetDirection(LcLUnitVec3f(edge));
}

// ---------------------------------------------------------------------------
// Document record:
//   double scale; Nat32 triangles;
//   bitfield: 0x1 force, 0x2 hide, bits 2-5 primitive kinds, 8-15 pending;
//   Nat32 fragment flags (masked);
//   run path (a path link number of the stream's path link map);
//   run transform object (may be null); appearance node (may be null);
//   geometry reference node.
// Earlier documents differ: before version 32 the run path is a position
// in the context's table of old run paths, before 28 a stored path of nodes
// (version 0: of the first layout, with the geometry's box and scale in the
// record), before 27 a shape placed by its geometry's offset stores that
// offset as a translation, before 23 the geometry is stored in its old form
// and before 10 no primitive kinds. Reading takes all of them.

void LcOaCoreShape::WriteContents(LcUWriteStream *stream) const
{
    const int version = stream->GetFormatVersion();
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!m_geom_ref || !context || !GetRunPath()) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    stream->WriteDouble(GetScale());
    stream->WriteNat32(GetTris());
    unsigned bits = (IsForceRender() ? kStoredForce : 0) | (IsHideRender() ? kStoredHide : 0) |
                    (GetModified() & kStoredPendingMask);
    if (version >= kPrimitivesVersion)
        bits |= GetPrimitives() << kStoredPrimitivesShift;
    stream->WriteBitfield(bits);
    unsigned flags = GetShapeFlags() & kStoredFlagsMask;
    if (version < kOverrideFlagVersion)
        flags &= ~unsigned(eTRANSFORM_OVERRIDE);
    if (version < kSolidFlagVersion)
        flags |= eSOLID;
    // Before the offset flag a shape placed by its geometry's offset stores
    // that offset as its run transform (below).
    const int offsetAsTransform = version < kOffsetFlagVersion && (flags & eOFFSET_TRANSLATION);
    if (version < kOffsetFlagVersion)
        flags &= ~unsigned(eOFFSET_TRANSLATION);
    stream->WriteNat32(flags);
    if (version >= kPathLinkMapVersion) {
        context->GetPathLinkMap()->WritePathLink(stream, GetRunPath());
    } else if (version >= kRunPathIndexVersion) {
        // Older documents name the run path by its place among the
        // geometry instances, which the partition entered for them.
        unsigned index = 0;
        if (!context->FindObjectId(static_cast<const LcOaFragPath *>(GetRunPath()), &index))
            stream->SetError(LcUStream::ePARSE_ERROR);
        stream->WriteNat32(index);
    } else {
        // Earlier ones store the run path's path of nodes, once per path.
        const int entry = LcOaEarlyShapeClasses::GetRunPathEntry();
        if (entry <= 0) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        stream->WriteObjectExt(static_cast<const LcOaRunPath *>(GetRunPath()), entry, nullptr);
    }
    if (offsetAsTransform) {
        // A translation of its own per shape, kept until the stream's
        // context is cleared so that no later object reuses its address in
        // the stream's table of objects written.
        LcOaRunTranslation *translation = new LcOaRunTranslation(m_geom_ref->GetUserOffset());
        translation->Ref();
        context->KeepReadObject(translation,
                                [](void *kept) { static_cast<LcOaRunTranslation *>(kept)->Unref(); });
        LcOaBase::Write(stream, translation);
    } else {
        LcOaBase::Write(stream, m_run_transform);
    }
    ZuglNode::Write(stream, m_appearance);
    if (version >= kNodeGeometryVersion)
        ZuglNode::Write(stream, m_geom_ref);
    else
        LcOaEarlyGeometry::Write(stream, m_geom_ref);
}

namespace
{

// The box of the version-0 layout: minimum and maximum, three doubles each.
LcLBox3f ReadBox(LcUReadStream *stream)
{
    double v[6];
    for (double &d : v)
        d = stream->ReadDouble();
    return LcLBox3f(LcLPos3f(v[0], v[1], v[2]), LcLPos3f(v[3], v[4], v[5]));
}

// The run path of a path stored by its nodes: the root partition's run path
// of that instance, or null.
LcOaRunPath *FindStoredRunPath(LcOaBaseStreamContext *context, const LcOaBasePath *stored)
{
    LcOaPartition *root = context ? context->GetRootPartition() : nullptr;
    if (!root || !stored)
        return nullptr;
    std::vector<LcOaNode *> nodes;
    nodes.reserve((size_t)stored->GetLength());
    for (int i = 0; i < stored->GetLength(); ++i)
        nodes.push_back(stored->GetNode(i));
    return dynamic_cast<LcOaRunPath *>(root->GetFragPath(nodes));
}

} // namespace

void LcOaCoreShape::ReadContents(LcUReadStream *stream)
{
    const int version = stream->GetCurrentReadVersion();
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (version <= kFirstVersion)
        ReadBox(stream);
    const double scale = stream->ReadDouble();
    const unsigned tris = stream->ReadNat32();
    const unsigned bits = stream->ReadBitfield();
    unsigned flags = stream->ReadNat32();
    if (version >= kOverrideFlagVersion) {
        flags &= kStoredFlagsMask;
    } else {
        flags &= kOldStoredFlagsMask;
        if (stream->GetFormatVersion() < kOffsetFlagVersion)
            flags &= ~unsigned(eOFFSET_TRANSLATION);
        if (context && context->CouldHaveTransformOverrideTK3())
            flags |= eTRANSFORM_OVERRIDE;
    }
    if (version < kSolidFlagVersion)
        flags &= ~unsigned(eSOLID);

    LcOaRunPath *path = nullptr;
    if (version >= kPathLinkMapVersion) {
        LcOaPathLinkMap::ImplicitMatch match;
        const LcOaPathLink *link =
            context ? context->GetPathLinkMap()->ReadPathLink(stream, &match) : nullptr;
        if (link && link->IsFragPath())
            path = dynamic_cast<LcOaRunPath *>(const_cast<LcOaPathLink *>(link));
    } else if (version >= kRunPathIndexVersion) {
        const unsigned index = stream->ReadNat32();
        const std::vector<LcOaRunPath *> *table =
            context ? context->Get15688CompatibilityRunPaths() : nullptr;
        if (table && index < table->size())
            path = (*table)[index];
    } else if (version > kFirstVersion) {
        // The stored path stays with the stream's context, which disposes
        // of it with the stream's other dead run paths.
        path = FindStoredRunPath(context, LcOaEarlyShapeClasses::ReadRunPath(stream));
    } else {
        LcOaTempPath *stored = LcOaTempPath::ReadTK3(stream);
        path = FindStoredRunPath(context, stored);
        delete stored;
    }
    if (!path && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
    LcLBox3f firstBox;
    double firstScale = 1.0;
    if (version <= kFirstVersion) {
        firstBox = ReadBox(stream);
        firstScale = stream->ReadDouble();
    }

    LcOaBase *transform = LcOaBase::ReadChecked(stream, LcOaRunTransform::GetClassType());
    if (transform)
        transform->Ref();
    ZuglNode *appearance = ZuglNode::Read(stream);
    if (appearance) {
        appearance->Ref();
        if (appearance->GetType() != ZuglAppearance::GetClassType()) {
            appearance->Unref();
            appearance = nullptr;
            stream->SetError(LcUStream::eWRONG_ENTRY);
        }
    }
    if (version <= kFirstVersion && !stream->ReadBoolean() && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
    ZuglNode *ref = nullptr;
    if (version >= kNodeGeometryVersion) {
        ref = ZuglNode::ReadChecked(stream, ZuglGeomRef::GetClassType());
    } else {
        // The old layouts store the geometry itself, read as a reference
        // holding it; anything else is not a geometry.
        ref = ZuglNode::Read(stream);
        if (ref && !ref->IsOfType(ZuglGeomRef::GetClassType())) {
            ref->Ref();
            ref->Unref();
            ref = nullptr;
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
        }
    }
    if (ref)
        ref->Ref();
    else if (!stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);

    SetGeometryRef(static_cast<ZuglGeomRef *>(ref));
    if (ref) {
        ZuglGeomRef *geomRef = static_cast<ZuglGeomRef *>(ref);
        if (version <= kFirstVersion) {
            ZuglBox3f box;
            box.SetValue(firstBox);
            geomRef->SetUserBox(box);
            geomRef->SetUserScale((float)firstScale);
        } else if (version < kStoredChecksumVersion) {
            LcOaGeometryResult::MakeGeometryChecksum(geomRef);
        }
        ref->Unref();
    }
    if (m_run_transform)
        m_run_transform->Unref();
    m_run_transform = static_cast<LcOaRunTransform *>(transform);
    SetAppearance(static_cast<ZuglAppearance *>(appearance));
    if (appearance)
        appearance->Unref();
    SetShapeFlags(flags);
    SetScale(scale);
    SetTris(tris);
    SetPrimitives(version >= kPrimitivesVersion ? (bits >> kStoredPrimitivesShift) & 0xFu : 1u);
    SetHideRender((bits & kStoredHide) != 0);
    SetForceRender((bits & kStoredForce) != 0);
    if (path && !stream->IsError()) {
        SetFragPathInternal(path);
        // Early documents list a path's shapes in geometry checksum order.
        path->AddShape(this, version < kRunPathIndexVersion ? 1 : 0);
        SetModified(bits & kStoredPendingMask);
    } else {
        SetModified(0);
    }
}

namespace
{

int WriteRecord(LcUWriteStream *stream, int, const void *object)
{
    static_cast<const LcOaCoreShape *>(object)->WriteContents(stream);
    return !stream->IsError();
}

void *CreateRecord(LcUReadStream *, int)
{
    return new LcOaCoreShape;
}

int ReadRecord(LcUReadStream *stream, int, void *object)
{
    static_cast<LcOaCoreShape *>(object)->ReadContents(stream);
    return !stream->IsError();
}

void ReleaseRecord(void *object)
{
    delete static_cast<LcOaCoreShape *>(object);
}

} // namespace

void LcOaCoreShape::WriteObject(LcUWriteStream *stream, const LcOaCoreShape *shape)
{
    stream->WriteObjectExt(shape, shape ? s_class_id : 0, nullptr);
}

LcOaCoreShape *LcOaCoreShape::ReadObject(LcUReadStream *stream)
{
    int entry = 0;
    void *object = stream->ReadObjectExt(&entry, nullptr);
    if (!object)
        return nullptr;
    if (entry != s_class_id) {
        LcOaBase::ReleaseRefusedObject(stream, entry, object);
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    LcOaCoreShape *shape = static_cast<LcOaCoreShape *>(object);
    if (stream->IsError()) {
        delete shape;
        return nullptr;
    }
    return shape;
}

int LcOaCoreShape::Initialise()
{
    if (s_component.Initialise("LcOaCoreShape", "LcOaCoreShape.cpp")) {
        LcOaFragment::Initialise();
        LcOaRunTransform::Initialise();
        ZuglGeomRef::Initialise();
        ZuglAppearance::Initialise();
        LcOaEarlyShapeClasses::Initialise();
        s_class_id =
            LcOaBase::RegisterPersistentClass("LcOaCoreShape", &WriteRecord, &CreateRecord, &ReadRecord, 0);
        LcOaBase::SetReleaseFunction(s_class_id, &ReleaseRecord);
    }
    return 1;
}

int LcOaCoreShape::Terminate()
{
    if (s_component.Terminate()) {
        LcOaBase::UnregisterPersistentClass(s_class_id);
        s_class_id = -1;
        LcOaEarlyShapeClasses::Terminate();
        ZuglAppearance::Terminate();
        ZuglGeomRef::Terminate();
        LcOaRunTransform::Terminate();
        LcOaFragment::Terminate();
    }
    return 1;
}

int LcOaCoreShape::IsInitialised()
{
    return s_component.IsInitialised();
}
