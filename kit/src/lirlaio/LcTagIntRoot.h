// The root tag (0xFFFFFC, "RLARoot"): its element holds every object
// written through the object-level interface; reading it hands up a cursor
// over the values of its children.
#pragma once

#include "LcTagIntBase.h"

class LcTagIntRoot : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 0xFFFFFC;
    LcTagIntRoot() : LcTagIntBase(kCode, "RLARoot", 0) {}
    LtStatus ReadBegin(LcElementFrame *) override { return 0; }
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    // The writer begins and ends the root itself.
    LtStatus Write(LcWriter *, void *, LcTagAttributes *) override { return 0x20000012; }
    void ValueFree(RlArchiveValue *record) override;
    // A cursor has one owner: it is never entered as a shared object.
    void *ValueShare(RlArchiveValue *) override { return nullptr; }
};
