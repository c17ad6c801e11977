/*
 * Runs what the picks have in common. StartTraversal clears the last hits, builds cull objects
 * when a render traversal is linked, and hands the root to StartPick; EndTraversal frees those
 * objects. In between, CanRenderCull rejects what the view does not show, while CanPickPoint
 * followed by SetPicked keeps the nearest hit.
 */
#include "pick/LcOcPickTraversal.h"

#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcRenderTravCullData.h"
#include "cull/LcOcTravFrustum.h"
#include "cull/LcOcTravTransform.h"
#include "error/LcUComponent.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "render/LcOcPrioritizedTraversal.h"

LcUComponent LcOcPickTraversal::m_component;

int LcOcPickTraversal::Initialise()
{
    if (!m_component.Initialise("LcOcPickTraversal", "zucore pick/LcOcPickTraversal.cpp"))
        return 0;
    LcOcTraversal::Initialise();
    return 1;
}

int LcOcPickTraversal::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOcTraversal::Terminate();
    return 1;
}

int LcOcPickTraversal::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOcPickTraversal::GetComponent()
{
    return &m_component;
}

LcOcPickTraversal::LcOcPickTraversal(LcOcContext *context)
    : LcOcTraversal(context), m_cull_bits(0), m_render_traversal(nullptr), m_pick_last_rendered(1),
      m_required_property_bits(ePROP_POINT), m_backface_cull(eBACKFACE_CULL), m_render_cull(nullptr),
      m_render_frustum(nullptr), m_render_transform(nullptr), m_distance(0.0), m_picked_shape(nullptr),
      m_picked_point(0.0, 0.0, 0.0), m_property_bits(0), m_pick_type(ePICK_SURFACE), m_normal(0.0, 0.0, 1.0),
      m_direction(0.0, 0.0, 1.0), m_color(0.0, 0.0, 0.0), m_tex_coord(0.0, 0.0)
{}

LcOcPickTraversal::~LcOcPickTraversal()
{
    ReleaseRenderView();
}

LcOcPickTraversal::LcOcPickTraversal(const LcOcPickTraversal &other)
    : LcOcTraversal(other), m_render_cull(nullptr), m_render_frustum(nullptr), m_render_transform(nullptr)
{
    CopyFields(other);
}

LcOcPickTraversal &LcOcPickTraversal::operator=(const LcOcPickTraversal &other)
{
    // Without this test a self-assignment would lose the collected shapes, since CopyFields clears
    // the target's list before it reads the source's.
    if (this != &other) {
        LcOcTraversal::operator=(other);
        CopyFields(other);
    }
    return *this;
}

// Every field but the render-view cull objects, which exist only while a
// traversal runs and belong to the traversal that made them.
void LcOcPickTraversal::CopyFields(const LcOcPickTraversal &o)
{
    m_cull_bits = o.m_cull_bits;
    m_render_traversal = o.m_render_traversal;
    m_pick_last_rendered = o.m_pick_last_rendered;
    m_required_property_bits = o.m_required_property_bits;
    m_backface_cull = o.m_backface_cull;
    m_distance = o.m_distance;
    m_picked_shape = o.m_picked_shape;
    m_all_picked_shapes.Clear();
    for (int i = 0; i < o.m_all_picked_shapes.Size(); ++i)
        m_all_picked_shapes.PushBack(o.m_all_picked_shapes[i]);
    m_picked_point = o.m_picked_point;
    m_property_bits = o.m_property_bits;
    m_pick_type = o.m_pick_type;
    m_normal = o.m_normal;
    m_direction = o.m_direction;
    m_color = o.m_color;
    m_tex_coord = o.m_tex_coord;
}

void LcOcPickTraversal::ReleaseRenderView()
{
    delete m_render_cull;
    delete m_render_frustum;
    delete m_render_transform;
    // Null pointers make a repeated release harmless: StartTraversal, EndTraversal and the
    // destructor may each call this in turn.
    m_render_cull = nullptr;
    m_render_frustum = nullptr;
    m_render_transform = nullptr;
}

