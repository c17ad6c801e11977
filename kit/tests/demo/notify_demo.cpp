// Asks four yes/no/cancel questions through the session manager's console
// message handler and prints each answer: the handler prints the question
// and reads the reply from standard input.
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "limemman.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lisesman.h"

#include <cstdio>

int main()
{
    if (LiSystemInitialise() != 0)
        return 1;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryDriver, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryView, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return 1;
    if (LiSystemStart() != 0)
        return 1;
    // The shader index the build compiled beside the library, loaded
    // without its announcements reaching the console.
    LtData index{};
    index.type = LtTypeString;
    index.value.str = ZURTKIT_SHADER_INDEX;
    LtData console{}, quiet{};
    LiControlGet(0x170003, &console);
    quiet.type = LtTypeFunc;
    quiet.value.func = reinterpret_cast<LtFunc>(
        +[](void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32) { return 0; });
    LiControlSet(0x170003, &quiet);
    if (LiControlSet(0x170010, &index) != 0 || LiSessionManagerInitialise(0) != 0)
        return 1;
    LiControlSet(0x170003, &console);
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
