// A tag that an archive's tag dictionary declared and nothing here knows:
// raw, so its elements are kept whole as LcUnknownElement records and
// written back as they were read.
#pragma once

#include "LcTagIntBase.h"

class LcTagIntUnknown : public LcTagIntBase
{
public:
    LcTagIntUnknown(LtNat32 code, const char *name, LtNat32 version)
        : LcTagIntBase(static_cast<int32_t>(code & 0xFFFFFF), name, version)
    {
        m_raw = 1;
    }
    LtStatus ReadBegin(LcElementFrame *) override { return 0x20000012; }
    LtStatus ReadEnd(LcElementFrame *, LtStatus) override { return 0x20000012; }
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *record) override;
    void *ValueShare(RlArchiveValue *record) override;
    bool SharesByHold() const override { return true; }
};
