// Path links: questions about one instance and the walks over link trees.
#include "path/LcOaPathLink.h"

#include <utility>

#include "attribute/LcOaTransform.h"
#include "node/LcOcShape.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"
#include "transform/LcLTransform3f.h"

LcOaPathLink::~LcOaPathLink() = default;

int LcOaPathLink::IsFragPath() const
{
    // A link without a node answers 0, so callers need not test the node first.
    return m_node && m_node->IsGeometry();
}

int LcOaPathLink::GetLength() const
{
    int length = 1;
    for (const LcOaPathLink *link = m_parent; link; link = link->m_parent)
        ++length;
    return length;
}

const LcOaPathLink *LcOaPathLink::GetHeadLink() const
{
    const LcOaPathLink *link = this;
    while (link->m_parent)
        link = link->m_parent;
    return link;
}

LcOaPathLink *LcOaPathLink::GetHeadLink()
{
    LcOaPathLink *link = this;
    while (link->m_parent)
        link = link->m_parent;
    return link;
}

LcOaPathLink *LcOaPathLink::GetLinkFromTail(int n) const
{
    const LcOaPathLink *link = this;
    // The walk stops at null once it passes the head: with a length of 3, n = 2 gives the head and
    // n = 3 gives null.
    for (int i = 0; i < n && link; ++i)
        link = link->m_parent;
    return const_cast<LcOaPathLink *>(link);
}

LcOaPathLink *LcOaPathLink::FindParent(const LcOaNode *node) const
{
    for (const LcOaPathLink *link = this; link; link = link->m_parent)
        if (link->m_node == node)
            return const_cast<LcOaPathLink *>(link);
    return nullptr;
}

LcOaPathLink *LcOaPathLink::FindChild(const LcOaNode *node) const
{
    for (LcOaPathLink *child = m_first_child; child; child = child->m_next_sibling)
        if (child->m_node == node)
            return child;
    return nullptr;
}

LcOaPathLink *LcOaPathLink::RemoveChild(const LcOaNode *node)
{
    // slot is the address of the pointer that leads to the child, so the first child and a later
    // sibling are unlinked by the same assignment.
    for (LcOaPathLink **slot = &m_first_child; *slot; slot = &(*slot)->m_next_sibling) {
        LcOaPathLink *child = *slot;
        if (child->m_node == node) {
            *slot = child->m_next_sibling;
            // Cleared so that the returned link no longer leads into the list it left; its parent
            // field and its own children stay as they were.
            child->m_next_sibling = nullptr;
            return child;
        }
    }
    return nullptr;
}

int LcOaPathLink::Contains(const LcOaPathLink *link) const
{
    // Climbs from the argument instead of searching below this link, so the cost is the depth of
    // link, not the size of the subtree. A null link gives 0.
    for (; link; link = link->m_parent)
        if (link == this)
            return 1;
    return 0;
}

void LcOaPathLink::MakePath(LcUConstPtrVector<LcOaPathLink> *links) const
{
    links->Clear();
    int length = GetLength();
    // Each step climbs again from this link, so the cost grows with the square of the length. For
    // a length of 3, i runs 2, 1, 0: head, middle, this link.
    for (int i = length - 1; i >= 0; --i)
        links->PushBack(GetLinkFromTail(i));
}

LcOaFragPath *LcOaPathLink::FindFirstFragPath() const
{
    // Pre-order over the subtree through the parent and sibling fields: the
    // first childless link of a geometry node is the answer.
    const LcOaPathLink *link = this;
    for (;;) {
        if (link->m_first_child) {
            link = link->m_first_child;
            continue;
        }
        if (link->IsFragPath())
            return static_cast<LcOaFragPath *>(const_cast<LcOaPathLink *>(link));
        // Climbs to the nearest link with a sibling left to try, but never past the start link,
        // whose own siblings lie outside the subtree.
        while (link != this && !link->m_next_sibling)
            link = link->m_parent;
        if (link == this)
            return nullptr;
        link = link->m_next_sibling;
    }
}

