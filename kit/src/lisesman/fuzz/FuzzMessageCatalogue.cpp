// Message catalogues of any bytes: each input is written as a catalogue
// (and as the file it may include) in a folder of the session's search
// paths, loaded into a table and looked up by the numbers it may define;
// every input ends in a loaded or failed table, never a crash or a leak.
// The kit starts once for the run; each input's table is destroyed after
// its lookups, so every table and file of one input is closed before the
// next and no input sees another's texts.
#include "../bench/BenchSessionKit.h"
#include "ligeom.h"
#include "sn_msgs.h"
#include "sn_strng.h"

#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string &FolderName()
{
    static std::string folder;
    return folder;
}

// The files the inputs were written as, and the folders, go when the run
// ends.
void RemoveFolder()
{
    const std::string &folder = FolderName();
    for (const char *file : {"/english_us/fuzz", "/english_us/part"})
        std::remove((folder + file).c_str());
    rmdir((folder + "/english_us").c_str());
    rmdir(folder.c_str());
}

// The session's text encoding when the kit had started.
int &StartEncoding()
{
    static int encoding = 0;
    return encoding;
}

std::string Folder()
{
    if (FolderName().empty()) {
        char name[] = "/tmp/fuzz-messages-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        FolderName() = name;
        std::atexit(RemoveFolder);
        mkdir((std::string(name) + "/english_us").c_str(), 0700);
    }
    return FolderName();
}

void Write(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

// The kit lives for the whole run, started before the first input, with
// the inputs' folder first on its search paths.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static const std::string folder = Folder();
    if (LiSystemInitialise() != 0)
        std::abort();
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, benchkit::ViewEntry,
          benchkit::JpegEntry, LiEntryGeometry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            std::abort();
    if (LiSystemStart() != 0)
        std::abort();
    LtData directory{};
    directory.type = LtTypeString;
    directory.value.str = folder.c_str();
    if (LiControlSet(0x170007, &directory) != 0)
        std::abort();
    StartEncoding() = RlSessionGetTextEncoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string folder = Folder();
    Write(folder + "/english_us/fuzz", data, size);
    // The second half again, as a file the first may include.
    Write(folder + "/english_us/part", data + size / 2, size - size / 2);
    RlMessageTable *t = RlMessageTableCreate(9, 4, 0, "fuzz", kRlMessagesGivenDirectoryFirst);
    if (!t)
        std::abort();
    RlMessageTableLoad(t, "english_us");
    char out[64];
    for (LtNat32 number : {0u, 1u, 2u, 7u, 12u, 100u, 4012u, 8191u, 8192u}) {
        RlMessageLookup("fuzz", number, nullptr, 0);
        RlMessageLookup("fuzz", number, out, sizeof out);
    }
    if (RlMessageTableDestroy(t) != 0)
        std::abort();
    // A "string-type" line switches the session's encoding; the next input
    // starts from the kit's own again.
    RlSessionSetTextEncoding(StartEncoding());
    return 0;
}
