// Run paths: the shape list of a geometry instance and its update.
#include "shape/LcOaRunPath.h"

#include <cmath>

#include "attribute/LcOaSemanticPriority.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaNode.h"
#include "shape/LcOaCoreShape.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"

namespace
{

// Scene change bits as the shapes carry them (modify flags shifted by 8).
constexpr unsigned kSceneBits = 0xFF00u;
constexpr unsigned kTransformBit = 0x100u;
constexpr unsigned kPriorityBit = 0x2000u;
constexpr unsigned kOverrideBit = 0x8000u;

// Only core shapes keep a back pointer to their path; the list may hold
// other shapes that a test or tool placed there.
LcOaCoreShape *AsCoreShape(LcOcShape *shape)
{
    return dynamic_cast<LcOaCoreShape *>(shape);
}

// The product of the loaded semantic priorities of the nodes from the
// partition down to link. Priorities that could not weight anything (zero,
// negative, not finite) count as 1.
double PathPriority(const LcOaPathLink *link)
{
    double product = 1.0;
    for (; link; link = link->GetParent()) {
        const LcOaNode *node = link->GetNode();
        if (!node)
            continue;
        for (int i = 0; i < node->GetNumAttributes(); ++i) {
            if (node->IsUnloadedAttributeInternal(i))
                continue;
            const LcOaSemanticPriority *attribute =
                dynamic_cast<const LcOaSemanticPriority *>(node->GetAttribute(i));
            if (!attribute)
                continue;
            const double value = attribute->Execute();
            if (std::isfinite(value) && value > 0.0)
                product *= value;
        }
    }
    return std::isfinite(product) && product > 0.0 ? product : 1.0;
}

} // namespace

LcOaRunPath::~LcOaRunPath()
{
    ClearShapes();
}

LcOaCoreShape *LcOaRunPath::GetShape(int index) const
{
    return AsCoreShape(GetFragment(index));
}

void LcOaRunPath::AddShape(LcOaCoreShape *shape, int sort)
{
    int at = GetNumFragments();
    if (sort && shape->GetGeomRef()) {
        const unsigned checksum = shape->GetGeomRef()->GetUserChecksum();
        while (at > 0) {
            LcOaCoreShape *before = GetShape(at - 1);
            if (!before || !before->GetGeomRef() || before->GetGeomRef()->GetUserChecksum() <= checksum)
                break;
            --at;
        }
    }
    InsertFragment(at, shape);
}

void LcOaRunPath::RemoveShape(LcOaCoreShape *shape)
{
    RemoveFragment(shape);
}

void LcOaRunPath::ClearShapes()
{
    for (LcOcShape *fragment : TakeFragments())
        if (LcOaCoreShape *shape = AsCoreShape(fragment))
            if (shape->GetRunPath() == this)
                shape->ForgetRunPathInternal();
}

void LcOaRunPath::DeleteShapes()
{
    for (LcOcShape *fragment : TakeFragments()) {
        LcOaCoreShape *shape = AsCoreShape(fragment);
        if (!shape)
            continue;
        shape->ForgetRunPathInternal();
        LcOcTraversable *parent = shape->GetSingleParent();
        if (!parent || !parent->IsLeaf())
            continue;
        LcOcStaticLeaf *leaf = static_cast<LcOcStaticLeaf *>(parent);
        for (int i = 0; i < leaf->GetNumChildren(); ++i)
            if (leaf->GetChild(i) == shape) {
                leaf->DeleteChild(i);
                break;
            }
    }
}

void LcOaRunPath::Update(unsigned bits)
{
    const unsigned scene = bits & kSceneBits;
    unsigned overrides = 0;
    if (scene & kOverrideBit)
        for (const LcOaPathLink *link = this; link; link = link->GetParent())
            if (const LcOaNode *node = link->GetNode())
                overrides |= node->GetOverrides();
    LcLTransform3f pathTransform;
    int pathReverses = 0;
    // A partition on the path whose transform is being changed gives the
    // change, which each shape takes on top of its present transform (an
    // explicitly set one included); the deepest such partition counts.
    const LcOaPartition *moved = nullptr;
    if (scene & kTransformBit) {
        for (const LcOaPathLink *link = this; link && !moved; link = link->GetParent()) {
            const LcOaNode *node = link->GetNode();
            if (node && node->IsPartition() && static_cast<const LcOaPartition *>(node)->GetOrigTransform())
                moved = static_cast<const LcOaPartition *>(node);
        }
        if (!moved)
            LocalToWorldMatrix(&pathTransform, &pathReverses);
    }
    // The semantic priorities of every node on the path multiply; a shape's
    // scale is its geometry's divided by the product, as the graph reader
    // weights it.
    double priority = 1.0;
    if (scene & kPriorityBit)
        priority = PathPriority(this);

    for (int i = 0; i < GetNumFragments(); ++i) {
        LcOaCoreShape *shape = GetShape(i);
        if (!shape)
            continue;
        const unsigned flags = shape->GetShapeFlags();
        if (scene & kOverrideBit) {
            if (!(flags & LcOaFragment::eOWN_HIDE) &&
                shape->IsHideRender() != (int)((overrides & LcOaNode::eOVERRIDE_HIDE) != 0))
                shape->SetHideRender((overrides & LcOaNode::eOVERRIDE_HIDE) != 0);
            if (!(flags & LcOaFragment::eOWN_FORCE) &&
                shape->IsForceRender() != (int)((overrides & LcOaNode::eOVERRIDE_SHOW) != 0))
                shape->SetForceRender((overrides & LcOaNode::eOVERRIDE_SHOW) != 0);
        }
        if (scene & kPriorityBit) {
            ZuglGeomRef *ref = shape->GetGeomRef();
            shape->SetScale((ref ? ref->GetUserScale() : 1.0) * (1.0 / priority));
        }
        if ((scene & kTransformBit) && moved) {
            LcLTransform3f transform;
            shape->GetLocalToWorldMatrix(&transform);
            transform.MultRight(*moved->GetOrigTransform());
            const int reverses = shape->IsTransformReverses() != (moved->GetOrigTransformReverses() != 0);
            shape->SetRunTransformFrom(transform);
            shape->SetTransformReverses(reverses);
            shape->Notify(LcOcBaseTraversable::eMOD_BOX);
        } else if (scene & kTransformBit) {
            LcLTransform3f transform;
            ZuglGeomRef *ref = shape->GetGeomRef();
            transform.MakeTranslation(ref ? ref->GetUserOffset() : LcLVec3f(0, 0, 0));
            transform.MultRight(pathTransform);
            shape->SetShapeFlags(shape->GetShapeFlags() & ~unsigned(LcOaFragment::eTRANSFORM_OVERRIDE));
            shape->SetRunTransformFrom(transform);
            shape->SetTransformReverses(pathReverses);
            shape->Notify(LcOcBaseTraversable::eMOD_BOX);
        }
        shape->SetModified(shape->GetModified() & ~(bits & 0xFFFFu));
    }
}
