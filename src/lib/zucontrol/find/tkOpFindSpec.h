// tkOpFindSpec: what a find searches for (its conditions) and where (its
// search selection, the search mode and whether results may lie inside one
// another), for scripts and hosts.
//
// tkOpFind: a search over the model by its own copy of a specification,
// all at once into a new selection or one match at a time. The find keeps
// its place between calls, so a script that stops after the first matches
// does not pay for the rest of the model.
//
// Both hand out views into what they hold (the conditions, the search
// selection, the find's own specification); before what such a view shows
// is freed, every wrapper of it is detached and answers 513.
#pragma once

#include "ItkOpFind.h"
#include "ItkOpFindSpec.h"
#include "find/LcOpFindSpec.h"
#include "find/tkSceneEpoch.h"
#include "search/LcOpFind.h"
#include "wrapper/tkWrapper.h"

class tkOpFindSpec : public tkWrapper<tkOpFindSpec, ItkOpFindSpec, LcOpFindSpec>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpFindSpec";
    static constexpr const char *kKernelType = "LcOpFindSpec";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpFindSpecTable; }

    tkOpFindSpec() : tkWrapper(Table()) {}

    // Frees an owned specification; the wrappers of its conditions and of
    // its search selection are detached first.
    static void DeleteOwned(LcOpFindSpec *spec);
    // Detaches every wrapper of the conditions `spec` holds (before they go).
    static void DetachConditions(LcOpFindSpec *spec);
    // The specification behind a script's argument (505 for anything else,
    // 500 for null).
    static LcOpFindSpec *Argument(IDispatch *object);
    // Drops the links of a replaced scene from a specification under the
    // permanent lock.
    void Refresh();

    HRESULT Conditions(IDispatch **result) override;
    HRESULT put_selection(IDispatch *value) override;
    HRESULT get_selection(IDispatch **result) override;
    HRESULT put_ResultDisjoint(VARIANT_BOOL value) override;
    HRESULT get_ResultDisjoint(VARIANT_BOOL *result) override;
    HRESULT put_SearchMode(std::int32_t value) override;
    HRESULT get_SearchMode(std::int32_t *result) override;

private:
    ~tkOpFindSpec() override;
    LcOpFindSpec *Read();

    LcAuPtr<IDispatch> m_selection;
    tkSceneEpoch m_epoch;
};

class tkOpFind : public tkWrapper<tkOpFind, ItkOpFind, LcOpFind>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpFind";
    static constexpr const char *kKernelType = "LcOpFind";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpFindTable; }

    tkOpFind() : tkWrapper(Table()) {}

    HRESULT put_FindSpec(IDispatch *value) override;
    HRESULT get_FindSpec(IDispatch **result) override;
    HRESULT FindAll(IDispatch **result) override;
    HRESULT Find(VARIANT_BOOL *first, VARIANT *match_data, IDispatch **result) override;
    HRESULT Copy(VARIANT *result) override;

private:
    ~tkOpFind() override;
    LcOpFind *Read();
    // Binds the find to the own specification and starts afresh.
    void Bind(LcOpFind *find);

    LcOpFindSpec m_spec;
    LcAuPtr<IDispatch> m_spec_view;
    tkSceneEpoch m_epoch;
};

// A new read-only path object for `link` under `lock`'s read-only lock
// (its interface to `result`); false when it cannot be made.
bool tkMakePathObject(const LcOaPathLink *link, const LcOcomLockRef &lock, IDispatch **result);
