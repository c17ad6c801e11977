// A caller-defined tag class: entity classes and other kit modules give
// their elements meaning through seven optional callbacks.
#pragma once

#include "LcTagIntBase.h"

typedef LtStatus (*RlTagBeginReadFunc)(LcElementFrame *element);
typedef LtStatus (*RlTagEndReadFunc)(LcElementFrame *element, LtStatus elementStatus);
typedef LtStatus (*RlTagWriteFunc)(LcWriter *writer, void *value, LcTagAttributes *attributes);
typedef void (*RlTagFreeValueFunc)(RlArchiveValue *record);
typedef void *(*RlTagShareValueFunc)(RlArchiveValue *record);
typedef LtStatus (*RlTagPreservedExchangeFunc)(RlArchiveValue *record, int store, LcUnknownElement **kept);
typedef LtStatus (*RlTagCallerOperationFunc)(uintptr_t, uintptr_t, uintptr_t);

// Members start as null, and LcTagIntUser tests the one it needs before calling it, so a tag may
// supply whichever subset it has a use for.
struct RlTagUserCallbacks
{
    RlTagBeginReadFunc beginRead = nullptr;
    RlTagEndReadFunc endRead = nullptr;
    RlTagWriteFunc write = nullptr;
    // Runs in place of the base class's freeing, not in addition to it.
    RlTagFreeValueFunc freeValue = nullptr;
    RlTagShareValueFunc shareValue = nullptr;
    RlTagPreservedExchangeFunc preservedExchange = nullptr;
    RlTagCallerOperationFunc callerOperation = nullptr;
};

class LcTagIntUser : public LcTagIntBase
{
public:
    // The code is cut to its low 24 bits, so 0x01000041 registers as 0x41. The callbacks are
    // copied, so the caller's struct may go away, but the functions it names must stay callable
    // while the tag exists.
    LcTagIntUser(LtNat32 code, const char *name, LtNat32 version, const RlTagUserCallbacks &callbacks)
        : LcTagIntBase(static_cast<int32_t>(code & 0xFFFFFF), name, version), m_callbacks(callbacks)
    {}
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *record) override;
    void *ValueShare(RlArchiveValue *record) override;
    // Tied to shareValue, so the answer changes with the callback that ValueShare would use.
    bool SharesByHold() const override { return m_callbacks.shareValue != nullptr; }
    LtStatus PreservedExchange(RlArchiveValue *record, int store, LcUnknownElement **kept) override;
    LtStatus CallerOperation(uintptr_t a, uintptr_t b, uintptr_t c) override;
    int IsUserTag() const override { return 1; }

private:
    RlTagUserCallbacks m_callbacks;
};
