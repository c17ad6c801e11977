// IEnumVARIANT: the enumerator of VARIANTs that a collection's _NewEnum
// hands out. Declared here, beside IDispatch, so that callers of the layer
// (the Lua binding among them) can walk any collection without knowing the
// library that made it.
#pragma once

#include <cstdint>

#include "dispatch/LcAuUnknown.h"

// {00020404-0000-0000-C000-000000000046}
constexpr IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IEnumVARIANT : IUnknown
{
    // Copies up to `count` items into `items`; S_FALSE when fewer remained.
    virtual HRESULT Next(std::uint32_t count, VARIANT *items, std::uint32_t *fetched) = 0;
    virtual HRESULT Skip(std::uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT **out) = 0;
};
