// tkSubValueSlot: the cache of one value embedded in a wrapper's kernel
// object (a light's colour, a clip plane's plane), handed out as a live
// value wrapper that reads and writes the embedded value in place under the
// owner's lock. The cached wrapper is reused while it is still bound to
// that value and shares the owner's current lock; otherwise a new one
// replaces it. A getter through a slot takes no lock test and answers
// E_FAIL without error information when it cannot hand a wrapper out.
#pragma once

#include "wrapper/tkWrapper.h"

template <class Value>
class tkSubValueSlot
{
public:
    tkSubValueSlot() = default;
    ~tkSubValueSlot() { Reset(); }
    tkSubValueSlot(const tkSubValueSlot &) = delete;
    tkSubValueSlot &operator=(const tkSubValueSlot &) = delete;

    // Releases the cached wrapper.
    void Reset()
    {
        if (m_cached) {
            static_cast<IDispatch *>(m_cached)->Release();
            m_cached = nullptr;
        }
    }

    // The wrapper of `embedded` (null: the owner has no kernel object) under
    // `lock`, with a reference for the caller when `result` is not null.
    HRESULT Get(typename Value::KernelType *embedded, const LcOcomLockRef &lock, IDispatch **result)
    {
        try {
            if (!Reusable(embedded, lock)) {
                if (!embedded)
                    return E_FAIL;
                Value *fresh = nullptr;
                if (Value::CreateInstance(&fresh) != S_OK)
                    return E_FAIL;
                fresh->Attach(embedded, lock, false);
                Reset();
                m_cached = fresh;
            }
            if (result) {
                *result = static_cast<IDispatch *>(m_cached);
                (*result)->AddRef();
            }
            return S_OK;
        } catch (...) {
            return E_FAIL;
        }
    }

    // The owner moved under another lock: the wrapper handed out follows it,
    // so it never outlives the value under a lock that a reset leaves valid.
    void FollowLock(const LcOcomLockRef &lock)
    {
        if (m_cached && m_cached->GetKernel()) {
            LcOcomLockRef keep(lock);
            m_cached->Attach(m_cached->GetKernel(), keep, false);
        }
    }

private:
    bool Reusable(const typename Value::KernelType *embedded, const LcOcomLockRef &lock) const
    {
        if (!m_cached || !embedded)
            return false;
        const LcOcomLock *mine = m_cached->GetLockRef().GetLock();
        return mine && mine->IsValid() && mine == lock.GetLock() && m_cached->GetKernel() == embedded;
    }

    Value *m_cached = nullptr;
};
