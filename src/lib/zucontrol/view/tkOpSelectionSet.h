// Selection sets for scripts and hosts: a named, saved selection of the
// review — either an explicit list of paths, or a saved search whose
// result is found again when its selection is asked for and then kept
// until the search changes — with an author, a date and comments.
//
// tkOpSelectionSet wraps one set. A set made by the state's factory or by
// Copy is owned by its wrapper under the state's permanent lock until the
// review's collection adopts it; one listed by tkSelectionSetColl lives in
// the review's selection-sets element and is changed under that element's
// lock, so the review's watchers hear of every change. Removing a set from
// the collection hands it back to its listed wrapper instead of freeing
// it; clearing the collection frees the sets, and every wrapper or
// collection handed out of a freed set (its selection, its search, its
// comments) lets go first and answers 513.
#pragma once

#include "ItkOpSelectionSet2.h"
#include "ItkSelectionSetColl.h"
#include "collection/tkCollImpl.h"
#include "find/tkSceneEpoch.h"
#include "selection/LcOpSelectionSet.h"
#include "wrapper/tkWrapper.h"

class LcOpSelectionSetList;
class LcOpState;

// {641DD3BB-293D-42EC-8130-2C14B88D340D}: the set's first interface, which
// ItkOpSelectionSet2 extends.
constexpr IID IID_ItkOpSelectionSet = {
    0x641DD3BB, 0x293D, 0x42EC, {0x81, 0x30, 0x2C, 0x14, 0xB8, 0x8D, 0x34, 0x0D}};

class tkOpSelectionSet : public tkWrapper<tkOpSelectionSet, ItkOpSelectionSet2, LcOpSelectionSet>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpSelectionSet";
    static constexpr const char *kKernelType = "LcOpSelectionSet";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpSelectionSet2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOpSelectionSet; }

    tkOpSelectionSet() : tkWrapper(Table()) {}

    // A new empty set dated now: no paths, no search, empty name and
    // author, no comments. Null when out of memory.
    static LcOpSelectionSet *NewSet();
    // Frees an owned set after DetachSet.
    static void DeleteOwned(LcOpSelectionSet *set);
    // Every wrapper and collection handed out of `set` (its paths, its
    // search and the search's conditions, its comments) and every wrapper
    // of the set but `keep` lets go of it: the set is about to be freed,
    // or it joins the review and what was handed out under its old lock
    // must not write past the review's lock.
    static void DetachSet(LcOpSelectionSet *set, const tkWrapperCore *keep = nullptr);

    // Binds as Attach does and notes the scene the set's paths belong to.
    bool AttachSet(LcOpSelectionSet *set, const LcOcomLockRef &lock, bool own);
    // A new wrapper bound by AttachSet; null when it cannot be made (an
    // owned `set` is then freed).
    static LcAuPtr<IDispatch> Make(LcOpSelectionSet *set, const LcOcomLockRef &lock, bool own);
    // The collection took the set out of the review: this wrapper owns it
    // from now on, under `lock`.
    void TakeOver(const LcOcomLockRef &lock);

    // ItkOpSelectionSet.
    HRESULT put_selection(IDispatch *value) override;
    HRESULT get_selection(IDispatch **result) override;
    HRESULT put_name(BSTR value) override;
    HRESULT get_name(BSTR *result) override;
    HRESULT put_Author(BSTR value) override;
    HRESULT get_Author(BSTR *result) override;
    // Only VT_DATE is taken (508 for any other type or a date outside the
    // two-second steps of 1980 to 2107); an odd second is stored one second
    // earlier.
    HRESULT put_Date(VARIANT value) override;
    // 500 when the stored time lies outside 1980 to 2107.
    HRESULT get_Date(VARIANT *result) override;
    HRESULT Comments(IDispatch **result) override;
    // ItkOpSelectionSet2.
    HRESULT get_IsImplicit(VARIANT_BOOL *result) override;
    HRESULT get_ImplicitFindSpec(IDispatch **result) override;
    HRESULT put_ImplicitFindSpec(IDispatch *value) override;
    HRESULT Copy(VARIANT *result) override;

private:
    // The read prologue, with the paths of a replaced scene dropped from a
    // set this wrapper owns.
    LcOpSelectionSet *Read();
    // The write prologue on `write` likewise.
    LcOpSelectionSet *Write(const LcOcomScopedLockRef &write);
    void Refresh();

    tkSceneEpoch m_epoch;
};

// tkSelectionSetColl: the review's selection sets as one-based items, each
// a tkOpSelectionSet under the collection's lock (a lock on the
// selection-sets element). Adding, inserting and replacing adopt a new set
// (one its wrapper owns); removing and replacing take a set out without
// freeing it; clearing frees them.
class tkSelectionSetColl : public tkCollImpl<tkSelectionSetColl, ItkSelectionSetColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkSelectionSetCollTable; }

    tkSelectionSetColl() = default;

    // A new collection over `list` under `lock`; null when it cannot be
    // made. `fill` receives the fill's result.
    static LcAuPtr<IDispatch> Make(LcOpSelectionSetList *list, const LcOcomLockRef &lock,
                                   HRESULT *fill = nullptr);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT RemoveLastItem() override;
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    HRESULT ReplaceItem(std::int32_t position, IUnknown *object) override;
    HRESULT AddItem(IUnknown *object) override;

private:
    ~tkSelectionSetColl() override = default;
    // Another collection over the same list may have changed it since this
    // one was filled: a change first fills the items again when they no
    // longer match the list, so an index always names the set it shows now.
    void Resync();
    LcOpSelectionSetList *List() const { return static_cast<LcOpSelectionSetList *>(m_container); }
    LcOpSelectionSetList *EditList() const;
};
