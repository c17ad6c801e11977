// tkOwMaterialMapping: one material mapping for scripts, read-only: its
// path and whether it maps every instance of the path's item. It owns a
// record of the mapping taken when it was listed, so it keeps describing
// that mapping after the table changed.
//
// tkOwMaterialMappingsColl: the material mappings of the materials element,
// one-based, as they were when the collection was made. AddMapping and
// Remove change the element through its own one-mapping edits (one undo
// step each) and the cache with them; Clear empties the table directly
// under the element's write lock. Items cannot be put in by scripts: Add,
// Insert, Replace, RemoveLast and Item (put) answer 506.
#pragma once

#include "ItkOwMaterialMapping.h"
#include "ItkOwMaterialMappingsColl.h"
#include "attribute/LcOwMaterialMappingElement.h"
#include "collection/tkCollImpl.h"
#include "wrapper/tkWrapper.h"

class tkOwMaterialMapping : public tkWrapper<tkOwMaterialMapping, ItkOwMaterialMapping, LcOwMaterialMapping>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOwMaterialMapping";
    static constexpr const char *kKernelType = "LcOwMaterialMapping";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOwMaterialMappingTable; }

    tkOwMaterialMapping() : tkWrapper(Table()) {}

    // A new material object over a new copy of the mapped material.
    HRESULT GetMaterial(IDispatch **result) override;
    HRESULT get_path(IDispatch **result) override;
    HRESULT get_AllInstances(VARIANT_BOOL *result) override;
};

class tkOwMaterialMappingsColl : public tkCollImpl<tkOwMaterialMappingsColl, ItkOwMaterialMappingsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkOwMaterialMappingsCollTable; }

    tkOwMaterialMappingsColl() = default;

    // A new collection over `element`'s mappings under `lock` (the element
    // wrapper's), its interface to `result`; the fill's result.
    static HRESULT Make(LcOwMaterialMappingElement *element, const LcOcomLockRef &lock, IDispatch **result);

    HRESULT AddMapping(BSTR user_material, IDispatch *path, VARIANT_BOOL all_instances,
                       VARIANT_BOOL *result) override;
    HRESULT FindExactMapping(IDispatch *path, VARIANT_BOOL all_instances, VARIANT *result) override;

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;

private:
    LcOwMaterialMappingElement *Element() const
    {
        return static_cast<LcOwMaterialMappingElement *>(m_container);
    }
    // Appends an item owning `record` under the read-only lock; false when
    // it cannot be made (the record is then freed).
    bool CacheRecord(LcOwMaterialMapping *record);
};
