#pragma once
// LcOcPickTraversal: the common base of the frustum and sweep picks.
//
// It holds the results (the nearest picked shape, its point and distance,
// the kind of primitive hit and optional properties such as the normal), the
// request (which properties are wanted, whether every hit shape is to be
// collected) and an optional link to a render traversal, so that only what
// that view shows, or showed in its last frame, can be picked. The shapes
// test their own primitives and report through CanPickPoint, SetPicked, the
// property setters and PickShape.
#include "container/LcUPtrVector.h"
#include "traversal/LcOcTraversal.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

class LcOcPrioritizedTraversal;
class LcOcShape;
class LcOcTraversable;
class LcOcRenderTravCull;
class LcOcTravFrustum;
class LcOcTravTransform;
class LcUComponent;

class LcOcPickTraversal : public LcOcTraversal
{
public:
    enum PickType
    {
        ePICK_SURFACE = 0,
        ePICK_LINE = 1,
        ePICK_POINT = 2
    };
    enum BackfaceCull
    {
        eBACKFACE_NONE = 0,
        eBACKFACE_CULL = 1
    };
    // Property bits, required and returned; 0x10 and 0x20 are request only.
    enum
    {
        ePROP_NORMAL = 1,
        ePROP_DIRECTION = 2,
        ePROP_COLOR = 4,
        ePROP_TEXCOORD = 8,
        ePROP_POINT = 0x10,
        ePROP_ALL_SHAPES = 0x20
    };

    explicit LcOcPickTraversal(LcOcContext *context);
    ~LcOcPickTraversal() override;
    LcOcPickTraversal(const LcOcPickTraversal &other);
    LcOcPickTraversal &operator=(const LcOcPickTraversal &other);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    void SetRenderTraversal(LcOcPrioritizedTraversal *t) { m_render_traversal = t; }
    LcOcPrioritizedTraversal *GetRenderTraversal() const { return m_render_traversal; }
    void SetPickLastRendered(int v) { m_pick_last_rendered = v; }
    int IsPickLastRendered() const { return m_pick_last_rendered; }
    void SetRequiredPropertyBits(unsigned v) { m_required_property_bits = v; }
    unsigned GetRequiredPropertyBits() const { return m_required_property_bits; }
    int IsPickPointRequired() const { return (m_required_property_bits & ePROP_POINT) != 0; }
    void SetBackfaceCull(BackfaceCull v) { m_backface_cull = v; }
    BackfaceCull GetBackfaceCull() const { return m_backface_cull; }
    void SetCullBits(int v) { m_cull_bits = v; }
    int GetCullBits() const { return m_cull_bits; }

    // Results.
    LcOcShape *GetPickedShape() const { return m_picked_shape; }
    const LcUPtrVector<LcOcShape> &GetAllPickedShapes() const { return m_all_picked_shapes; }
    const LcLPos3f &GetPickedPoint() const { return m_picked_point; }
    double GetDistance() const { return m_distance; }
    PickType GetPickType() const { return m_pick_type; }
    unsigned GetPropertyBits() const { return m_property_bits; }
    const LcLUnitVec3f &GetNormal() const { return m_normal; }
    const LcLUnitVec3f &GetDirection() const { return m_direction; }
    const LcLVec3f &GetColor() const { return m_color; }
    const LcLPos2f &GetTexCoord() const { return m_tex_coord; }

    // Reporting, for the shapes' pick tests. CanPickPoint is 0 when a picked
    // shape is at least as near (the first of equal hits stays) or when the
    // point lies on the invisible side of a clip plane.
    int CanPickPoint(const LcLPos3f &point, double distance) const;
    void SetPicked(LcOcShape *shape, const LcLPos3f &point, double distance, PickType type);
    void SetNormal(const LcLUnitVec3f &v)
    {
        m_normal = v;
        m_property_bits |= ePROP_NORMAL;
    }
    void SetDirection(const LcLUnitVec3f &v)
    {
        m_direction = v;
        m_property_bits |= ePROP_DIRECTION;
    }
    void SetColor(const LcLVec3f &v)
    {
        m_color = v;
        m_property_bits |= ePROP_COLOR;
    }
    void SetTexCoord(const LcLPos2f &v)
    {
        m_tex_coord = v;
        m_property_bits |= ePROP_TEXCOORD;
    }
    void PickShape(LcOcShape *shape) { m_all_picked_shapes.PushBack(shape); }

    // 1 when the node or shape cannot be picked because the render view
    // does not show it (or did not reach it in its last frame).
    int CanRenderCull(LcOcTraversable *node);
    int CanRenderCull(LcOcShape *shape);

protected:
    void StartTraversal(LcOcTraversable *root) override;
    void EndTraversal() override;
    virtual void StartPick(LcOcTraversable *root) = 0;

private:
    void CopyFields(const LcOcPickTraversal &other);
    void ReleaseRenderView();

    static LcUComponent m_component;

    int m_cull_bits;
    LcOcPrioritizedTraversal *m_render_traversal;
    int m_pick_last_rendered;
    unsigned m_required_property_bits;
    BackfaceCull m_backface_cull;
    LcOcRenderTravCull *m_render_cull;
    LcOcTravFrustum *m_render_frustum;
    LcOcTravTransform *m_render_transform;
    double m_distance;
    LcOcShape *m_picked_shape;
    LcUPtrVector<LcOcShape> m_all_picked_shapes;
    LcLPos3f m_picked_point;
    unsigned m_property_bits;
    PickType m_pick_type;
    LcLUnitVec3f m_normal;
    LcLUnitVec3f m_direction;
    LcLVec3f m_color;
    LcLPos2f m_tex_coord;
};
