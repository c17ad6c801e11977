// Core shapes: placement, appearance, drawing and picking of one geometry
// result at one instance.
#include "shape/LcOaCoreShape.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "pick/ZuglPickFrustumContext.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "appearance/ZuglAppearance.h"
#include "shape/LcOaGLContext.h"
#include "shape/LcOaRunPath.h"
#include "state/ZuglContext.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunDynamicTransform.h"
#include "transform/LcOaRunTransform.h"
#include "transform/LcOaRunTranslation.h"

namespace
{

LcUComponent s_component;

// Page actions of the geometry reference: read what is resident only, or
// page the geometry in.
constexpr int kResidentOnly = 0;
constexpr int kPageIn = 2;

// Hit point and distance bits of the drawing layer's pick context.
constexpr int kPickPointBits = 0x300;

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

LcOaRunPath *LcOaCoreShape::GetRunPath() const { return static_cast<LcOaRunPath *>(GetFragPath()); }

void LcOaCoreShape::SetRunPath(LcOaRunPath *path)
{
    if (LcOaRunPath *old = GetRunPath())
        old->RemoveShape(this);
    SetFragPathInternal(path);
    if (path)
        path->AddShape(this, 0);
}

void LcOaCoreShape::SetRunPathInternal(LcOaRunPath *path) { SetFragPathInternal(path); }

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
            return chosen->IsTransparent();
    }
    return LcOaFragment::IsTransparent();
}

void LcOaCoreShape::GLDraw(LcOaGLContext *context)
{
    ZuglContext *zugl = context->GetZuglContext();
    if (!zugl || !m_geom_ref)
        return;
    glPushMatrix();
    int normalize;
    if (m_run_transform) {
        normalize = m_run_transform->GLApply(context->GetRenderOffset()) || IsGeometryUnnormalized();
    } else {
        LcLVec3f t = context->GetRenderOffset();
        if (IsOffsetTranslation())
            t += m_geom_ref->GetUserOffset();
        glTranslated(t[0], t[1], t[2]);
        normalize = IsGeometryUnnormalized();
    }
    zugl->SendEnableNormalize(normalize);
    zugl->SendFrontFace(IsGeometryReversed() != IsTransformReverses() ? GL_CW : GL_CCW);
    if (ZuglAppearance *appearance = ChooseAppearance(context))
        zugl->SetCurrentAppearance(appearance);
    SendShapeFlags(zugl);
    m_geom_ref->GLRender(zugl);
    glPopMatrix();
    context->CountShapeDrawn();
}

void LcOaCoreShape::RenderShape(LcOcRenderTraversal *traversal)
{
    if (LcOaGLContext *context = dynamic_cast<LcOaGLContext *>(traversal->GetContextOrDefault()))
        GLDraw(context);
}

void LcOaCoreShape::PrioritizedShape(LcOcPrioritizedTraversal *traversal, const LcOcRenderTravCullData &)
{
    // Without a render queue the shape draws as the walk reaches it.
    RenderShape(traversal);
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

void LcOaCoreShape::PickFrustumShape(LcOcPickFrustumTraversal *traversal)
{
    const unsigned wanted = traversal->GetRequiredPropertyBits();
    const int pointWanted = (wanted & LcOcPickTraversal::ePROP_POINT) != 0;
    if (!pointWanted && !(traversal->GetPickBits() & kPickPointBits)) {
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
    ZuglPickFrustumContext pick(&local);
    pick.SetBackCull(ZuglContext::ShouldBackfaceCull(
        traversal->GetBackfaceCull() == LcOcPickTraversal::eBACKFACE_CULL ? ZuglContext::eBACKFACE_SOLID
                                                                         : ZuglContext::eBACKFACE_OFF,
        IsSolid()));
    pick.SetPickBits(traversal->GetPickBits() | (pointWanted ? kPickPointBits : 0));
    const_cast<ZuglGeometry *>(geometry)->PickFrustum(&pick);
    const ZuglPickFrustumContext::PickType kind = pick.GetPickType();
    if (kind == ZuglPickFrustumContext::ePICK_NONE)
        return;
    if (wanted & LcOcPickTraversal::ePROP_ALL_SHAPES)
        traversal->PickShape(this);
    if (!pointWanted)
        return;
    LcLTransform3f toWorld;
    GetLocalToWorldMatrix(&toWorld);
    const LcLPos3f world = pick.GetPoint() * toWorld;
    const double distance = traversal->GetFrustum().MinDistance(LcLBox3f(world, world));
    if (!traversal->CanPickPoint(world, distance))
        return;
    traversal->SetPicked(this, world, distance, (LcOcPickTraversal::PickType)(kind - 1));
    if (kind == ZuglPickFrustumContext::ePICK_TRIANGLE && (wanted & LcOcPickTraversal::ePROP_NORMAL)) {
        const LcLPos3f *v = pick.GetVertices();
        LcLVec3f n = (v[1] - v[0]).Cross(v[2] - v[0]) * toWorld.Inverse().Transpose().GetLinear();
        if (n.Length() > 0.0)
            traversal->SetNormal(LcLUnitVec3f(n));
    }
}

int LcOaCoreShape::Initialise()
{
    if (s_component.Initialise("LcOaCoreShape", "LcOaCoreShape.cpp")) {
        LcOaFragment::Initialise();
        LcOaRunTransform::Initialise();
    }
    return 1;
}

int LcOaCoreShape::Terminate()
{
    if (s_component.Terminate()) {
        LcOaRunTransform::Terminate();
        LcOaFragment::Terminate();
    }
    return 1;
}

int LcOaCoreShape::IsInitialised() { return s_component.IsInitialised(); }
