// Fragments: flags, hide state and the operations common to every fragment.
#include "fragment/LcOaFragment.h"

#include "compress/ZuglCompress.h"
#include "error/LcUComponent.h"
#include "node/ZuglDB.h"
#include "compress/ZuglStreamContext.h"
#include "partition/LcOaPartition.h"
#include "unit/LcOaUnit.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"
#include "state/ZuglContext.h"
#include "transform/LcLTransform3f.h"

namespace
{

LcLBox3f EmptyBox()
{
    LcLBox3f box;
    box.MakeEmpty();
    return box;
}
LcUComponent s_component;
// Page action that reads paged-out geometry back in.
constexpr int kPageIn = 2;
} // namespace

LcOaFragment::LcOaFragment() = default;

LcOaFragment::LcOaFragment(double scale, unsigned tris, unsigned primitives)
    : LcOcShape(scale, tris, primitives)
{}

// The base is default-constructed and the members take their in-class initialisers, so two
// fragments never hold the same custom render data and the destructor cannot release it twice
// through a copy.
LcOaFragment::LcOaFragment(const LcOaFragment &) : LcOcShape() {}

namespace
{
// One function shared by all fragments; while it is null, destructors leave custom render data
// alone.
LcOaFragment::CustomRenderDataRelease s_release_custom_render_data = nullptr;
} // namespace

LcOaFragment::~LcOaFragment()
{
    if (m_custom_render_data && s_release_custom_render_data)
        s_release_custom_render_data(m_custom_render_data);
}

void LcOaFragment::SetCustomRenderDataRelease(CustomRenderDataRelease release)
{
    s_release_custom_render_data = release;
}

void LcOaFragment::SendShapeFlags(ZuglContext *context) const
{
    context->SendBackfaceCull(IsSolid());
}

void LcOaFragment::ResetHideState()
{
    unsigned hide = 0;
    // The walk starts at the fragment's own instance and ORs the hide overrides together, so one
    // hidden ancestor is enough to hide the fragment. With no path the mask stays 0.
    for (const LcOaPathLink *link = m_frag_path; link; link = link->GetParent()) {
        const LcOaNode *node = link->GetNode();
        if (node)
            hide |= node->GetOverrides() & LcOaNode::eOVERRIDE_HIDE;
    }
    UpdateHideRender((int)(hide & 1));
    // Sent after the bit is updated, so whoever reacts to the notification finds the new hide
    // state.
    Notify(eMOD_HIDE);
}

const ZuglGeometry *LcOaFragment::Geometry() const
{
    ZuglGeomRef *ref = GetGeomRef();
    return ref ? ref->GetGeometry(kPageIn) : nullptr;
}

LcLBox3f LcOaFragment::GetLocalBox() const
{
    ZuglGeomRef *ref = GetGeomRef();
    // Without a geometry reference the box is empty rather than a point at the origin.
    if (!ref)
        return EmptyBox();
    const ZuglBox3f &box = ref->GetUserBox();
    return LcLBox3f(LcLPos3f(box.GetMin()[0], box.GetMin()[1], box.GetMin()[2]),
                    LcLPos3f(box.GetMax()[0], box.GetMax()[1], box.GetMax()[2]));
}

double LcOaFragment::GetLocalScale() const
{
    ZuglGeomRef *ref = GetGeomRef();
    return ref ? ref->GetUserScale() : 1.0;
}

void LcOaFragment::GetOverrideTransform(LcLTransform3f *out) const
{
    LcLTransform3f original;
    int reverses = 0;
    CalcOriginalLocalToWorldMatrix(&original, &reverses);
    GetLocalToWorldMatrix(out);
    // Multiplying by the inverse of the original cancels it out of the current matrix; a fragment
    // still at its original transform gives the identity.
    out->MultLeft(original.Inverse());
}

void LcOaFragment::SetupGeomPrecisionForWrite(LcUStream *stream) const
{
    ZuglStreamContext *context = stream ? ZuglDB::GetStreamContext(stream) : nullptr;
    if (!context)
        return;
    const float precision = context->GetCompress().GetCoordinatePrecision();
    // Zero leaves the context's local precision as it was.
    if (precision == 0.0f)
        return;
    for (const LcOaPathLink *link = m_frag_path; link; link = link->GetParent()) {
        const LcOaNode *node = link->GetNode();
        // This test also guards the downcast below.
        if (!node || !node->IsPartition())
            continue;
        const LcOaPartition *partition = static_cast<const LcOaPartition *>(node);
        // For example, a precision of 0.001 metres under a partition in millimetres becomes 0.001
        // * 1000 = 1.
        const double factor =
            LcOaUnit::ScaleFactor(LcOaUnit::eMETRES, LcOaUnit::Linear(partition->GetLinearUnits()));
        context->EditCompress().SetCoordinateLocalPrecision((float)(precision * factor));
        // Stops at the nearest partition, so one higher up cannot overwrite the value.
        return;
    }
}

int LcOaFragment::Initialise()
{
    // The base class starts only when the component call returns non-zero; Terminate mirrors this.
    if (s_component.Initialise("LcOaFragment", "LcOaFragment.cpp"))
        LcOcShape::Initialise();
    return 1;
}

int LcOaFragment::Terminate()
{
    if (s_component.Terminate())
        LcOcShape::Terminate();
    return 1;
}

int LcOaFragment::IsInitialised()
{
    return s_component.IsInitialised();
}
