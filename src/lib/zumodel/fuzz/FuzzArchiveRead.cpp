// Feeds arbitrary bytes to the object archive's reader: the whole stream
// (configuration line, compressed or not, objects, names, drawing-layer
// nodes) must be refused or read without a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TkArchiveFuzz.h"

#define TK_SCENE_FIXTURE_IMPLEMENTATION
#include "../tests/support/TkSceneFixture.h"
#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    TkSceneClasses::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    std::vector<unsigned char> bytes(data, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    // Bounded inflation: a small input cannot expand without limit.
    archive.GetZFilter()->SetReadLimit(64 << 20);
    LcOaBase *root = archive.ReadRoot();
    LcOaBase::TakeAndRelease(root);
    return 0;
}
