// LcOieTearOff: a cached wrapper that an adaptor hands to its plug-in call
// after call. The cached wrapper is handed out again while it is usable and
// still bound to the kernel object wanted now; otherwise a new wrapper of
// the class is bound to that object, not owned, under `lock` and replaces
// it. A wrapper invalidated by a state reset is therefore replaced, and a
// missing kernel object or lock gives E_FAIL (the plug-in then gets null).
#pragma once

#include "dispatch/LcAuUnknown.h"
#include "lock/LcOcomLockRef.h"
#include "wrapper/tkWrapperCore.h"

template <class Wrapper, class Kernel>
HRESULT LcOieTearOff(LcAuPtr<IDispatch> &cache, Kernel *object, const LcOcomLockRef &lock, IDispatch **out)
{
    if (out)
        *out = nullptr;
    try {
        const tkWrapperCore *core = cache ? tkWrapperCore::Of(cache.Get()) : nullptr;
        if (!core || !core->IsUsable() || core->GetKernelObject() != static_cast<const void *>(object)) {
            if (!object || !lock.GetLock())
                return E_FAIL;
            Wrapper *made = nullptr;
            if (Wrapper::CreateInstance(&made) != S_OK || !made)
                return E_FAIL;
            auto held = LcAuPtr<IDispatch>::Adopt(static_cast<typename Wrapper::InterfaceType *>(made));
            if (!made->Attach(object, lock, false))
                return E_FAIL;
            cache = held;
        }
        if (out) {
            *out = cache.Get();
            (*out)->AddRef();
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
