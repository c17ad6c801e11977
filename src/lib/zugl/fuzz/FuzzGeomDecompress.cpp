// Fuzz target: arbitrary bytes read as compressed geometry arrays, under
// compression records chosen by the first byte. Every read must end in a
// stream error or a well-formed array, never a crash or an unbounded
// allocation.
#include <cstddef>
#include <cstdint>

#include "compress/ZuglCompress.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "value/ZuglArray2f.h"
#include "value/ZuglArray3f.h"
#include "value/ZuglArray4f.h"
#include "value/ZuglArrayi.h"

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
        ZuglCompress::Initialise();
        return true;
    }();
    (void)started;
    if (size < 1)
        return 0;
    unsigned char bits = data[0];
    ZuglCompress record;
    record.SetFlags(ZuglCompress::eALL);
    record.SetNormalPrecision((unsigned char)(bits & 0x1F));
    record.SetColourPrecision((unsigned char)((bits >> 2) & 0x1F));
    record.SetTextureCoordinatePrecision((unsigned char)(bits >> 3));

    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data + 1), (int)size - 1, LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    if (!reader.Begin(0, 0))
        return 0;
    ZuglArray3f coords, normals;
    ZuglArray4f colours;
    ZuglArray2f tex;
    ZuglArrayi lengths, indices;
    record.ReadCoords(&reader, &coords);
    record.ReadNormals(&reader, &normals);
    record.ReadColours(&reader, &colours);
    record.ReadTexCoords(&reader, &tex);
    record.ReadStripLengths(&reader, &lengths);
    record.ReadStripIndices(&reader, &indices);
    // Touch what was delivered so that a bad size shows up at once.
    float sum = 0;
    for (int i = 0; i < coords.GetNum(); ++i)
        sum += coords.Get(i).x;
    for (int i = 0; i < indices.GetNum(); ++i)
        sum += (float)indices.Get(i);
    (void)sum;
    reader.End(0);
    return 0;
}
