// Entry of the crypto module (module 152): its lifecycle, its one callback
// and its messages.
#include "cr_encd.h"
#include "cr_vars.h"
#include "ss_entry.h"

#include <string.h>

namespace
{

RlCryptoModuleState g_state;

LtStatus Start()
{
    return 0;
}

LtStatus CallBackGet(int set, LtNat32 code, LtFunc *value)
{
    if (set || code != 0x98002B || !value)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(RlCryptoChooseAlgorithm);
    return 0;
}

} // namespace

RlCryptoModuleState &RlCryptoState()
{
    return g_state;
}

void RlCryptoMessage(const char *text)
{
    LiDiagnosticBegin(0x10000000, 106, 152);
    LiDiagnosticString(text);
    LiDiagnosticEnd();
}

LtStatus RlCryptoModuleInitialise()
{
    if (g_state.shaContexts)
        return 0x20000012;
    g_state.generators = nullptr;
    LtStatus status = 0;
    if (!(g_state.shaContexts = LiFreeListCreate(0x980001, RlSha512ContextSize())))
        status |= 0x20000006;
    status |= RlCryptoKeyStoreInitialise();
    return status;
}

LtStatus RlCryptoModuleTerminate()
{
    RlCryptoKeyStoreTerminate();
    if (g_state.shaContexts)
        LiFreeListDestroy(g_state.shaContexts);
    g_state.shaContexts = nullptr;
    RlIsaacDestroyAll();
    RlBlowfishForgetSchedule();
    explicit_bzero(g_state.keyBytes, sizeof g_state.keyBytes);
    explicit_bzero(g_state.randomBytes, sizeof g_state.randomBytes);
    explicit_bzero(g_state.randomVector, sizeof g_state.randomVector);
    explicit_bzero(g_state.exportBytes, sizeof g_state.exportBytes);
    explicit_bzero(g_state.exportText, sizeof g_state.exportText);
    return 0;
}

LtStatus LiEntryCrypto(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 152},
        .initialise = RlCryptoModuleInitialise,
        .name = "licrypto",
        .terminate = RlCryptoModuleTerminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = CallBackGet,
        .version = {LtTypeNat32, 0x07041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D83A},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
