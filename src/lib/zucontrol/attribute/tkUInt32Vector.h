// tkUInt32Vector: a list of indices for scripts, one-based in arrays and
// zero-based in the kernel's LcUInt32Vector. `ArrayData` put appends; a
// refused element raises 508 and what was appended before it stays.
#pragma once

#include "ItkUInt32Vector.h"
#include "container/LcUInt32Vector.h"
#include "wrapper/tkWrapper.h"

class tkUInt32Vector : public tkWrapper<tkUInt32Vector, ItkUInt32Vector, LcUInt32Vector>
{
public:
    static constexpr const char16_t *kObjectName = u"tkUInt32Vector";
    static constexpr const char *kKernelType = "LcUInt32Vector";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkUInt32VectorTable; }

    tkUInt32Vector() : tkWrapper(Table()) {}

    HRESULT put_ArrayData(VARIANT value) override;
    HRESULT get_ArrayData(VARIANT *result) override;
    // A new owned copy under the permanent lock.
    HRESULT Copy(VARIANT *result) override;
};
