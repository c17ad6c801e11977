// Progress: reports filtered per module and passed to the progress callback.
#include "ss_state.h"

namespace
{

// Reports a failed control read with the control, the module and the upper half of the control:
// 0x30100 adds 3 as the last number.
void ReportDispatch(LtStatus status, LtNat32 control, LtNat32 module)
{
    LiDiagnosticBegin(status, 204, 1);
    LiDiagnosticInt32(static_cast<int32_t>(control));
    LiDiagnosticInt32(static_cast<int32_t>(module));
    LiDiagnosticInt32(static_cast<int32_t>(control >> 16));
    LiDiagnosticEnd();
}

// Module 0 is answered by module 1. A module's own reader takes precedence over the record's
// fields. Without a reader, a control other than 0x100 or 0x200 succeeds and leaves value as it
// came in.
LtStatus ReadProgressControl(LtNat32 module, LtNat32 control, LtData *value)
{
    RlModuleRecord *m = RlModuleFindActive(module == 0 ? 1 : module);
    if (!m)
        return kStFailed;
    if (m->progressGet)
        return m->progressGet(control, value);
    if (control == 0x100) {
        value->type = LtTypeBoolean;
        value->value.n32 = m->progressEnable;
    } else if (control == 0x200) {
        value->type = LtTypeBitfield;
        value->value.n32 = m->progressMask;
    }
    return 0;
}

void StoreDefault(RlModuleRecord *m, LtNat32 control, const LtData *value)
{
    if (control == 0x100)
        m->progressEnable = value->value.n32;
    else if (control == 0x200)
        m->progressMask = value->value.n32;
}

} // namespace

LtStatus RlProgressInitialise()
{
    g_rlState->progressPassThrough = 0;
    return 0;
}

LtStatus RlProgressCallbackNone(LtNat32, const LtData *)
{
    return 0;
}

// The upper 16 bits of code name the module, and the low byte is compared with its mask.
LtStatus LiProgress(LtNat32 code, const LtData *progress)
{
    RlSystemState *st = g_rlState;
    if (!st || !g_rlRegistry)
        return kStNotInit;
    auto callback = reinterpret_cast<LtProgressFunc>(st->slots[0xC]);
    // Pass-through skips the module filters and sends the bare module number. Progress that is
    // absent or not a float or double becomes -1.0.
    if (st->progressPassThrough) {
        LtData fraction{};
        if (progress && (progress->type == LtTypeFloat || progress->type == LtTypeDouble)) {
            fraction = *progress;
        } else {
            fraction.type = LtTypeDouble;
            fraction.value.d = -1.0;
        }
        return callback ? callback(code >> 16, &fraction) : 0;
    }
    RlModuleRecord *m = RlModuleFind(code >> 16);
    if (!m || !m->installed || !m->progressEnable)
        return 0;
    // Mask bit 0 demands bit 0 in the code; the other mask bits need at least one match. With mask
    // 0x03, code 0x20003 passes and 0x20002 is dropped.
    if (!(code & 1u) && (m->progressMask & 1u))
        return 0;
    if (!(code & 0xFEu & m->progressMask))
        return 0;
    return callback ? callback(code, progress) : 0;
}

LtStatus LiProgressControlGet(LtNat32 module, LtNat32 control, LtData *value)
{
    if (!g_rlRegistry)
        return kStNotInit;
    if (!value)
        return 0x20000012;
    LtStatus status = ReadProgressControl(module, control, value);
    if (status)
        ReportDispatch(status, control, module);
    return status;
}

LtStatus LiProgressControlSet(LtNat32 module, LtNat32 control, const LtData *value)
{
    if (!g_rlRegistry)
        return kStNotInit;
    if (!value)
        return 0x20000012;
    LtData current{};
    // Reading first supplies the type that value must have. It also shows that a non-zero module
    // is active, which the code below relies on when it uses the record directly.
    LtStatus status = ReadProgressControl(module, control, &current);
    if (status) {
        ReportDispatch(status, control, module);
        return status;
    }
    if (current.type != value->type) {
        RlDiagnose(0x20000012, 444,
                   {static_cast<int32_t>(value->type), static_cast<int32_t>(control),
                    static_cast<int32_t>(current.type)});
        return 0x20000012;
    }
    if (module != 0) {
        RlModuleRecord *m = RlModuleFindActive(module);
        if (m->progressSet)
            return m->progressSet(control, value);
        StoreDefault(m, control, value);
        return 0;
    }
    LtStatus result = 0;
    // Module 0 means all active modules, so counting starts at 1. Statuses are combined, and one
    // failure does not stop the rest.
    for (LtNat32 n = 1; n < g_rlRegistry->tableSize; ++n) {
        RlModuleRecord *m = RlModuleFindActive(n);
        if (!m)
            continue;
        if (m->progressSet)
            result |= m->progressSet(control > 0xFFFF ? (n << 16) | (control & 0xFFFF) : control, value);
        StoreDefault(m, control, value);
    }
    return result;
}

const char *LiProgressGetProcessString(LtNat32 module, void *argument)
{
    RlModuleRecord *m = module ? RlModuleFindActive(module) : nullptr;
    if (!m || !m->processString)
        return "Unknown";
    // A process the module has no name for reads as the module answers
    // it (null); "Unknown" is kept for a module that names no processes.
    return m->processString(argument);
}
