// tkOpProgress: the kernel's progress reporter of an operation handed to an
// automation plug-in. The plug-in reports the fraction done and learns
// whether the operation has been cancelled. The reporter belongs to the
// operation: the wrapper never deletes it.
#pragma once

#include "ItkOpProgress.h"
#include "wrapper/tkWrapper.h"

class LcOpProgress;

class tkOpProgress : public tkWrapper<tkOpProgress, ItkOpProgress, LcOpProgress>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpProgress";
    static constexpr const char *kKernelType = "LcOpProgress";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(LcOpProgress *) {}
    static const LcAuMemberTable &Table() { return kItkOpProgressTable; }

    tkOpProgress() : tkWrapper(Table()) {}

    // Passes the fraction on unchanged; `cancelled` is VARIANT_FALSE while
    // the reporter answers that the operation may go on (non-zero) and
    // VARIANT_TRUE once it answers 0. 500 after tkInvalidate.
    HRESULT Progress(double fraction_done, VARIANT_BOOL *cancelled) override;
};
