// Opens random ".rla" files in the archive manager and the library
// browser. The rules are ArchiveFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "ArchiveFuzz.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "FuzzStart.h"

#include <cstdlib>
#include <string>

namespace
{
std::string g_folder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    WlFuzzStart(argc, argv);
    char pattern[] = "/tmp/wlarchivefuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    if (!LiEntityCreateSession("fuzz", nullptr))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzArchives(data, size, g_folder) != 0)
        std::abort();
    return 0;
}
