// The graph writer: new shapes into a builder or an existing static
// hierarchy, state changes onto existing shapes, and replaced geometry
// matched to existing shapes by nearest box.
#include "graph/LcOaGraphWriter.h"

#include <limits>

#include "appearance/ZuglAppearance.h"
#include "box/LcLBox3f.h"
#include "graph/LcOaGraphFragData.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "hierarchy/LcOgStaticHierarchyBuilder.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageExhausted.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"

namespace
{

constexpr int kChangeTransform = 0x01;
constexpr int kChangeAppearance = 0x02;
constexpr int kChangeWeight = 0x20;
constexpr int kChangeVisibility = 0x80;
constexpr int kOverrideHide = 1;
constexpr int kOverrideForce = 2;
// A shape's modified bits that ask its run path to place it again.
constexpr unsigned kPathChangeBits = 0xFF00u;

int HasUserOffset(const ZuglGeomRef *ref)
{
    if (!ref)
        return 0;
    const LcLVec3f &offset = ref->GetUserOffset();
    return offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0;
}

double UserScale(const ZuglGeomRef *ref)
{
    return ref ? (double)ref->GetUserScale() : 1.0;
}

// The shape's run transform: the record's, after the translation by the
// geometry's user offset when withOffset is set and there is one. A
// transform that is only that offset makes no object (the shape marks it).
void SetShapeTransform(LcOaCoreShape *shape, const LcOaGraphFragData &record, int withOffset)
{
    ZuglGeomRef *ref = shape->GetGeomRef();
    if (!withOffset || !HasUserOffset(ref)) {
        if (record.m_run_transform) {
            shape->SetRunTransform(record.m_run_transform);
        } else {
            LcLTransform3f identity;
            shape->SetRunTransformFrom(identity);
        }
        return;
    }
    LcLTransform3f transform;
    transform.MakeTranslation(ref->GetUserOffset());
    if (record.m_run_transform) {
        LcLTransform3f outer;
        record.m_run_transform->GetTransform(&outer);
        transform.MultRight(outer);
    }
    shape->SetRunTransformFrom(transform);
}

// The record's node bits and extra bits as shape flag bits 8-13, 16 and 17.
unsigned NodeAndExtraBits(const LcOaGraphFragData &record)
{
    return ((unsigned(record.m_node_bits) << LcOaGraphFragData::kNodeBitsShift) &
            LcOaGraphFragData::kShapeNodeBits) |
           ((unsigned(record.m_extra_bits) << LcOaGraphFragData::kExtraBitsShift) &
            LcOaGraphFragData::kShapeExtraBits);
}

void SetTransparentFlag(LcOaCoreShape *shape, const ZuglAppearance *appearance)
{
    unsigned flags = shape->GetShapeFlags() & ~unsigned(LcOaFragment::eTRANSPARENT);
    if (appearance && appearance->IsTransparent())
        flags |= LcOaFragment::eTRANSPARENT;
    shape->SetShapeFlags(flags);
}

// The appearance step of UpdateShapes; keepOwn honours a shape's own
// appearance (flag bit 9).
void UpdateAppearanceOf(LcOaCoreShape *shape, const LcOaGraphFragData &record, int keepOwn)
{
    const int own = keepOwn && (shape->GetShapeFlags() & LcOaGraphFragData::kShapeOwnAppearance);
    if (!record.m_appearance && !own) {
        shape->SetAppearance(nullptr);
        SetTransparentFlag(shape, nullptr);
        return;
    }
    if (shape->GetShapeFlags() & LcOaGraphFragData::kShapeNoAppearance) {
        shape->SetAppearance(nullptr);
        SetTransparentFlag(shape, nullptr);
        return;
    }
    // The record's appearance replaces the present one, which is never
    // written into: other shapes may share it (every shape of a material
    // gets the same one), and their materials did not change.
    ZuglAppearance *present = shape->Appearance();
    if (present && (own || present == record.m_appearance || !record.m_appearance))
        return;
    shape->SetAppearance(record.m_appearance);
    SetTransparentFlag(shape, record.m_appearance);
}

void SetVisibility(LcOaCoreShape *shape, const LcOaGraphFragData &record, int honourLocal)
{
    const unsigned flags = shape->GetShapeFlags();
    if (!honourLocal || !(flags & LcOaFragment::eOWN_HIDE))
        shape->SetHideRender((record.m_overrides & kOverrideHide) != 0);
    if (!honourLocal || !(flags & LcOaFragment::eOWN_FORCE))
        shape->SetForceRender((record.m_overrides & kOverrideForce) != 0);
}

double Distance(const LcLBox3f &a, const LcLBox3f &b)
{
    return (a.GetMin() - b.GetMin()).Length() + (a.GetMax() - b.GetMax()).Length();
}

} // namespace

