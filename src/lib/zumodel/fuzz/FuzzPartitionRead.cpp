// Feeds arbitrary bytes to the partition's document reader: the record with
// its graph, run paths, core shape records (geometry references, run
// transforms, appearances) and the runtime hierarchy over them, then
// updates and writes what came back. Each input must be refused or read
// without a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TkArchiveFuzz.h"

#include "archive/LcOaArchive.h"
#include "attribute/LcOaTransform.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOaArchive::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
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
    archive.GetZFilter()->SetReadLimit(64 << 20);
    if (!archive.BeginRead(0))
        return 0;
    LcOaBase *object = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaPartition::GetClassType());
    if (object)
        object->Ref();
    const int ok = archive.EndRead(0) && object;
    if (ok) {
        LcOaPartition *partition = static_cast<LcOaPartition *>(object);
        partition->Update(LcOaPartition::eUPDATE_IF_NEEDED);
        LcUStreamBuffer out;
        LcOaArchive writer(&out);
        if (writer.BeginWrite(0)) {
            LcOaBase::Write(&writer, partition);
            writer.EndWrite();
        }
    }
    if (object)
        object->Unref();
    return 0;
}
