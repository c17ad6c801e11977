// tkOwUserMaterialsColl: the materials of the materials element for
// scripts, one-based in the element's order, each item a material object
// over its own copy of the element's material. The element changes through
// Add, Replace (and Item put), Remove and AddFromArchive, each one of the
// element's committed edits; the cache follows. Clear, RemoveLast, Insert
// and the file members answer 506.
#pragma once

#include "ItkOwUserMaterialsColl.h"
#include "collection/tkCollImpl.h"

class LcOpState;
class LcOwMaterial;
class LcOwVistrelElement;

class tkOwUserMaterialsColl : public tkCollImpl<tkOwUserMaterialsColl, ItkOwUserMaterialsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkOwUserMaterialsCollTable; }

    tkOwUserMaterialsColl() = default;

    // A new collection over the element of `lock`'s state under `lock` (the
    // element object's), its interface to `result`; the fill's result.
    static HRESULT Make(LcOwVistrelElement *element, const LcOcomLockRef &lock, IDispatch **result);

    HRESULT AddFromArchive(BSTR requested_name) override;
    HRESULT SaveToFile(BSTR filename) override;
    HRESULT LoadFromFile(BSTR filename) override;
    HRESULT AppendFromFile(BSTR filename, VARIANT_BOOL merge) override;

    // The longest "Name (n)" suffix AddFromArchive tries.
    static constexpr int kMaxNameSuffix = 199;

protected:
    HRESULT FillItems() override;
    HRESULT KeyToIndex(const VARIANT &key, std::int32_t *index) override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT ReplaceItem(std::int32_t position, IUnknown *value) override;
    HRESULT AddItem(IUnknown *value) override;

private:
    // The state's element now (edits may replace it); 513 without one.
    LcOwVistrelElement *Element() const;
    LcOpState *State() const;
    // A new item over a copy of `material` at `position`; false when it
    // cannot be made.
    bool CacheCopy(LcOwMaterial *material, std::size_t position);
    // The material a script hands in: a wrapper (505) owning it (500, 510),
    // a material object of this process and thread (505).
    LcOwMaterial *Given(IUnknown *value) const;
};