void LcOaGraphWriter::ApplyToNewShape(LcOaCoreShape *shape, const LcOaGraphFragData &record)
{
    SetShapeTransform(shape, record, 1);
    shape->Notify(LcOcBaseTraversable::eMOD_BOX);
    shape->SetScale(UserScale(shape->GetGeomRef()) * record.m_weight);
    ZuglAppearance *appearance = nullptr;
    if (!(shape->GetShapeFlags() & LcOaGraphFragData::kShapeNoAppearance))
        appearance = record.m_appearance;
    shape->SetAppearance(appearance);
    if (appearance && appearance->IsTransparent())
        shape->SetShapeFlags(shape->GetShapeFlags() | LcOaFragment::eTRANSPARENT);
    // The record's node bits (how the shape is placed and weighted) go into
    // bits 8-13 of the shape's flags, where they are stored and where a
    // later update looks for the geometry's own offset.
    unsigned flags = shape->GetShapeFlags();
    flags |= NodeAndExtraBits(record);
    if (record.m_mark)
        flags |= LcOaGraphFragData::kShapeMark;
    if (record.m_reverses)
        flags |= LcOaGraphFragData::kShapeReverses;
    shape->SetShapeFlags(flags);
    shape->SetHideRender((record.m_overrides & kOverrideHide) != 0);
    shape->SetForceRender((record.m_overrides & kOverrideForce) != 0);
}

int LcOaGraphWriter::InsertShape(LcOaCoreShape *shape, const LcLBox3f &box, LcOcStaticBase *node)
{
    while (!node->IsLeaf()) {
        LcOcStaticBase *inside = nullptr;
        for (int i = 0; i < node->GetNumChildren() && !inside; ++i) {
            LcOcBaseTraversable *child = node->GetChild(i);
            if (!child || child->IsShape())
                continue;
            LcOcStaticBase *group = static_cast<LcOcStaticBase *>(child);
            if (group->GetBoundingBox().Contains(box))
                inside = group;
        }
        if (!inside) {
            LcOcStaticLeaf *leaf = new LcOcStaticLeaf;
            if (!leaf)
                return 0;
            if (!leaf->AddChild(shape)) {
                delete leaf;
                return 0;
            }
            if (!node->AddChild(leaf)) {
                // The shape leaves the leaf again, unharmed, for the caller.
                leaf->RemoveChild(0);
                delete leaf;
                return 0;
            }
            return 1;
        }
        node = inside;
    }
    return node->AddChild(shape);
}

void LcOaGraphWriter::PlaceOrDrop(LcOaCoreShape *shape, LcOcStaticBase *root)
{
    if (!InsertShape(shape, shape->CalcShapeBox(), root)) {
        // Out of node memory: the shape goes, and the pager reports the
        // failure so that the load or update says why.
        LcUPageExhausted::Report();
        delete shape;
    }
}

void LcOaGraphWriter::AddShapes(LcOaGraphFragData *record, int)
{
    // The shapes leave the record below; its list keeps its room for the
    // next record the reader fills in it.
    std::vector<LcOaCoreShape *> &shapes = record->m_shapes;
    for (LcOaCoreShape *shape : shapes)
        ApplyToNewShape(shape, *record);
    for (LcOaCoreShape *shape : shapes) {
        if (m_builder) {
            // A new shape is placed whole: with no change of its path
            // pending, the hierarchy's first update would only clear its
            // bits, so they are cleared here and it skips the shape.
            if (!(shape->GetModified() & kPathChangeBits))
                shape->SetModified(0);
            m_builder->Append(shape->CalcShapeBox(), shape->GetTris(), shape);
        } else if (m_root)
            PlaceOrDrop(shape, m_root);
        else
            delete shape;
    }
    shapes.clear();
}

