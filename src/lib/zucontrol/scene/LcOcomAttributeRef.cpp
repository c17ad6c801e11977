/*
 * Keeps attribute references valid while the attributes of a node are removed or taken over. A
 * process-wide registry, guarded by one mutex, maps each node to the references bound to it;
 * constructors, BindToNode and the destructor keep it current. The static removal functions walk a
 * node's entry to shift indexes or mark references gone, and Resolve later turns that state into
 * an attribute, null or an exception.
 */
#include "scene/LcOcomAttributeRef.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "attribute/LcOaAttribute.h"
#include "error/LcOcomErr.h"
#include "scene/LcOaNode.h"

namespace
{
// The node-bound references of each node.
struct RefRegistry
{
    std::mutex lock;
    // The pointers are not owned; each reference takes itself out in its destructor, so the lists
    // never keep a destroyed one.
    std::unordered_map<const LcOaNode *, std::vector<LcOcomAttributeRef *>> byNode;

    static RefRegistry &Get()
    {
        // Never destroyed: references may go during static destruction.
        static RefRegistry *r = new RefRegistry;
        return *r;
    }
};
} // namespace

LcOcomAttributeRef::LcOcomAttributeRef(LcOaNode *node, int index, int classType, bool adoptable)
    : m_node(node), m_index(index), m_class_type(classType), m_adoptable(adoptable)
{
    Register();
}

LcOcomAttributeRef::LcOcomAttributeRef(LcOaAttribute *held, int classType, bool adoptable)
    : m_held(held), m_class_type(classType), m_adoptable(adoptable)
{
    if (m_held)
        m_held->Ref();
}

LcOcomAttributeRef::~LcOcomAttributeRef()
{
    Unregister();
    if (m_held)
        m_held->Unref();
}

LcOaAttribute *LcOcomAttributeRef::Resolve() const
{
    if (m_held)
        return m_held;
    // Tested before the index, because another attribute may have moved into the removed one's
    // place.
    if (m_gone)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    if (!m_node || m_index < 0 || m_index >= m_node->GetNumAttributes())
        return nullptr;
    LcOaAttribute *attribute = m_node->GetAttribute(m_index);
    return attribute && attribute->IsOfType(m_class_type) ? attribute : nullptr;
}

LcOaAttribute *LcOcomAttributeRef::BindToNode(LcOaNode *node, int index)
{
    // Must run before m_node changes, since the old node is the key of the registry entry.
    Unregister();
    LcOaAttribute *held = m_held;
    m_held = nullptr;
    m_node = node;
    m_index = index;
    m_gone = false;
    Register();
    // The count moves to the caller without a Ref or Unref here; the result is null if nothing was
    // held.
    return held;
}

void LcOcomAttributeRef::Register()
{
    if (!m_node)
        return;
    RefRegistry &r = RefRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    r.byNode[m_node].push_back(this);
}

void LcOcomAttributeRef::Unregister()
{
    if (!m_node)
        return;
    RefRegistry &r = RefRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.byNode.find(m_node);
    if (it == r.byNode.end())
        return;
    auto &list = it->second;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty())
        r.byNode.erase(it);
}

void LcOcomAttributeRef::AttributeRemoved(const LcOaNode *node, int index)
{
    RefRegistry &r = RefRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.byNode.find(node);
    if (it == r.byNode.end())
        return;
    // Removing index 2 from references at 1, 2 and 4 leaves 1 alone, marks 2 gone and turns 4 into
    // 3. Several references may share an index, so the loop runs to the end.
    for (LcOcomAttributeRef *ref : it->second) {
        if (ref->m_gone)
            continue;
        if (ref->m_index == index)
            ref->m_gone = true;
        else if (ref->m_index > index)
            --ref->m_index;
    }
}

void LcOcomAttributeRef::AttributesCleared(const LcOaNode *node)
{
    RefRegistry &r = RefRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.byNode.find(node);
    if (it == r.byNode.end())
        return;
    // The references stay registered until they are rebound or destroyed.
    for (LcOcomAttributeRef *ref : it->second)
        ref->m_gone = true;
}
