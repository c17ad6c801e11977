// tkOpUserFindSpec: one level specification of a user tree for scripts and
// hosts: its search (conditions, search mode, whether results may lie
// inside one another) and how its results become entries (name, grouping,
// text format, icon, and whether the next specification continues the same
// level). Enumerated members store any number as given and read it back
// unchanged; what the tree makes of a number outside its enumeration is the
// tree's. A specification from the object factory or from Copy owns its
// kernel object until a specifications collection adopts it.
//
// tkOpUserFindSpecsColl: the level specifications of one tree
// specification, one-based. Clear deletes them (every wrapper of them and
// of their conditions is detached first, so it answers 513 instead of
// reaching freed memory); Remove hands a specification it takes out to the
// collection's wrapper of it, which owns it from then on as a standalone
// specification under the permanent lock. The collection holds the wrapper
// whose object holds the vector: a change through it after that object
// went answers 513.
#pragma once

#include "ItkOpUserFindSpec.h"
#include "ItkOpUserFindSpecsColl.h"
#include "collection/tkOwnedItemsColl.h"
#include "container/LcUOwnPtrVector.h"
#include "tree/LcOpUserFindSpec.h"
#include "wrapper/tkWrapper.h"

class tkOpUserFindSpec : public tkWrapper<tkOpUserFindSpec, ItkOpUserFindSpec, LcOpUserFindSpec>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpUserFindSpec";
    static constexpr const char *kKernelType = "LcOpUserFindSpec";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpUserFindSpecTable; }

    tkOpUserFindSpec() : tkWrapper(Table()) {}

    // Frees an owned specification; the wrappers of its conditions are
    // detached first.
    static void DeleteOwned(LcOpUserFindSpec *spec);
    // Detaches every wrapper of the conditions `spec` holds (before they go).
    static void DetachParts(LcOpUserFindSpec *spec);

    HRESULT put_NameMode(std::int32_t value) override;
    HRESULT get_NameMode(std::int32_t *result) override;
    HRESULT put_ExplicitName(BSTR value) override;
    HRESULT get_ExplicitName(BSTR *result) override;
    HRESULT put_GroupMode(std::int32_t value) override;
    HRESULT get_GroupMode(std::int32_t *result) override;
    HRESULT put_TextFormatMode(std::int32_t value) override;
    HRESULT get_TextFormatMode(std::int32_t *result) override;
    HRESULT put_ExplicitTextFormat(std::int32_t value) override;
    HRESULT get_ExplicitTextFormat(std::int32_t *result) override;
    HRESULT put_IconMode(std::int32_t value) override;
    HRESULT get_IconMode(std::int32_t *result) override;
    HRESULT put_ExplicitIcon(std::int32_t value) override;
    HRESULT get_ExplicitIcon(std::int32_t *result) override;
    HRESULT put_SelectionSubPaths(VARIANT_BOOL value) override;
    HRESULT get_SelectionSubPaths(VARIANT_BOOL *result) override;
    HRESULT put_SelectionDisjoint(VARIANT_BOOL value) override;
    HRESULT get_SelectionDisjoint(VARIANT_BOOL *result) override;
    HRESULT put_Continued(VARIANT_BOOL value) override;
    HRESULT get_Continued(VARIANT_BOOL *result) override;
    HRESULT Conditions(IDispatch **result) override;
    HRESULT put_SearchMode(std::int32_t value) override;
    HRESULT get_SearchMode(std::int32_t *result) override;

private:
    // Runs `change` on the specification under the write prologue.
    template <class Change>
    HRESULT Write(Change &&change);
    // Reads one number of the specification under the read prologue.
    template <class Get>
    HRESULT ReadNumber(Get &&get, std::int32_t *result);
    template <class Get>
    HRESULT ReadFlag(Get &&get, VARIANT_BOOL *result);
};

using tkUserFindSpecVector = LcUOwnPtrVector<LcOpUserFindSpec>;

class tkOpUserFindSpecsColl : public tkOwnedItemsColl<tkOpUserFindSpecsColl, ItkOpUserFindSpecsColl,
                                                      tkOpUserFindSpec, tkUserFindSpecVector>
{
public:
    static const LcAuMemberTable &Table() { return kItkOpUserFindSpecsCollTable; }

    tkOpUserFindSpecsColl() = default;

    // A specification's conditions may have wrappers of their own.
    static void DetachParts(LcOpUserFindSpec *spec) { tkOpUserFindSpec::DetachParts(spec); }

private:
    ~tkOpUserFindSpecsColl() override = default;
};
