// LcAuUnknown: the reference-counted interface every automation object
// answers, and LcAuRefCounted, the thread-safe count most objects share.
// QueryInterface hands out an interface by its identifier with one
// reference added; Release deletes the object at 0.
#pragma once

#include <atomic>

#include "base/LcAuTypes.h"

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void **out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Counting shared by the layer's objects: AddRef and Release may come from
// any thread.
class LcAuRefCounted
{
protected:
    std::uint32_t AddRefImpl() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count after the release; the caller deletes the object at 0.
    std::uint32_t ReleaseImpl() { return m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<std::uint32_t> m_refs{1};
};

// Owning pointer to an interface: releases what it holds.
template <class T>
class LcAuPtr
{
public:
    LcAuPtr() = default;
    // Takes over a reference the caller owns.
    static LcAuPtr Adopt(T *p)
    {
        LcAuPtr r;
        r.m_p = p;
        return r;
    }
    // Shares `p`, adding a reference.
    explicit LcAuPtr(T *p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    LcAuPtr(const LcAuPtr &o) : LcAuPtr(o.m_p) {}
    LcAuPtr(LcAuPtr &&o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    LcAuPtr &operator=(LcAuPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~LcAuPtr()
    {
        if (m_p)
            m_p->Release();
    }
    T *Get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Address for an out-argument; releases what was held.
    T **Out()
    {
        *this = LcAuPtr();
        return &m_p;
    }
    T *Detach()
    {
        T *p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T *m_p = nullptr;
};
