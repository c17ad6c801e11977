/*
 * Remembers control values as first read and writes them back through the kit's control calls.
 * Changes go through Keep first, so a control is set only once its old value is held.
 */
#include "RlIIRSavedControls.h"

#include <new>

RlIIRSavedControls::RlIIRSavedControls(std::initializer_list<LtNat32> codes)
{
    for (LtNat32 code : codes)
        Keep(code);
}

bool RlIIRSavedControls::Holds(LtNat32 code) const
{
    for (const Kept &k : m_kept)
        if (k.code == code)
            return true;
    return false;
}

LtStatus RlIIRSavedControls::Keep(LtNat32 code)
{
    if (Holds(code))
        return 0;
    LtData value{};
    const LtStatus status = LiControlGet(code, &value);
    if (status)
        return status;
    try {
        m_kept.push_back({code, value});
    } catch (const std::bad_alloc &) {
        return 0x20000006;
    }
    return 0;
}

LtStatus RlIIRSavedControls::Change(LtNat32 code, const LtData &value)
{
    // If the old value cannot be read or stored, the control stays untouched.
    if (LtStatus status = Keep(code))
        return status;
    return LiControlSet(code, &value);
}

LtStatus RlIIRSavedControls::Restore()
{
    LtStatus result = 0;
    for (auto k = m_kept.rbegin(); k != m_kept.rend(); ++k) {
        const LtStatus status = LiControlSet(k->code, &k->value);
        // A failed write does not stop the remaining controls from being restored.
        if (status && !result)
            result = status;
    }
    m_kept.clear();
    return result;
}
