// Asks four yes/no/cancel questions through the session manager's console
// message handler and prints each answer: the handler prints the question
// and reads the reply from standard input.
#include "FakeKitModules.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "limemman.h"
#include "lirlaio.h"
#include "lisesman.h"

#include <cstdio>

int main()
{
    if (LiSystemInitialise() != 0)
        return 1;
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryIOManager, FakeViewEntry,
                              FakeJpegDriverEntry, FakeObjectEntry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return 1;
    if (LiSystemStart() != 0 || LiSessionManagerInitialise(0) != 0)
        return 1;
    const char *questions[] = {"Keep the first?", "Keep the second?", "Keep the third?", "Keep the fourth?"};
    for (const char *q : questions) {
        LtData text{};
        text.type = LtTypeString;
        text.value.str = q;
        LtStatus answer = LiSessionNotify(nullptr, 5, 2, nullptr, 1, &text);
        std::printf("answer %u\n", answer);
        std::fflush(stdout);
    }
    return LiSystemTerminate() == 0 ? 0 : 1;
}
