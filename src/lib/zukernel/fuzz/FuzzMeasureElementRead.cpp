// Feeds arbitrary bytes to the reader of the measure tool's transform
// element, as an undo record hands them over: one 32-bit count of applied
// segments. The reader must take the count or refuse it (cut short or
// negative) without a crash; a count it takes must write back to the same
// bytes and read again to the same count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "object/LcOaBase.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "tool/LcOpMeasureTool.h"
#include "tool/LcOpMeasureTransformObjectsElement.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOpMeasureTool::Initialise();
    return 1;
}

// Reads the element from bytes; the stream's error, -1 when it cannot start.
int Read(const unsigned char *bytes, int size, LcOpMeasureTransformObjectsElement *element)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes), size, LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(LcOaBase::GetStreamFormat());
    if (!reader.Begin(0, 0))
        return -1;
    reader.SetCurrentReadVersion(72);
    LcOpElementReadContext context(&reader, LcOpElementRWContext::eACTION_UNDO, nullptr, nullptr, nullptr);
    element->ReadContents(&context, nullptr);
    const int error = reader.GetError();
    reader.End(0);
    return error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    if (size > 64)
        return 0;
    LcOpMeasureTransformObjectsElement element;
    if (Read(data, (int)size, &element) != 0)
        return 0;
    if (element.GetCount() < 0)
        std::abort();
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(LcOaBase::GetStreamFormat());
    writer.SetFormatVersion(72);
    if (!writer.Begin(0, 0))
        return 0;
    LcOpElementWriteContext context(&writer, LcOpElementRWContext::eACTION_UNDO, nullptr, nullptr, nullptr);
    element.WriteContents(&context, nullptr);
    if (!writer.End())
        return 0;
    LcOpMeasureTransformObjectsElement again;
    if (Read(buffer.GetAlignedBuffer(), (int)buffer.GetAlignedSize(), &again) != 0 ||
        again.GetCount() != element.GetCount() || std::memcmp(buffer.GetAlignedBuffer(), data, 4) != 0)
        std::abort();
    return 0;
}