int LcOcPickTraversal::CanPickPoint(const LcLPos3f &point, double distance) const
{
    // With a hit at distance 5, a point at 5 is refused and one at 4.9 goes on to the clip planes.
    // Without a picked shape the distance is left over and must not be compared.
    if (m_picked_shape && m_distance <= distance)
        return 0;
    // A linked render traversal's clip planes replace this traversal's own; the two sets are not
    // combined.
    const LcOcTraversal *planes_of = m_render_traversal
                                         ? static_cast<const LcOcTraversal *>(m_render_traversal)
                                         : static_cast<const LcOcTraversal *>(this);
    const int n = planes_of->GetNumClipPlanes();
    const LcLPlane3f *planes = planes_of->GetClipPlanes();
    for (int i = 0; i < n; ++i)
        if (planes[i].DistanceFromPlane(point) < 0.0)
            return 0;
    return 1;
}

void LcOcPickTraversal::SetPicked(LcOcShape *shape, const LcLPos3f &point, double distance, PickType type)
{
    m_picked_shape = shape;
    m_picked_point = point;
    m_distance = distance;
    m_pick_type = type;
    // The property bits belong to one hit, so a shape must call SetPicked before SetNormal and the
    // other property setters. The distance is not compared here; the caller asks CanPickPoint
    // first.
    m_property_bits = 0;
}

int LcOcPickTraversal::CanRenderCull(LcOcTraversable *node)
{
    if (node->IsHideRender())
        return 1;
    if (!m_render_traversal)
        return 0;
    // A node counts as shown only if its id equals the current frame id: at frame 42 a node last
    // reached in frame 41 is culled.
    if (m_pick_last_rendered || m_render_traversal->IsInteractive())
        return node->GetHysteresisId() != LcOcRenderTraversal::GetFrameId();
    // Both masks must share a bit: a node with bits 1 is culled for a traversal drawing bits 6, as
    // 1 & 6 is 0.
    if (!(node->GetPrimitives() & m_render_traversal->GetPrimitiveBits()))
        return 1;
    if (!m_render_cull)
        return 0;
    LcOcRenderTravCullData data;
    // CalcPriority yields 0 for a culled node, hence the negation. The bits start at 7 on every
    // call, because the pick's own cull bits refer to the pick volume and not to this view; the
    // data is discarded.
    return !m_render_cull->CalcPriority(m_render_traversal, 0, node, 7, &data);
}

int LcOcPickTraversal::CanRenderCull(LcOcShape *shape)
{
    if (shape->IsHideRender())
        return 1;
    if (!m_render_traversal)
        return 0;
    // A shape is judged by its kinds of primitive alone; the frame id and the view frustum are
    // tested for nodes.
    return (shape->GetPrimitives() & m_render_traversal->GetPrimitiveBits()) == 0;
}

void LcOcPickTraversal::StartTraversal(LcOcTraversable *root)
{
    // The distance is not reset: it counts only while a picked shape is set.
    m_picked_shape = nullptr;
    m_all_picked_shapes.Clear();
    // Frees the objects of a start that was not followed by EndTraversal, before the pointers are
    // overwritten.
    ReleaseRenderView();
    if (m_render_traversal) {
        // The render view as the render traversal's own frame sees it.
        LcLAffine3f identity;
        identity.MakeIdentity();
        m_render_frustum =
            new LcOcTravFrustum(m_render_traversal->GetViewFrustum(),
                                m_render_traversal->GetContextOrDefault(), m_render_traversal->GetStress());
        m_render_transform = new LcOcTravTransform(identity, m_render_traversal->GetClipPlanes(),
                                                   m_render_traversal->GetNumClipPlanes());
        m_render_cull = new LcOcRenderTravCull(m_render_frustum, m_render_transform);
    }
    if (root)
        StartPick(root);
}

void LcOcPickTraversal::EndTraversal()
{
    ReleaseRenderView();
}
