/*
 * Presents a path's nodes as a collection that scripts can list, extend at the tail, shorten or
 * clear. The path itself is the truth and m_items is a cache of node wrappers beside it, so each
 * change is made to both. Members reach the path through Path, which checks that the owner still
 * holds it and drops nodes and wrappers of a replaced scene.
 */
#include "scene/tkPathNodesColl.h"

#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"
#include "scene/LcOaGroup.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPartition.h"
#include "scene/tkOaPath.h"
#include "state/LcOpState.h"
#include "wrapper/tkCreateObject.h"

HRESULT tkPathNodesColl::Attach(tkOaPath *owner)
{
    // The counted pointer keeps the owner alive as long as the collection; m_path_owner is the
    // same object under its own class, used to ask for its kernel.
    m_owner = LcAuPtr<IDispatch>(static_cast<ItkOaPath3 *>(owner));
    m_path_owner = owner;
    return tkCollImpl::Attach(owner->GetKernel(), owner->GetLockRef());
}

LcOaBasePath *tkPathNodesColl::Path()
{
    // The container is a bare pointer into the owner, so it is used only while the owner still
    // reports that same path.
    if (!m_container || !m_path_owner || m_path_owner->GetKernel() != m_container)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    auto *path = static_cast<LcOaBasePath *>(m_container);
    // Nodes of a replaced scene are gone from the path and from the cache.
    if (path->GetLength() && tkOaPath::Live(path, m_lock)->IsEmpty())
        m_items.clear();
    return path;
}

HRESULT tkPathNodesColl::FillItems()
{
    LcOaBasePath *path = Path();
    m_items.reserve(static_cast<std::size_t>(path->GetLength()));
    for (int i = 0; i < path->GetLength(); ++i) {
        IDispatch *wrapper = nullptr;
        HRESULT hr = CreateNodeObject(path->GetNode(i), &wrapper, false, m_lock);
        if (hr != S_OK)
            return hr;
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = wrapper;
        m_items.push_back(std::move(item));
    }
    return S_OK;
}

HRESULT tkPathNodesColl::ClearItems()
{
    Path()->Clear();
    m_items.clear();
    return S_OK;
}

HRESULT tkPathNodesColl::RemoveLastItem()
{
    LcOaBasePath *path = Path();
    if (path->IsEmpty())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    path->Pop();
    // The cache may not have been filled yet, so it can be empty while the path has nodes.
    if (!m_items.empty())
        m_items.pop_back();
    return S_OK;
}

HRESULT tkPathNodesColl::AddItem(IUnknown *object)
{
    LcOaBasePath *path = Path();
    IDispatch *dispatch = nullptr;
    if (!object || object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch)) != S_OK ||
        !dispatch)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    // Takes over the reference QueryInterface gave, so the throws below release it.
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(dispatch);
    // A partition, group or geometry wrapper; a plain node is no step of a
    // path a script may build.
    LcOaNode *node = tkOaPartition::Unwrap(dispatch, false);
    if (!node)
        node = tkOaGroup::Unwrap(dispatch, false);
    if (!node)
        node = tkOaGeometry::Unwrap(dispatch, false);
    if (!node)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    // After root and A, the next node must be a child of A. An empty path accepts nothing but the
    // state's own partition, so the chain starts at the root.
    if (!path->IsEmpty()) {
        LcOaNode *last = path->GetTail();
        if (!last->IsGroup() || !last->IsOfType(LcOaGroup::GetClassType()) ||
            static_cast<LcOaGroup *>(last)->FindChild(node) < 0)
            throw LcOcomErr(LcOcomErr::eNODE_NOT_CHILD, 0);
    } else {
        LcOpState *state = m_lock.GetState();
        if (!state)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (node != state->GetPartition())
            throw LcOcomErr(LcOcomErr::eFIRST_NODE_NOT_ROOT, 0);
    }
    // Path does not call Live on an empty path, so its entry may still name an old scene. It is
    // renewed before the first push, or the next Live could empty the path again.
    if (path->IsEmpty())
        tkOaPath::NoteScene(path, m_lock);
    path->Push(node);
    CacheItem(dispatch);
    return S_OK;
}
