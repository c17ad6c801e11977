// tkCommentsColl: the comments of one review object (a saved view, a
// selection set, a test result) as one-based automation items that edit the
// owner's comments in place under the collection's lock.
//
// Adding, inserting and replacing adopt a new comment (one its wrapper
// owns, as the factory and Copy make): the owner's list takes the comment
// and the wrapper writes under the collection's lock from then on. Removing
// and replacing take a comment out without destroying it: its listed
// wrapper owns it from then on, as a standalone comment under the state's
// permanent lock, so it stays usable, can be added again, and goes with its
// last reference. Clearing destroys the comments; their wrappers are
// detached first and answer 513 instead of reaching freed memory.
#pragma once

#include "ItkCommentsColl.h"
#include "collection/tkCollImpl.h"
#include "comment/LcOpCommentList.h"

class tkCommentsColl : public tkCollImpl<tkCommentsColl, ItkCommentsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkCommentsCollTable; }

    tkCommentsColl() = default;

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT RemoveLastItem() override { return RemoveLastCommon(); }
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    HRESULT ReplaceItem(std::int32_t position, IUnknown *object) override;
    HRESULT AddItem(IUnknown *object) override
    {
        return InsertItem(static_cast<std::int32_t>(m_items.size()), object);
    }

private:
    LcOpCommentList *List() const { return static_cast<LcOpCommentList *>(m_container); }
};
