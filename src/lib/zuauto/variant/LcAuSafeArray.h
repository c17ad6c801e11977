// LcAuSafeArray: arrays of automation values with per-dimension bounds.
// Elements are VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8, VT_DATE, VT_BOOL,
// VT_BSTR, VT_VARIANT, VT_UNKNOWN or VT_DISPATCH; the array owns what its
// elements own and frees it when destroyed. While SafeArrayAccessData (or
// SafeArrayLock) holds it, it cannot be destroyed.
#pragma once

#include "base/LcAuTypes.h"

struct SAFEARRAYBOUND
{
    std::uint32_t cElements;
    std::int32_t lLbound;
};

// Most dimensions an array may have.
constexpr unsigned kLcAuMaxArrayDims = 8;

struct SAFEARRAY
{
    std::uint16_t cDims;
    std::uint16_t fFeatures;
    std::uint32_t cbElements;
    std::uint32_t cLocks;
    void *pvData;
    VARTYPE vt;
    // Bounds of dimension 1 first.
    SAFEARRAYBOUND rgsabound[kLcAuMaxArrayDims];
};

// Null for an element type the layer does not hold, no dimensions, more
// than kLcAuMaxArrayDims, or a size that does not fit memory.
SAFEARRAY *SafeArrayCreate(VARTYPE vt, unsigned dims, const SAFEARRAYBOUND *bounds);
SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, std::int32_t lowerBound, std::uint32_t count);
// DISP_E_ARRAYISLOCKED while locked; frees the elements' own values.
HRESULT SafeArrayDestroy(SAFEARRAY *array);
unsigned SafeArrayGetDim(SAFEARRAY *array);
unsigned SafeArrayGetElemsize(SAFEARRAY *array);
HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *vt);
// Dimension `dim` counts from 1. DISP_E_BADINDEX outside 1..dims.
HRESULT SafeArrayGetLBound(SAFEARRAY *array, unsigned dim, std::int32_t *lower);
HRESULT SafeArrayGetUBound(SAFEARRAY *array, unsigned dim, std::int32_t *upper);
HRESULT SafeArrayLock(SAFEARRAY *array);
HRESULT SafeArrayUnlock(SAFEARRAY *array);
HRESULT SafeArrayAccessData(SAFEARRAY *array, void **data);
HRESULT SafeArrayUnaccessData(SAFEARRAY *array);
// `indices` holds one index per dimension, dimension 1 first. The element is
// copied out (a BSTR duplicated, a VARIANT copied, an interface AddRef'd).
HRESULT SafeArrayGetElement(SAFEARRAY *array, const std::int32_t *indices, void *value);
// The value is copied in; the old element's own value is freed. A BSTR,
// IUnknown or IDispatch element is passed as itself, any other by address.
HRESULT SafeArrayPutElement(SAFEARRAY *array, const std::int32_t *indices, const void *value);
HRESULT SafeArrayCopy(SAFEARRAY *array, SAFEARRAY **out);
