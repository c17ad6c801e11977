// tkPathNodesColl: the nodes of a path, root first, as node wrappers under
// the path wrapper's lock. Through it a script builds a path from the root
// partition down: Add takes the root partition's wrapper first (509 for
// another node) and then only a child of the last node (512); plain node
// wrappers are refused (505). Clear empties the path and RemoveLast drops
// its tail (507 when it is empty).
#pragma once

#include "ItkPathNodesColl.h"
#include "collection/tkCollImpl.h"

class LcOaBasePath;
class tkOaPath;

class tkPathNodesColl : public tkCollImpl<tkPathNodesColl, ItkPathNodesColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkPathNodesCollTable; }

    // Shows the path of `owner` under its lock; the collection keeps the
    // wrapper alive and works on the path only while the wrapper still
    // holds it (513 once it was dropped).
    HRESULT Attach(tkOaPath *owner);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveLastItem() override;
    HRESULT AddItem(IUnknown *object) override;

private:
    // The path, still held by its wrapper (513 otherwise).
    LcOaBasePath *Path();

    LcAuPtr<IDispatch> m_owner;
    const tkOaPath *m_path_owner = nullptr;
};
