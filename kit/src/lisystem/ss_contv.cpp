// Numbered controls: a code's high half names the module whose control
// functions answer it; the last code of each kind keeps its function.
#include "ss_entry.h"
#include "ss_state.h"

namespace
{

thread_local bool t_readForType = false;

void ReportDispatch(LtStatus status, LtNat32 code)
{
    LiDiagnosticBegin(status, 204, 1);
    LiDiagnosticInt32(static_cast<int32_t>(code));
    LiDiagnosticInt32(static_cast<int32_t>(code >> 16));
    LiDiagnosticInt32(static_cast<int32_t>(code & 0xFFFF));
    LiDiagnosticEnd();
}

LtStatus ReadControl(LtNat32 code, LtData *value)
{
    RlModuleRegistry *reg = g_rlRegistry;
    // The get cache is bypassed while pseudo-threads run, as the kit's
    // threading rules ask; a hit is safe from any thread either way.
    bool useCache = !RlKitMultithreaded();
    auto get = useCache ? reinterpret_cast<LtControlGetFunc>(reg->controlGetCache.Lookup(code)) : nullptr;
    if (!get) {
        RlModuleRecord *m = RlModuleFindActive(code >> 16);
        if (!m || !m->controlGet)
            return kStFailed;
        get = m->controlGet;
        reg->controlGetCache.Store(code, reinterpret_cast<LtFunc>(get));
    }
    return get(code, value);
}

} // namespace

bool RlControlReadForType()
{
    return t_readForType;
}

LtStatus LiControlGet(LtNat32 code, LtData *value)
{
    if (!g_rlRegistry || !g_rlRegistry->initialised)
        return kStNotInit;
    LtStatus status = ReadControl(code, value);
    if (status)
        ReportDispatch(status, code);
    return status;
}

LtStatus LiControlSet(LtNat32 code, const LtData *value)
{
    if (!g_rlRegistry || !g_rlRegistry->initialised)
        return kStNotInit;
    if (!value)
        return 0x20000012;
    LtData current{};
    const bool outer = t_readForType;
    t_readForType = true;
    LtStatus status = ReadControl(code, &current);
    t_readForType = outer;
    if (status) {
        ReportDispatch(status, code);
        return status;
    }
    if (current.type != value->type) {
        RlDiagnose(0x20000012, 444,
                   {static_cast<int32_t>(value->type), static_cast<int32_t>(code),
                    static_cast<int32_t>(current.type)});
        return 0x20000012;
    }
    RlModuleRegistry *reg = g_rlRegistry;
    auto set = reinterpret_cast<LtControlSetFunc>(reg->controlSetCache.Lookup(code));
    if (!set) {
        RlModuleRecord *m = RlModuleFindActive(code >> 16);
        if (!m || !m->controlSet)
            return kStFailed;
        set = m->controlSet;
        reg->controlSetCache.Store(code, reinterpret_cast<LtFunc>(set));
    }
    return set(code, value);
}
