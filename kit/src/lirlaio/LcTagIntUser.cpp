/*
 * Forwards tag operations to the caller's callbacks and answers for those that are null: reading
 * succeeds without doing anything, freeing and sharing fall to LcTagIntBase, and the other
 * operations return a fixed nonzero status.
 */
#include "LcTagIntUser.h"

LtStatus LcTagIntUser::ReadBegin(LcElementFrame *element)
{
    return m_callbacks.beginRead ? m_callbacks.beginRead(element) : 0;
}

LtStatus LcTagIntUser::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    return m_callbacks.endRead ? m_callbacks.endRead(element, elementStatus) : 0;
}

LtStatus LcTagIntUser::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // Bit 2 is what the other tags test for as failure, so a tag without this callback can be read
    // but not written.
    return m_callbacks.write ? m_callbacks.write(writer, value, attributes) : 2;
}

void LcTagIntUser::ValueFree(RlArchiveValue *record)
{
    if (m_callbacks.freeValue)
        m_callbacks.freeValue(record);
    else
        LcTagIntBase::ValueFree(record);
}

void *LcTagIntUser::ValueShare(RlArchiveValue *record)
{
    return m_callbacks.shareValue ? m_callbacks.shareValue(record) : LcTagIntBase::ValueShare(record);
}

LtStatus LcTagIntUser::PreservedExchange(RlArchiveValue *record, int store, LcUnknownElement **kept)
{
    return m_callbacks.preservedExchange ? m_callbacks.preservedExchange(record, store, kept) : 256;
}

LtStatus LcTagIntUser::CallerOperation(uintptr_t a, uintptr_t b, uintptr_t c)
{
    return m_callbacks.callerOperation ? m_callbacks.callerOperation(a, b, c) : 0x20000000;
}