LcLBox3f LcOaPathLink::BoundingBox(int skipHidden) const
{
    LcLBox3f box;
    box.MakeEmpty();
    if (skipHidden) {
        // Only this link and its ancestors are tested here; below it, the fragments' own flags
        // decide.
        for (const LcOaPathLink *link = this; link; link = link->m_parent)
            if (link->m_node && link->m_node->IsOverrideHide())
                return box;
    }
    for (ImplicitFragPathIt it = GetImplicitFragPathBegin(); it.IsValid(); ++it) {
        for (int i = 0; i < it->GetNumFragments(); ++i) {
            const LcOcShape *fragment = it->GetFragment(i);
            if (skipHidden && fragment->IsHideRender())
                continue;
            box.ExtendBy(fragment->CalcShapeBox());
        }
    }
    return box;
}

void LcOaPathLink::LocalToWorldMatrix(LcLTransform3f *out, int *reverses) const
{
    out->MakeIdentity();
    int flipped = 0;
    int first = 1;
    for (const LcOaPathLink *link = this; link; link = link->m_parent) {
        if (!link->m_node)
            continue;
        LcOaAttribute *attribute = link->m_node->FindAttribute(LcOaTransform::GetClassType());
        if (!attribute)
            continue;
        // The nearest transform is written straight into out. With transforms A on this node, B on
        // its parent and C above that, out becomes A, then A*B, then A*B*C; with none it stays the
        // identity.
        const LcOaTransform *transform = static_cast<const LcOaTransform *>(attribute);
        if (first) {
            flipped = transform->Execute(out) ? 1 : 0;
            first = 0;
            continue;
        }
        // Points are row vectors: the parent's transform applies after the
        // child's, on the right.
        LcLTransform3f step;
        // Each reversal toggles the flag, so two mirrors on the way cancel out.
        if (transform->Execute(&step))
            flipped ^= 1;
        out->MultRight(step);
    }
    if (reverses)
        *reverses = flipped;
}

// ---------------------------------------------------------------------------

void LcOaPathLink::ImplicitFragPathIt::Next()
{
    const LcOaPathLink *link = m_current;
    // Reaching the start link means its subtree is used up. A start link that is itself the
    // fragment path therefore ends the iteration after one step.
    while (link && link != m_start) {
        if (const LcOaPathLink *sibling = link->m_next_sibling) {
            if (LcOaFragPath *found = sibling->FindFirstFragPath()) {
                m_current = found;
                return;
            }
            // This sibling's subtree held no fragment path, so the search goes on from its next
            // sibling without entering it again.
            link = sibling;
            continue;
        }
        link = link->m_parent;
    }
    m_current = nullptr;
}

void LcOaPathLink::PathLinkIt::Next()
{
    if (!m_current)
        return;
    // The parent is pushed before the descent, which keeps the stack size equal to the depth below
    // the start link.
    if (m_current->m_first_child) {
        m_stack.push_back(m_current);
        m_current = m_current->m_first_child;
        return;
    }
    NextSibling();
}

void LcOaPathLink::PathLinkIt::NextSibling()
{
    // An empty stack means the current link is the start link, so the iteration ends without
    // looking at its siblings. Called directly, this skips everything below the current link.
    while (!m_stack.empty()) {
        if (m_current->m_next_sibling) {
            m_current = m_current->m_next_sibling;
            return;
        }
        m_current = m_stack.back();
        m_stack.pop_back();
    }
    m_current = nullptr;
}

int LcOaPathLink::PathLinkIt::SetCurrent(LcOaPathLink *link)
{
    // Back to the start link first.
    while (!m_stack.empty()) {
        // The stack holds one entry for each level below the start link, so one climb per entry
        // arrives there.
        m_stack.pop_back();
        if (!m_current || !m_current->m_parent) {
            m_current = nullptr;
            m_stack.clear();
            return 0;
        }
        m_current = m_current->m_parent;
    }
    LcOaPathLink *start = m_current;
    // An iterator already at its end value has no start link left, so it gives 0 whatever link is
    // asked for.
    if (!start || !link || !start->Contains(link)) {
        m_current = nullptr;
        return 0;
    }
    // For a start link A with B below it and link C below B, this pushes B, then A, and the swaps
    // below make it A, B. When link is the start link, nothing is pushed.
    for (LcOaPathLink *above = link; above != start; above = above->m_parent)
        m_stack.push_back(above->m_parent);
    // Collected from the parent upwards; the stack runs from the start down.
    for (size_t i = 0, j = m_stack.size(); i + 1 < j; ++i, --j)
        std::swap(m_stack[i], m_stack[j - 1]);
    m_current = link;
    return 1;
}
