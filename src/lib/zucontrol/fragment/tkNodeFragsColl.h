// tkNodeFragsColl: the fragments of a node (every fragment below every
// instance of it) or of a path (the fragments below the item the path
// names), in the scene's order, as fragment wrappers under the lock of the
// node or path that made the collection. The collection is a snapshot; it
// cannot be changed through its members (506).
#pragma once

#include "ItkNodeFragsColl.h"
#include "collection/tkCollImpl.h"

class LcOaNode;
class LcOaPathLink;

class tkNodeFragsColl : public tkCollImpl<tkNodeFragsColl, ItkNodeFragsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkNodeFragsCollTable; }

    // The collection of the fragments of every instance of `node`, or of the
    // instance `link` stands for, under `lock`; its result is the fill's
    // (E_FAIL, out null, when the collection cannot be made).
    static HRESULT OfNode(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result);
    static HRESULT OfLink(const LcOaPathLink *link, const LcOcomLockRef &lock, IDispatch **result);

protected:
    HRESULT FillItems() override;

private:
    static HRESULT Make(bool isNode, const void *container, const LcOcomLockRef &lock, IDispatch **result);
    void Append(class LcOaFragPath *path);

    bool m_node = false;
};
