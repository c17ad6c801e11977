// Paged archives of any content, in every page form: the header and the
// page chain are read without reading or writing outside any buffer, and
// without looping, and the page key the header brings leaves the store.
#include "LcDataSourceMemory.h"
#include "LcPager.h"
#include "licrypto.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiSystemStart();
        return 1;
    }();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    const LtNat32 keys = RlCryptoLiveKeyCount();
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(data, static_cast<LtNat32>(size));
    if (source->OpenForReading() == 0 && source->InputKindTest()) {
        LcPager *pager = source->Pager();
        if (pager->ReadHeader() == 0) {
            pager->SetFirstPageStart(5 + pager->HeaderLength(), true);
            unsigned char chunk[97];
            // Each successful read consumes bytes of a forward-only chain.
            while (pager->Read(chunk, sizeof chunk) == 0) {
            }
        }
        pager->Reset();
    }
    source->Release();
    if (RlCryptoLiveKeyCount() != keys)
        std::abort();
    return 0;
}
