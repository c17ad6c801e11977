// tkOpSelection: a set of paths through the loaded model for scripts and
// hosts: the current selection of the review, a standalone one, the
// selection of a find specification or a find's result. Writes through the
// current selection take the review's lock on it, so the viewers follow.
//
// The set operations compare links through hash sets, so every operation
// on two selections of n paths runs in O(n) link look-ups (times the depth
// of the paths where a path stands for what lies below it).
//
// tkSelectionPathsColl: the paths of one selection, each a read-only path
// object made when the collection is made. Add appends a path the selection
// does not hold yet; Remove and Clear change the selection.
#pragma once

#include "ItkOpSelection2.h"
#include "ItkSelectionPathsColl.h"
#include "collection/tkCollImpl.h"
#include "find/tkSceneEpoch.h"
#include "selection/LcOpSelection.h"
#include "wrapper/tkWrapper.h"

class tkOpSelection : public tkWrapper<tkOpSelection, ItkOpSelection2, LcOpSelection>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpSelection";
    static constexpr const char *kKernelType = "LcOpSelection";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpSelection2Table; }

    tkOpSelection() : tkWrapper(Table()) {}

    // Binds as Attach does and notes the scene the links belong to.
    bool AttachSelection(LcOpSelection *selection, const LcOcomLockRef &lock, bool own);
    // A new wrapper over `selection` (owned when `own`) under `lock`; its
    // interface goes to `result`. False when it cannot be made.
    static bool Make(LcOpSelection *selection, const LcOcomLockRef &lock, bool own, IDispatch **result);
    // The selection behind a script's argument (505 for anything else, 500
    // for null), with the links of a replaced scene dropped first.
    static LcOpSelection *Argument(IDispatch *object);
    // Drops the links of a replaced scene from a selection this wrapper owns.
    void Refresh();

    // ItkOpSelection.
    HRESULT Paths(IDispatch **result) override;
    HRESULT SelectAll() override;
    HRESULT SelectNone() override;
    HRESULT Invert() override;
    // ItkOpSelection2.
    HRESULT IsDisjoint(VARIANT_BOOL *result) override;
    HRESULT IsPathContained(IDispatch *path, VARIANT_BOOL *result) override;
    HRESULT IsSelectionContained(IDispatch *sel, VARIANT_BOOL *result) override;
    HRESULT IsAnyContained(IDispatch *sel, VARIANT_BOOL *result) override;
    HRESULT IsContentsIntersected(IDispatch *sel, VARIANT_BOOL *result) override;
    HRESULT IsTailContained(IDispatch *tail, VARIANT_BOOL *result) override;
    HRESULT IsSelectionSelected(IDispatch *sel, VARIANT_BOOL *result) override;
    HRESULT IsPathSelected(IDispatch *path, VARIANT_BOOL *result) override;
    HRESULT IsTailSelected(IDispatch *tail, VARIANT_BOOL *result) override;
    HRESULT IsNoneSelected(VARIANT_BOOL *result) override;
    HRESULT IsAllSelected(VARIANT_BOOL *result) override;
    HRESULT UniteSelection(IDispatch *sel) override;
    HRESULT IntersectSelection(IDispatch *sel) override;
    HRESULT SubtractSelection(IDispatch *sel) override;
    HRESULT UniteContents(IDispatch *sel) override;
    HRESULT IntersectContents(IDispatch *sel) override;
    HRESULT SubtractContents(IDispatch *sel) override;
    HRESULT Copy(VARIANT *result) override;

private:
    LcOpSelection *Read();
    template <class Test>
    HRESULT Ask(IDispatch *sel, VARIANT_BOOL *result, Test test);
    template <class Op>
    HRESULT Change(IDispatch *sel, Op op);

    tkSceneEpoch m_epoch;
};

// The set operations of the selection members, each with the effect of the
// kernel selection's operation of the same name, on hash sets.
namespace tkSelectionOps
{
void IntersectSelection(LcOpSelection *s, const LcOpSelection &a);
void SubtractSelection(LcOpSelection *s, const LcOpSelection &a);
void IntersectContents(LcOpSelection *s, const LcOpSelection &a);
void SubtractContents(LcOpSelection *s, const LcOpSelection &a);
bool IsSelectionSelected(const LcOpSelection &s, const LcOpSelection &a);
bool IsContained(const LcOpSelection &s, const LcOpSelection &a);
bool IsAnyContained(const LcOpSelection &s, const LcOpSelection &a);
bool IsContentsIntersected(const LcOpSelection &s, const LcOpSelection &a);
} // namespace tkSelectionOps

class tkSelectionPathsColl : public tkCollImpl<tkSelectionPathsColl, ItkSelectionPathsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkSelectionPathsCollTable; }

    tkSelectionPathsColl() = default;
    // The selection wrapper that made the collection: held while the
    // collection lives and checked before every change.
    void SetOwner(tkOpSelection *owner);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT AddItem(IUnknown *object) override;

private:
    ~tkSelectionPathsColl() override;
    LcOpSelection *Live();
    LcOpSelection *Selection() const { return static_cast<LcOpSelection *>(m_container); }
    // A new read-only path object for `link` appended to the cache.
    bool CachePath(const LcOaPathLink *link);

    tkOpSelection *m_owner = nullptr;
};
