// SeekSelection: a script's callback is asked about each node of the model,
// or of the parts a start selection names, and the nodes it accepts are
// added to a results selection.
//
// The callback is any automation object with a method SelectNode (node,
// path, add, finished); add and finished come by reference as booleans and
// count as set only when they read VARIANT_TRUE. The node and path objects
// handed to one call are detached when it returns, so a script that keeps
// them holds objects that answer 513 instead of a walk's passing path.
#include "find/tkOpSelection.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkSet.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPath.h"
#include "state/tkOpState.h"

namespace
{

class SeekWalk
{
public:
    SeekWalk(IDispatch *callback, LcOpSelection *results, const LcOcomLockRef &readOnly)
        : m_callback(callback), m_results(results), m_lock(readOnly)
    {}

    // Visits node below `path`; the first failing callback's result.
    HRESULT Visit(LcOaNode *node, LcOaTempPath &path)
    {
        if (m_finished)
            return S_OK;
        path.Push(node);
        m_add = false;
        HRESULT hr = Ask(node, path);
        if (SUCCEEDED(hr) && m_add)
            if (const LcOaPathLink *link = path.FindLink())
                m_results->AddPath(link);
        if (SUCCEEDED(hr) && !m_finished && node->IsGroup()) {
            auto *group = static_cast<LcOaGroup *>(node);
            for (int i = 0; i < group->GetNumChildren() && !m_finished && SUCCEEDED(hr); ++i)
                hr = Visit(group->GetChild(i), path);
        }
        path.Pop();
        return hr;
    }
    bool IsFinished() const { return m_finished; }

private:
    HRESULT Ask(LcOaNode *node, LcOaTempPath &path)
    {
        if (m_select == DISPID_UNKNOWN) {
            const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(u"SelectNode")};
            HRESULT hr = m_callback->GetIDsOfNames(names, 1, &m_select);
            if (FAILED(hr))
                return hr;
        }
        tkOaNode *nodeObject = nullptr;
        tkOaPath *pathObject = nullptr;
        if (tkOaNode::CreateInstance(&nodeObject) != S_OK)
            return E_OUTOFMEMORY;
        LcAuPtr<IDispatch> heldNode = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaNode *>(nodeObject));
        if (tkOaPath::CreateInstance(&pathObject) != S_OK)
            return E_OUTOFMEMORY;
        LcAuPtr<IDispatch> heldPath = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPath3 *>(pathObject));
        nodeObject->Attach(node, m_lock, false);
        pathObject->Attach(&path, m_lock, false);

        VARIANT_BOOL add = m_add ? VARIANT_TRUE : VARIANT_FALSE;
        VARIANT_BOOL finished = m_finished ? VARIANT_TRUE : VARIANT_FALSE;
        VARIANT args[4];
        for (VARIANT &a : args)
            VariantInit(&a);
        // Last argument first.
        args[0].vt = VT_BYREF | VT_BOOL;
        args[0].pboolVal = &finished;
        args[1].vt = VT_BYREF | VT_BOOL;
        args[1].pboolVal = &add;
        args[2].vt = VT_DISPATCH;
        args[2].pdispVal = heldPath.Get();
        args[3].vt = VT_DISPATCH;
        args[3].pdispVal = heldNode.Get();
        DISPPARAMS params = {args, nullptr, 4, 0};
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = m_callback->Invoke(m_select, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
        // Neither object outlives this call bound to the walk.
        nodeObject->Attach(nullptr, m_lock, false);
        pathObject->Attach(nullptr, m_lock, false);
        m_add = add == VARIANT_TRUE;
        m_finished = finished == VARIANT_TRUE;
        return hr;
    }

    IDispatch *m_callback;
    LcOpSelection *m_results;
    const LcOcomLockRef &m_lock;
    DISPID m_select = DISPID_UNKNOWN;
    bool m_add = false;
    bool m_finished = false;
};

// The selection an optional argument holds; null when it is missing or no
// selection of this module.
const LcOpSelection *StartSelection(const VARIANT &start)
{
    if ((start.vt != VT_UNKNOWN && start.vt != VT_DISPATCH) || !start.punkVal)
        return nullptr;
    IDispatch *d = nullptr;
    if (start.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d)) != S_OK || !d)
        return nullptr;
    const LcOpSelection *found = tkOpSelection::Unwrap(d, false);
    d->Release();
    return found;
}

} // namespace

HRESULT tkOpState::SeekSelection(IDispatch *results, IDispatch *callback, VARIANT start)
{
    return Read([&] {
        if (!results || !callback)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOpSelection *into = tkOpSelection::Argument(results);
        const LcOpSelection *from = StartSelection(start);
        LcOcomLockRef readOnly(GetLockRef().ReadOnlyLockRef());
        SeekWalk walk(callback, into, readOnly);
        LcOaTempPath path;
        if (!from) {
            auto *root = const_cast<LcOaPartition *>(GetPartition());
            if (FAILED(walk.Visit(root, path)))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            return S_OK;
        }
        LcOaPathLinkSet links;
        for (int i = 0; i < from->GetNumPaths(); ++i)
            links.Add(from->GetPath(i));
        links.Minimize();
        const LcUConstPtrVector<LcOaPathLink> &remaining = links.GetLinks();
        for (int i = 0; i < remaining.Size() && !walk.IsFinished(); ++i) {
            LcOaTempPath below;
            remaining[i]->MakePath(&below);
            if (below.GetLength() == 0)
                continue;
            LcOaNode *node = below.GetTail();
            below.Pop();
            if (FAILED(walk.Visit(node, below)))
                throw LcOcomErr(LcOcomErr::eCOM_ERROR, 0);
        }
        return S_OK;
    });
}
