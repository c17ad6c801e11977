// Archives of argument definitions of any content: reading never reads
// outside a buffer, never hangs and leaks nothing; a definition that reads
// back is written again and destroyed.
#include "LcDataSourceMemory.h"
#include "LcValueRing.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "lirlaio.h"

LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiInstallModule(LiEntryRLAIO);
        LiInstallModule(LiEntryIOManager);
        LiSystemStart();
        return 1;
    }();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(data, static_cast<LtNat32>(size));
    RlArchiveValue out;
    RlArchiveReadValue(source, &out);
    source->Release();
    if (out.code == 0x10001 && out.value) {
        auto *again = new LcDataSourceMemory;
        RlArchiveWriteValue(again, &out);
        again->Release();
    }
    LcValueRing::FreeValue(out);
    return 0;
}
