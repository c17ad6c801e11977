// Fuzz target: arbitrary bytes read through the zlib filter by a typed
// stream. The read must fail cleanly or succeed, within its read limit, and
// read alike whether the filter inflates on a thread of its own or not.
#include <cstddef>
#include <cstdlib>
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

namespace
{

struct Outcome
{
    std::vector<unsigned char> bytes;
    int error = 0;
    int ended = 0;
};

// Reads values of every width until the data end or fail, the filter
// inflating on a thread of its own or not.
Outcome Read(const uint8_t *data, size_t size, int thread)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data), (int)size, LcUStreamBuffer::eHINT_COPY);
    LcUZFilter filter(size > 0 && (data[0] & 1) ? 64 : 65536);
    filter.SetReadLimit(16 << 20);
    filter.SetReadThread(thread);
    LcUReadStream reader(&buffer);
    reader.AddActiveFilter(&filter);
    Outcome out;
    if (!reader.Begin(0, 0)) {
        out.error = -1;
        return out;
    }
    std::vector<unsigned char> bytes(4096);
    for (int i = 0; i < 10000 && !reader.IsError(); ++i) {
        const int value = reader.ReadInt32();
        const double real = reader.ReadDouble();
        reader.ReadNat8Array(bytes.data(), (long)bytes.size());
        if (reader.IsError())
            break;
        const unsigned char *v = reinterpret_cast<const unsigned char *>(&value);
        const unsigned char *r = reinterpret_cast<const unsigned char *>(&real);
        out.bytes.insert(out.bytes.end(), v, v + sizeof value);
        out.bytes.insert(out.bytes.end(), r, r + sizeof real);
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
    }
    out.error = reader.GetError();
    out.ended = reader.End(0);
    return out;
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
    // The thread inflating ahead hands out what inflating here does, and
    // fails where it fails.
    const Outcome here = Read(data, size, 0);
    const Outcome ahead = Read(data, size, 1);
    if (here.bytes != ahead.bytes || here.error != ahead.error || here.ended != ahead.ended)
        std::abort();
    return 0;
}
