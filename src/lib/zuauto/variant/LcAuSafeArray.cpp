// Automation arrays: bounds, element storage, locking and element copies.
#include "variant/LcAuSafeArray.h"

#include <cstdlib>
#include <limits>

#include "dispatch/LcAuUnknown.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
unsigned ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_R4:
        return 4;
    case VT_R8:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void *);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

std::size_t Count(const SAFEARRAY *a)
{
    std::size_t n = 1;
    for (unsigned d = 0; d < a->cDims; ++d)
        n *= a->rgsabound[d].cElements;
    return n;
}

void FreeElements(SAFEARRAY *a)
{
    std::size_t n = Count(a);
    for (std::size_t i = 0; i < n; ++i) {
        char *p = static_cast<char *>(a->pvData) + i * a->cbElements;
        switch (a->vt) {
        case VT_BSTR:
            SysFreeString(*reinterpret_cast<BSTR *>(p));
            break;
        case VT_VARIANT:
            VariantClear(reinterpret_cast<VARIANT *>(p));
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (IUnknown *u = *reinterpret_cast<IUnknown **>(p))
                u->Release();
            break;
        default:
            break;
        }
    }
}

// Address of an element, or null when an index is out of its bounds.
char *ElementAt(SAFEARRAY *a, const std::int32_t *indices)
{
    std::size_t offset = 0, stride = 1;
    for (unsigned d = 0; d < a->cDims; ++d) {
        std::int64_t i = std::int64_t(indices[d]) - a->rgsabound[d].lLbound;
        if (i < 0 || i >= std::int64_t(a->rgsabound[d].cElements))
            return nullptr;
        offset += std::size_t(i) * stride;
        stride *= a->rgsabound[d].cElements;
    }
    return static_cast<char *>(a->pvData) + offset * a->cbElements;
}

// Copies one element's value into dest (uninitialised storage).
HRESULT CopyElement(VARTYPE vt, unsigned size, const void *src, void *dest)
{
    switch (vt) {
    case VT_BSTR: {
        BSTR s = *static_cast<const BSTR *>(src);
        BSTR c = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !c)
            return E_OUTOFMEMORY;
        *static_cast<BSTR *>(dest) = c;
        return S_OK;
    }
    case VT_VARIANT:
        VariantInit(static_cast<VARIANT *>(dest));
        return VariantCopy(static_cast<VARIANT *>(dest), static_cast<const VARIANT *>(src));
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown *u = *static_cast<IUnknown *const *>(src);
        if (u)
            u->AddRef();
        *static_cast<IUnknown **>(dest) = u;
        return S_OK;
    }
    default:
        std::memcpy(dest, src, size);
        return S_OK;
    }
}
} // namespace

SAFEARRAY *SafeArrayCreate(VARTYPE vt, unsigned dims, const SAFEARRAYBOUND *bounds)
{
    unsigned size = ElementSize(vt);
    if (!size || dims == 0 || dims > kLcAuMaxArrayDims || !bounds)
        return nullptr;
    std::size_t n = 1;
    for (unsigned d = 0; d < dims; ++d) {
        if (bounds[d].cElements &&
            n > (std::numeric_limits<std::uint32_t>::max() / size) / bounds[d].cElements)
            return nullptr;
        n *= bounds[d].cElements;
    }
    SAFEARRAY *a = static_cast<SAFEARRAY *>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!a)
        return nullptr;
    a->cDims = static_cast<std::uint16_t>(dims);
    a->cbElements = size;
    a->vt = vt;
    for (unsigned d = 0; d < dims; ++d)
        a->rgsabound[d] = bounds[d];
    if (n) {
        // Zeroed storage is the empty value of every element type.
        a->pvData = std::calloc(n, size);
        if (!a->pvData) {
            std::free(a);
            return nullptr;
        }
    }
    return a;
}

SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, std::int32_t lowerBound, std::uint32_t count)
{
    SAFEARRAYBOUND b = {count, lowerBound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY *array)
{
    if (!array)
        return S_OK;
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    if (array->pvData)
        FreeElements(array);
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

unsigned SafeArrayGetDim(SAFEARRAY *array)
{
    return array ? array->cDims : 0;
}
unsigned SafeArrayGetElemsize(SAFEARRAY *array)
{
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *vt)
{
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = array->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *array, unsigned dim, std::int32_t *lower)
{
    if (!array || !lower)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    *lower = array->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *array, unsigned dim, std::int32_t *upper)
{
    if (!array || !upper)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND &b = array->rgsabound[dim - 1];
    std::int64_t u = std::int64_t(b.lLbound) + b.cElements - 1;
    if (u > std::numeric_limits<std::int32_t>::max())
        return DISP_E_OVERFLOW;
    *upper = static_cast<std::int32_t>(u);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY *array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == std::numeric_limits<std::uint32_t>::max())
        return E_UNEXPECTED;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY *array)
{
    if (!array)
        return E_INVALIDARG;
    if (!array->cLocks)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY *array, void **data)
{
    if (!array || !data)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(array);
    if (FAILED(hr))
        return hr;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY *array)
{
    return SafeArrayUnlock(array);
}

HRESULT SafeArrayGetElement(SAFEARRAY *array, const std::int32_t *indices, void *value)
{
    if (!array || !indices || !value)
        return E_INVALIDARG;
    char *p = ElementAt(array, indices);
    if (!p)
        return DISP_E_BADINDEX;
    return CopyElement(array->vt, array->cbElements, p, value);
}

HRESULT SafeArrayPutElement(SAFEARRAY *array, const std::int32_t *indices, const void *value)
{
    if (!array || !indices || !value)
        return E_INVALIDARG;
    char *p = ElementAt(array, indices);
    if (!p)
        return DISP_E_BADINDEX;
    // A BSTR or an interface comes as itself, every other type by address.
    const void *from = value;
    if (array->vt == VT_BSTR || array->vt == VT_UNKNOWN || array->vt == VT_DISPATCH)
        from = &value;
    // Copy first so that a failed copy leaves the old element in place.
    alignas(VARIANT) char copy[sizeof(VARIANT)];
    HRESULT hr = CopyElement(array->vt, array->cbElements, from, copy);
    if (FAILED(hr))
        return hr;
    switch (array->vt) {
    case VT_BSTR:
        SysFreeString(*reinterpret_cast<BSTR *>(p));
        break;
    case VT_VARIANT:
        VariantClear(reinterpret_cast<VARIANT *>(p));
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (IUnknown *u = *reinterpret_cast<IUnknown **>(p))
            u->Release();
        break;
    default:
        break;
    }
    std::memcpy(p, copy, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY *array, SAFEARRAY **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!array)
        return S_OK;
    SAFEARRAY *c = SafeArrayCreate(array->vt, array->cDims, array->rgsabound);
    if (!c)
        return E_OUTOFMEMORY;
    std::size_t n = Count(array);
    for (std::size_t i = 0; i < n; ++i) {
        HRESULT hr = CopyElement(array->vt, array->cbElements,
                                 static_cast<char *>(array->pvData) + i * array->cbElements,
                                 static_cast<char *>(c->pvData) + i * c->cbElements);
        if (FAILED(hr)) {
            SafeArrayDestroy(c);
            return hr;
        }
    }
    *out = c;
    return S_OK;
}
