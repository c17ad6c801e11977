// Overrides, transforms and axes of a partition: hide and show overrides
// reaching the fragments, a model partition's new transform reaching every
// fragment below it, and the north vector kept square to the up vector.
#include <vector>

#include "attribute/LcOaExBaseTransform.h"
#include "attribute/LcOaTransform.h"
#include "fragment/LcOaFragment.h"
#include "node/LcOcTraversable.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "shape/LcOaCoreShape.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLVec.h"

namespace
{

// Override value that shows a node even when it is hidden.
constexpr unsigned kOverrideShow = LcOaNode::eOVERRIDE_SHOW;
// SyncOverrides argument that always updates instead.
constexpr int kSyncAlwaysUpdate = 11;

} // namespace

// A modified partition, or which equal to 11, takes the regular notify and update. Otherwise the
// flags are written straight into the existing fragments: bit 1 of which selects hiding, bit 2
// forced showing, so 3 does both.
void LcOaPartition::SyncOverrides(int which)
{
    if (GetModified() != 0 || which == kSyncAlwaysUpdate) {
        Notify(eMODIFY_VISIBILITY);
        Update(eUPDATE_IF_NEEDED);
        return;
    }
    if (!m_root_link)
        return;
    for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it) {
        unsigned overrides = 0;
        // Overrides are ORed from the path's last link up through its parents, so one set on any
        // ancestor node reaches the fragment.
        for (const LcOaPathLink *link = it.Current(); link; link = link->GetParent())
            if (const LcOaNode *node = link->GetNode())
                overrides |= node->GetOverrides();
        for (int i = 0; i < it->GetNumFragments(); ++i) {
            LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(it->GetFragment(i));
            if (!fragment)
                continue;
            // A fragment flagged as owning its hide state keeps it; the inherited override must
            // not overwrite it. The force state below follows the same rule.
            if ((which & 1) && !(fragment->GetShapeFlags() & LcOaFragment::eOWN_HIDE))
                fragment->SetHideRender((overrides & LcOaNode::eOVERRIDE_HIDE) != 0);
            if ((which & 2) && !(fragment->GetShapeFlags() & LcOaFragment::eOWN_FORCE))
                fragment->SetForceRender((overrides & kOverrideShow) != 0);
        }
    }
    if (m_trav_root)
        m_trav_root->Update();
}

void LcOaPartition::CalcPreciseFragmentTransformOverrideFlags()
{
    // The check over all fragments runs once, until the flag is cleared again.
    if (m_precise_override_flags)
        return;
    std::vector<LcOaFragment *> fragments;
    CollectFragments(&fragments);
    for (LcOaFragment *fragment : fragments)
        static_cast<LcOaCoreShape *>(fragment)->CheckTransformOverride();
    m_precise_override_flags = 1;
}

// The first loaded transform attribute decides the result. Without one, out stays identity and the
// answer is 0.
int LcOaPartition::GetTransform(LcLTransform3f *out) const
{
    out->MakeIdentity();
    for (int i = 0; i < GetNumAttributes(); ++i) {
        if (IsUnloadedAttributeInternal(i))
            continue;
        LcOaAttribute *attribute = GetAttribute(i);
        if (attribute && attribute->IsOfType(LcOaTransform::GetClassType()))
            return static_cast<LcOaTransform *>(attribute)->Execute(out) ? 1 : 0;
    }
    return 0;
}

void LcOaPartition::UpdateTransform(const LcLTransform3f &transform, int reverses, LcOaPartition *root)
{
    if (!root)
        root = this;
    const int full = root->GetModified() != 0 || root->m_trav_root || root->m_compact_frags.empty();
    LcLTransform3f present;
    const int presentReverses = GetTransform(&present);
    // The change is what takes the present transform to the new one: moving from x = 2 to x = 5
    // gives a translation of 3.
    LcLTransform3f change = present.Inverse();
    change.MultRight(transform);
    change.Evaluate(LcLVec::GetResabs());
    if (change.IsIdentity())
        return;
    delete m_orig_transform;
    m_orig_transform = new LcLTransform3f(change);
    // The change reverses only when exactly one of the old and new transforms does; two reversing
    // ones cancel out.
    m_orig_transform_reverses = (reverses != 0) != (presentReverses != 0);

    // The old attribute goes first, since GetTransform stops at the first it finds. An identity
    // transform is stored as no attribute at all.
    RemoveAttributeOfType(LcOaTransform::GetClassType());
    LcLTransform3f simplified = transform;
    simplified.Evaluate(LcLVec::GetResabs());
    if (!simplified.IsIdentity()) {
        if (LcOaExBaseTransform *attribute = LcOaExBaseTransform::Create(transform, reverses)) {
            attribute->SetDynamic(1);
            AddAttribute(attribute);
        }
    }
    // The fragments below take the change when they are next updated.
    Notify(eMODIFY_TRANSFORM);
    if (full) {
        root->Update(eUPDATE_IF_NEEDED);
    } else {
        // A compacted root: its fragments are corrected where they are,
        // through their run paths, which read the change from here.
        const unsigned bits = LcOcBaseTraversable::eMOD_BOX | (unsigned(eMODIFY_TRANSFORM) << 8);
        // Every fragment is notified before the first one is updated. Empty slots are skipped.
        for (LcOaFragment *fragment : root->m_compact_frags)
            if (fragment)
                fragment->Notify(bits);
        for (LcOaFragment *fragment : root->m_compact_frags)
            if (fragment)
                fragment->Update();
        ProcessUpdate(nullptr);
        root->ProcessUpdate(nullptr);
    }
    // The change is held only for this update, so it must outlive both branches above.
    delete m_orig_transform;
    m_orig_transform = nullptr;
    m_orig_transform_reverses = 0;
}

void LcOaPartition::MakeNorthVectorOrthogonalToUp()
{
    const double r = 1e-6;
    LcLVec3f c = m_north.Cross(m_up);
    LcLVec3f north;
    // North is parallel to up, or one of them is near zero, so the cross product gives no
    // direction. The X axis is tried, then Y if up lies along X.
    if (c.Dot(c) <= r * r) {
        north = m_up.Cross(LcLVec3f(1, 0, 0));
        if (north.Dot(north) < r * r)
            north = m_up.Cross(LcLVec3f(0, 1, 0));
    } else {
        // This removes north's part along up: up (0,0,1) and north (0,1,1) give c (1,0,0) and
        // north (0,1,0).
        north = m_up.Cross(c);
    }
    const double length = north.Length();
    // A zero up vector leaves north zero instead of dividing by zero.
    if (length > 0.0)
        north = north * (1.0 / length);
    m_north = north;
}
