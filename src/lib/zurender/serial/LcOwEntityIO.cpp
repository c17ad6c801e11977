// The kit's byte callbacks over the element streams.
#include "serial/LcOwEntityIO.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The kit's failure status (bit value 2).
constexpr unsigned kKitFailure = 2;

} // namespace

// A length of zero leaves the stream untouched, yet the result still comes from its error state,
// so a failure of an earlier write on the same stream is reported here as well.
unsigned LcOwEntityIO::WriteEntity(const void *bytes, unsigned length, void *stream)
{
    auto *out = static_cast<LcUWriteStream *>(stream);
    if (!out)
        return kKitFailure;
    if (length > 0)
        out->WriteNat8Array(static_cast<const unsigned char *>(bytes), (long)length);
    return out->IsError() ? kKitFailure : 0;
}

unsigned LcOwEntityIO::ReadEntity(void *bytes, unsigned length, void *stream)
{
    auto *in = static_cast<LcUReadStream *>(stream);
    if (!in)
        return kKitFailure;
    if (bytes) {
        if (length > 0)
            in->ReadNat8Array(static_cast<unsigned char *>(bytes), (long)length);
    } else {
        // Skipping reads one value at a time, which needs no scratch buffer for the dropped bytes.
        for (unsigned i = 0; i < length && !in->IsError(); ++i)
            in->ReadNat8();
    }
    return in->IsError() ? kKitFailure : 0;
}
