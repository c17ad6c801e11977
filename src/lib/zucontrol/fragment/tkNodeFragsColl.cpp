/*
 * Collects fragment wrappers by walking the implicit fragment paths of either a node or a path
 * link. Both entry points go through Make, which keeps the container as an untyped pointer plus a
 * flag telling its type. Attach then runs FillItems, which casts the pointer back and hands each
 * fragment path to Append.
 */
#include "fragment/tkNodeFragsColl.h"

#include "fragment/tkOaFragment.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"

HRESULT tkNodeFragsColl::OfNode(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result)
{
    return Make(true, node, lock, result);
}

HRESULT tkNodeFragsColl::OfLink(const LcOaPathLink *link, const LcOcomLockRef &lock, IDispatch **result)
{
    return Make(false, link, lock, result);
}

HRESULT tkNodeFragsColl::Make(bool isNode, const void *container, const LcOcomLockRef &lock,
                              IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    tkNodeFragsColl *coll = nullptr;
    if (CreateInstance(&coll) != S_OK)
        return E_FAIL;
    // Set before Attach, because the fill picks the cast by this flag; a wrong value would read a
    // link as a node.
    coll->m_node = isNode;
    *result = coll;
    return coll->Attach(const_cast<void *>(container), lock);
}

// Adds to m_items in path order. Fragments failing the cast are skipped, so three with one
// mismatch give two items, while a wrapper that cannot be made ends the fill by throwing.
void tkNodeFragsColl::Append(LcOaFragPath *path)
{
    const int count = path->GetNumFragments();
    for (int i = 0; i < count; ++i) {
        // Every shape of a fragment path is a fragment of the scene model.
        auto *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(i));
        if (!fragment)
            continue;
        tkOaFragment *w = tkOaFragment::Make(fragment, m_lock);
        if (!w)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = static_cast<IDispatch *>(w);
        m_items.push_back(std::move(item));
    }
}

// A null container is an error for a node but gives an empty, successful collection for a link.
HRESULT tkNodeFragsColl::FillItems()
{
    // A path that names no instance of the scene has no fragments.
    if (!m_container)
        return m_node ? E_FAIL : S_OK;
    if (m_node) {
        const auto *node = static_cast<const LcOaNode *>(m_container);
        for (auto it = node->GetImplicitFragPathBegin(); it != node->GetImplicitFragPathEnd(); ++it)
            Append(it.Current());
    } else {
        const auto *link = static_cast<const LcOaPathLink *>(m_container);
        for (auto it = link->GetImplicitFragPathBegin(); it != link->GetImplicitFragPathEnd(); ++it)
            Append(it.Current());
    }
    return S_OK;
}
