// Feeds arbitrary files to a review kernel as published documents on disk,
// their geometry pages decoded ahead on the decoding threads and read on
// the reading thread: every page must read alike both ways, without a
// crash, a hang or a leak. The road is TkPagesAheadFuzz.h's; the input is
// written to a folder the target makes and removes.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "TkKernelFuzzStart.h"
#include "TkPagesAheadFuzz.h"

namespace
{

std::string s_folder;
std::string s_file;

void RemoveFolder()
{
    unlink(s_file.c_str());
    rmdir(s_folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = [] {
        TkKernelFuzzStart();
        const char *tmp = getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-fuzz-pages-ahead-XXXXXX";
        if (!mkdtemp(folder.data()))
            abort();
        s_folder = folder;
        s_file = folder + "/input.tkd";
        atexit(RemoveFolder);
        return 1;
    }();
    (void)started;
    TkPagesAheadFuzz(data, size, s_file);
    return 0;
}
