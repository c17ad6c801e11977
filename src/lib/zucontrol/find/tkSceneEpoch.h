// tkSceneEpoch: which scene a standalone object's path links belong to.
// Links live in the scene: when the scene is replaced they are freed, while
// an object under the permanent lock (a selection or find specification a
// script made) stays valid. Such an object notes the lock set's generation
// when it takes links and drops its links once the generation moved on,
// before anything reads them.
#pragma once

#include "lock/LcOcomLockSet.h"
#include "wrapper/tkWrapper.h"

class tkSceneEpoch
{
public:
    // The generation of the lock set of `lock`'s state; 0 without one.
    static unsigned long long Current(const LcOcomLockRef &lock)
    {
        LcOpState *state = lock.GetState();
        LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
        return set ? set->GetGeneration() : 0;
    }
    void Note(const LcOcomLockRef &lock) { m_seen = Current(lock); }
    // True (once) when the scene was replaced since the last note.
    bool Moved(const LcOcomLockRef &lock)
    {
        unsigned long long now = Current(lock);
        if (now == m_seen)
            return false;
        m_seen = now;
        return true;
    }

private:
    unsigned long long m_seen = 0;
};

// The kernel object of an argument `object` that must be a `Wrapper` (500
// otherwise). A wrapper of this process is refreshed first, so that links of
// a replaced scene are dropped before the caller reads them.
template <class Wrapper>
typename Wrapper::KernelType *RefreshedArgument(IDispatch *object, REFIID iid)
{
    if (!object)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    typename Wrapper::KernelType *kernel = Wrapper::Unwrap(object, true);
    typename Wrapper::InterfaceType *itf = nullptr;
    if (object->QueryInterface(iid, reinterpret_cast<void **>(&itf)) == S_OK && itf) {
        if (auto *w = dynamic_cast<Wrapper *>(itf))
            w->Refresh();
        itf->Release();
    }
    if (!kernel)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return kernel;
}
