// tkWrapperCore: what every automation wrapper holds — its kernel object,
// the lock reference it shares with the wrappers made under the same lock,
// the own flag and the process and thread that made or last bound it — and
// the identities it hands to scripts.
//
// Identities crossing the automation boundary (`tkHandle`, `tkID`, `tkLock`,
// `tkInit`) are keys of handle tables, never addresses: a kernel object has
// one key while any wrapper is bound to it (so two wrappers of one object
// answer the same id), and each wrapper's lock reference has a key of its
// own while the wrapper lives. A key that was never handed out, or whose
// object went, finds nothing.
//
// Every wrapper bound to an object is listed with it, so that a wrapper that
// deletes an object it owns detaches every other wrapper of that object (a
// box's corner views included) instead of leaving them on freed memory.
#pragma once

#include <cstdint>

#include "base/LcAuTypes.h"
#include "lock/LcOcomLockRef.h"

// {6B0F3E2C-1D7A-4C55-9E1B-8A2F4C6D0E31}: answered by every wrapper of this
// library and named in no type library. It gives the wrapper core itself, so
// the library finds the kernel object behind an argument by its full pointer
// rather than by the 32-bit key scripts see.
constexpr IID IID_tkWrapperCoreInternal = {
    0x6B0F3E2C, 0x1D7A, 0x4C55, {0x9E, 0x1B, 0x8A, 0x2F, 0x4C, 0x6D, 0x0E, 0x31}};

class tkWrapperCore
{
public:
    // `type` names the kernel type; keys of another type are refused.
    explicit tkWrapperCore(const char *type);
    virtual ~tkWrapperCore();
    tkWrapperCore(const tkWrapperCore &) = delete;
    tkWrapperCore &operator=(const tkWrapperCore &) = delete;

    void *GetKernelObject() const { return m_kernel; }
    const LcOcomLockRef &GetLockRef() const { return m_lock; }
    bool GetOwn() const { return m_own; }
    std::uint32_t GetProcess() const { return m_process; }
    std::uint32_t GetThread() const { return m_thread; }
    const char *GetKernelType() const { return m_type; }

    // A container took the wrapper's object over: the wrapper shares the
    // lock of the collection that shows the container from now on.
    void ShareLock(const LcOcomLockRef &lock) { m_lock = lock; }

    // The key of the bound object (0 when unbound) and of this wrapper's
    // lock reference.
    std::uint32_t GetObjectKey() const;
    std::uint32_t GetLockKey() const { return m_lock_key; }

    // The object of a live key of `type`; null for any other key. With
    // `permanentOnly`, only an object that a wrapper under a permanent lock
    // is bound to (one whose life the automation layer keeps track of, not
    // a kernel object that a state reset may take away).
    static void *FindObject(std::uint32_t key, const char *type, bool permanentOnly = false);
    // The lock reference of a live wrapper's lock key; null for any other.
    static const LcOcomLockRef *FindLockRef(std::uint32_t key);
    // Detaches every wrapper bound to `object` except `keep` (the object is
    // about to be freed), whatever kernel type it wraps there.
    static void DetachAll(void *object, const tkWrapperCore *keep);
    // The wrapper core behind an automation object of this library; null
    // for any other object. Not counted: the caller holds `object`.
    static tkWrapperCore *Of(IUnknown *object);
    // Whether a member that reads the kernel object would pass its prologue
    // now: bound, with a valid lock.
    bool IsUsable() const;
    // The current process and thread ids.
    static std::uint32_t CurrentProcess();
    static std::uint32_t CurrentThread();

protected:
    // Binds to `object` (null unbinds) and records the current process and
    // thread; the previous object is not deleted here.
    void Bind(void *object);
    void SetOwn(bool own) { m_own = own; }
    void SetLockRef(const LcOcomLockRef &lock) { m_lock = lock; }

private:
    friend struct tkWrapperRegistry;
    const char *m_type;
    void *m_kernel = nullptr;
    LcOcomLockRef m_lock;
    bool m_own = true;
    std::uint32_t m_process;
    std::uint32_t m_thread;
    std::uint32_t m_lock_key = 0;
};