void LcOaGraphWriter::UpdateShapes(const std::vector<LcOaCoreShape *> &shapes, LcOaGraphFragData *record)
{
    for (LcOaCoreShape *shape : shapes) {
        if (record->m_changed_mask & kChangeTransform) {
            shape->SetShapeFlags(shape->GetShapeFlags() & ~LcOaGraphFragData::kShapeReverses);
            // The geometry's own offset goes first for shapes whose flags
            // say they carry one (bit 8, set when the shape was made).
            SetShapeTransform(shape, *record,
                              (shape->GetShapeFlags() & LcOaGraphFragData::kShapeUserOffset) != 0);
            shape->Notify(LcOcBaseTraversable::eMOD_BOX);
            if (record->m_reverses)
                shape->SetShapeFlags(shape->GetShapeFlags() ^ LcOaGraphFragData::kShapeReverses);
        }
        if (record->m_changed_mask & kChangeWeight)
            shape->SetScale(UserScale(shape->GetGeomRef()) * record->m_weight);
        if (record->m_changed_mask & kChangeAppearance)
            UpdateAppearanceOf(shape, *record, 1);
        if (record->m_changed_mask & kChangeVisibility)
            SetVisibility(shape, *record, 1);
    }
}

void LcOaGraphWriter::ReplaceShapes(LcOaRunPath *path, LcOaGraphFragData *record)
{
    std::vector<LcOaCoreShape *> candidates;
    for (int i = 0; i < path->GetNumShapes(); ++i)
        if (LcOaCoreShape *shape = path->GetShape(i))
            candidates.push_back(shape);
    std::vector<LcOaCoreShape *> fresh = record->TakeShapes();
    for (LcOaCoreShape *shape : fresh) {
        if (candidates.empty()) {
            shape->SetRunPath(path);
            ApplyToNewShape(shape, *record);
            if (m_root)
                PlaceOrDrop(shape, m_root);
            else if (m_builder)
                m_builder->Append(shape->CalcShapeBox(), shape->GetTris(), shape);
            else
                delete shape;
            continue;
        }
        SetShapeTransform(shape, *record, 1);
        const LcLBox3f box = shape->CalcShapeBox();
        size_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < candidates.size(); ++i) {
            const double d = Distance(box, candidates[i]->CalcShapeBox());
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        LcOaCoreShape *kept = candidates[best];
        candidates.erase(candidates.begin() + (std::ptrdiff_t)best);

        const unsigned newFlags = shape->GetShapeFlags();
        kept->SetGeometryRef(shape->GetGeomRef());
        kept->SetTris(shape->GetTris());
        kept->SetPrimitives(shape->GetPrimitives());
        unsigned flags = kept->GetShapeFlags() & ~0x1Eu;
        if (newFlags & LcOaGraphFragData::kShapeNoAppearance)
            flags &= ~unsigned(LcOaFragment::eTRANSPARENT);
        flags |= newFlags;
        // The node and extra bits are the record's, as a new shape gets them.
        flags &= ~(LcOaGraphFragData::kShapeNodeBits | LcOaGraphFragData::kShapeExtraBits);
        flags |= NodeAndExtraBits(*record);
        kept->SetShapeFlags(flags);
        if (record->m_changed_mask & kChangeTransform) {
            SetShapeTransform(kept, *record, 1);
            kept->SetTransformReverses(record->m_reverses);
        }
        kept->Notify(LcOcBaseTraversable::eMOD_BOX | LcOcBaseTraversable::eMOD_TRIS |
                     LcOcBaseTraversable::eMOD_PRIMITIVES);
        double scale = UserScale(kept->GetGeomRef());
        if (record->m_changed & kChangeWeight)
            scale *= record->m_weight;
        kept->SetScale(scale);
        if (record->m_changed_mask & kChangeAppearance)
            UpdateAppearanceOf(kept, *record, 0);
        if (record->m_changed_mask & kChangeVisibility)
            SetVisibility(kept, *record, 0);
        delete shape;
    }
    // Old shapes no new one took are deleted, last first.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        LcOaCoreShape *shape = *it;
        shape->SetRunPath(nullptr);
        LcOcTraversable *parent = shape->GetSingleParent();
        if (parent && parent->IsLeaf()) {
            LcOcStaticBase *leaf = static_cast<LcOcStaticBase *>(parent);
            for (int i = 0; i < leaf->GetNumChildren(); ++i)
                if (leaf->GetChild(i) == shape) {
                    leaf->DeleteChild(i);
                    break;
                }
        } else if (!parent) {
            delete shape;
        }
    }
}
