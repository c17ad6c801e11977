// Fuzz target: arbitrary bytes read through the zlib filter by a typed
// stream. The read must fail cleanly or succeed, within its read limit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        return true;
    }();
    (void)started;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data), (int)size, LcUStreamBuffer::eHINT_COPY);
    LcUZFilter filter(size > 0 && (data[0] & 1) ? 64 : 65536);
    filter.SetReadLimit(16 << 20);
    LcUReadStream reader(&buffer);
    reader.AddActiveFilter(&filter);
    if (!reader.Begin(0, 0))
        return 0;
    // Read values of every width until the data ends or fails.
    std::vector<unsigned char> bytes(4096);
    for (int i = 0; i < 10000 && !reader.IsError(); ++i) {
        reader.ReadInt32();
        reader.ReadDouble();
        reader.ReadNat8Array(bytes.data(), (long)bytes.size());
    }
    reader.End(0);
    return 0;
}
