// Saved solutions read from any object stream: the bytes are a whole
// stream (header, type records, objects), read as one object of type
// 0x60002 with a file handed over, as an application that keeps its
// solution in a file of its own reads it: no count may make it allocate
// what the stream does not hold, nor read past the bytes. Seeds are streams the real writer made from a solved
// box, a stepless solution and a pending batch.
#include "liiomgr.h"
#include "limemman.h"
#include "limeshio.h"
#include "liobject.h"
#include "liradios.h"
#include "ligeom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

FILE *g_file = nullptr;
const unsigned char kKept[] = {'k', 'e', 'p', 't'};

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryObject);
    LiInstallModule(LiEntryIOManager);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryRadiosity);
    LiInstallModule(LiEntryMeshIO);
    LiSystemStart();
    g_file = std::tmpfile();
    return g_file != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started || size > (1u << 20))
        return 0;
    // The file starts each run with a content of its own.
    if (std::freopen(nullptr, "w+b", g_file) != g_file || std::fwrite(kKept, 1, 4, g_file) != 4)
        std::abort();
    std::vector<unsigned char> bytes(data, data + size);
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    LtStatus status = RlObjectStreamHeader(s);
    if (!(status & 2))
        status |= LiDataObjectRead(0x60002, &g_file, s);
    RlObjectStreamClose(s, false);
    (void)status;
    return 0;
}
