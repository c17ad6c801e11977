// Fuzz target: a read stream through the Blowfish filter over a memory
// buffer. The first byte chooses how the stream is configured (from its own
// configuration line, or with the filter activated by the reader); the rest
// is the stream. Reads mixed values and arrays until the stream fails.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUStringBuffer.h"

namespace
{
int Accept(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LcUBlowfishFilter *filter = [] {
        LcUError::Initialise();
        LcUError::SetHandler(Accept, -1, nullptr, -1);
        LcUStream::Initialise();
        LcUBlowfishFilter::Initialise();
        return new LcUBlowfishFilter("fuzz key");
    }();
    if (size < 1 || size > (1u << 20))
        return 0;
    int readConfig = data[0] & 1;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data + 1), (int)(size - 1), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    if (readConfig)
        reader.AddAvailableFilter(filter);
    else
        reader.AddActiveFilter(filter);
    if (!reader.Begin(readConfig, 0))
        return 0;
    LcUStringBuffer text;
    for (int round = 0; round < 64 && !reader.IsError() && !reader.IsEof(); ++round) {
        switch (reader.ReadNat8() % 6) {
        case 0:
            reader.ReadInt32();
            break;
        case 1:
            reader.ReadDouble();
            break;
        case 2:
            reader.ReadString(&text);
            break;
        case 3: {
            int n = reader.ReadInt16() & 0x3fff;
            std::vector<double> v((size_t)n);
            reader.ReadDoubleArray(v.data(), n);
            break;
        }
        case 4:
            reader.ReadNat64();
            break;
        default: {
            unsigned char bytes[13];
            reader.ReadNat8Array(bytes, 13);
            break;
        }
        }
    }
    reader.End(1);
    return 0;
}
