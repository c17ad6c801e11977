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
#include "collection/tkCollImpl.h"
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

class tkOpUserFindSpecsColl : public tkCollImpl<tkOpUserFindSpecsColl, ItkOpUserFindSpecsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkOpUserFindSpecsCollTable; }

    tkOpUserFindSpecsColl() = default;

    // The wrapper whose kernel object holds the vector, and that object:
    // held while the collection lives and checked before every change.
    void SetOwner(tkWrapperCore *owner, IUnknown *hold, void *ownerObject);

    // Makes a collection over `vector` for the owner `ownerWrapper` (whose
    // kernel object `ownerObject` holds the vector; both may be null for a
    // vector of no wrapper's object) under `lock`, hands its interface to
    // `result` and answers the fill's result.
    template <class Owner>
    static HRESULT Make(Owner *ownerWrapper, void *ownerObject, tkUserFindSpecVector *vector,
                        const LcOcomLockRef &lock, IDispatch **result)
    {
        tkOpUserFindSpecsColl *coll = nullptr;
        if (!result || CreateInstance(&coll) != S_OK)
            return E_FAIL;
        IUnknown *hold = nullptr;
        if (ownerWrapper)
            hold = static_cast<typename Owner::InterfaceType *>(ownerWrapper);
        coll->SetOwner(ownerWrapper, hold, ownerObject);
        *result = static_cast<ItkOpUserFindSpecsColl *>(coll);
        return coll->Attach(vector, lock);
    }

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT RemoveLastItem() override { return RemoveLastCommon(); }
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    HRESULT ReplaceItem(std::int32_t position, IUnknown *object) override;
    HRESULT AddItem(IUnknown *object) override;

private:
    ~tkOpUserFindSpecsColl() override;
    tkUserFindSpecVector *Vector() const { return static_cast<tkUserFindSpecVector *>(m_container); }
    // The vector, once its owner is known to still hold it (513 otherwise);
    // the cache is brought back in step with it when another collection
    // changed it meanwhile.
    tkUserFindSpecVector *Live();
    tkOpUserFindSpec *CachedAt(std::size_t i) const;

    tkWrapperCore *m_owner = nullptr;
    IUnknown *m_hold = nullptr;
    void *m_owner_object = nullptr;
};
