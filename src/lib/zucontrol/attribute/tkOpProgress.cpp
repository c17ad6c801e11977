/*
 * Passes a plug-in's progress to the kernel after a read check of the lock, and inverts the
 * reporter's go-on answer into cancelled.
 */
#include "attribute/tkOpProgress.h"

#include "progress/LcOpProgress.h"

HRESULT tkOpProgress::Progress(double fraction_done, VARIANT_BOOL *cancelled)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        LcOpProgress *reporter = GetKernel();
        if (!reporter)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *cancelled = reporter->Progress(fraction_done) ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    });
}
