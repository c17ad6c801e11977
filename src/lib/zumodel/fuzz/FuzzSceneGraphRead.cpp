// Feeds arbitrary bytes to the readers of the scene graph's classes: nodes,
// groups, transform attributes, run transforms and lights, read one object
// after another from one document. Each must be refused or read without a
// crash, a hang or a leak; a group may never come back holding itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/LcOaArchive.h"
#include "attribute/LcOaTransform.h"
#include "error/LcUError.h"
#include "light/LcOaLight.h"
#include "memory/LcUMemory.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"
#include "transform/LcOaRunTransform.h"

namespace
{

// Objects after the first are read only up to this many per input.
constexpr int kMaxObjects = 64;

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

int Start()
{
    // Objects from malloc rather than the allocator's arenas, so that the
    // leak checker sees one that a failed read drops.
    LcUMemory::SetForceMalloc(1);
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcOaArchive::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcOaRunTransform::Initialise();
    LcOaLight::Initialise();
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
    if (!archive.BeginRead(0))
        return 0;
    // Every object stays held until the read ends: later objects may refer
    // back to earlier ones.
    std::vector<LcOaBase *> held;
    for (int i = 0; i < kMaxObjects; ++i) {
        LcOaBase *object = LcOaBase::Read(archive.GetReadStream());
        if (!object)
            break;
        object->Ref();
        held.push_back(object);
    }
    archive.EndRead(0);
    for (LcOaBase *object : held)
        object->Unref();
    return 0;
}
