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
// detached first and answer 513 instead of reaching freed memory. When the
// owner itself goes, the collection lets go of its list (tkContainerWatch).
#pragma once

#include "ItkCommentsColl.h"
#include "comment/LcOpCommentList.h"
#include "view/tkWatchedColl.h"

class tkCommentsColl : public tkWatchedColl<tkCommentsColl, ItkCommentsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkCommentsCollTable; }

    tkCommentsColl() = default;

    // A new collection over `list` under `lock`; null when it cannot be
    // made. `fill` receives the fill's result.
    static LcAuPtr<IDispatch> Make(LcOpCommentList *list, const LcOcomLockRef &lock, HRESULT *fill = nullptr);
    // `list` is about to go with its owner: every wrapper of its comments
    // and every collection over it lets go.
    static void DetachList(LcOpCommentList *list);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    std::int32_t LiveCount() const override;
    const void *LiveElement(std::int32_t index) const override;

private:
    ~tkCommentsColl() override = default;
    LcOpCommentList *List() const { return static_cast<LcOpCommentList *>(m_container); }
    // The list of a change (513 once the owner went).
    LcOpCommentList *EditList() const;
};
