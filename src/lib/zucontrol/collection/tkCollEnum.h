// tkCollEnum: the enumerator a collection's _NewEnum hands out. It holds its
// own copy of the items taken when it was made, so later changes of the
// collection never reach it.
#pragma once

#include <cstdint>
#include <vector>

#include "dispatch/LcAuEnumVariant.h"
#include "dispatch/LcAuUnknown.h"
#include "variant/LcAuVariant.h"

class tkCollEnum : public IEnumVARIANT, protected LcAuRefCounted
{
public:
    // A new enumerator over copies of `items`, holding one reference.
    static tkCollEnum *Make(const std::vector<LcAuVariant> &items, std::size_t position = 0);

    HRESULT QueryInterface(REFIID iid, void **out) override;
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override;

    HRESULT Next(std::uint32_t count, VARIANT *items, std::uint32_t *fetched) override;
    HRESULT Skip(std::uint32_t count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT **out) override;

private:
    tkCollEnum() = default;
    ~tkCollEnum() override = default;

    std::vector<LcAuVariant> m_items;
    std::size_t m_position = 0;
};
