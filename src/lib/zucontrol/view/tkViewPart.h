// tkViewPart: the one wrapper that an object keeps for one of its parts (a
// camera's position, a viewpoint's camera, a view's viewpoint) and hands
// out again while it still refers to that part under a valid lock; else a
// new one is made over the part, not owned, under the owner's lock.
#pragma once

#include <new>

#include "wrapper/tkWrapper.h"

// Sets *result (with a reference for the caller) to the kept wrapper of
// `part`, renewing `cache` when needed. E_FAIL when `part` is null or no
// wrapper can be made; `cache` holds one reference of its own.
template <class Wrapper>
HRESULT HandOutViewPart(Wrapper *&cache, typename Wrapper::KernelType *part, const LcOcomLockRef &lock,
                        IDispatch **result)
{
    try {
        bool reuse = false;
        if (cache && part) {
            const LcOcomLock *held = cache->GetLockRef().GetLock();
            reuse = held && held->IsValid() && cache->GetKernel() == part;
        }
        if (!reuse) {
            if (!part)
                return E_FAIL;
            Wrapper *fresh = nullptr;
            if (Wrapper::CreateInstance(&fresh) != S_OK)
                return E_FAIL;
            fresh->Attach(part, lock, false);
            if (cache)
                static_cast<typename Wrapper::InterfaceType *>(cache)->Release();
            cache = fresh;
        }
        if (result) {
            *result = static_cast<typename Wrapper::InterfaceType *>(cache);
            (*result)->AddRef();
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Drops the kept wrapper's reference.
template <class Wrapper>
void ReleaseViewPart(Wrapper *&cache)
{
    if (cache)
        static_cast<typename Wrapper::InterfaceType *>(cache)->Release();
    cache = nullptr;
}

// A new standalone wrapper (E_POINTER, E_OUTOFMEMORY or the factory's
// failure otherwise) owning a default-made kernel object under `permanent`.
template <class Wrapper>
HRESULT CreateStandaloneValue(const LcOcomLockRef &permanent, Wrapper **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto *value = new (std::nothrow) typename Wrapper::KernelType;
    if (!value)
        return E_OUTOFMEMORY;
    HRESULT hr = Wrapper::CreateInstance(out);
    if (hr != S_OK) {
        delete value;
        return hr;
    }
    (*out)->Attach(value, permanent, true);
    return S_OK;
}
