#include "FakeScreenBuffers.h"

namespace
{

RlScreenBuffer *&Current()
{
    static RlScreenBuffer *current = nullptr;
    return current;
}

bool IsBuffer(const RlScreenBuffer *buffer)
{
    return buffer && buffer->tag == 0x45B0;
}

LtStatus NotABuffer()
{
    LiDiagnosticBegin(0x20000012, 693, 69);
    LiDiagnosticEnd();
    return 0x20000012;
}

} // namespace

int &FakeScreenBuffersLive()
{
    static int live = 0;
    return live;
}

RlScreenBuffer *FakeScreenBufferCurrent()
{
    return Current();
}

RlScreenBuffer *LiScreenBufferCreate(void)
{
    ++FakeScreenBuffersLive();
    return new RlScreenBuffer;
}

LtStatus LiScreenBufferDestroy(RlScreenBuffer *buffer)
{
    if (!IsBuffer(buffer))
        return NotABuffer();
    if (Current() == buffer)
        Current() = nullptr;
    buffer->tag = 0;
    delete buffer;
    --FakeScreenBuffersLive();
    return 0;
}

LtStatus LiScreenBufferSet(RlScreenBuffer *buffer)
{
    if (buffer && !IsBuffer(buffer))
        return NotABuffer();
    Current() = buffer;
    return 0;
}

LtStatus LiScreenBufferSetControl(RlScreenBuffer *buffer, LtNat32 control, const LtData *value)
{
    if (!IsBuffer(buffer))
        return NotABuffer();
    if (control != 0x450013 || !value || value->type != 13 || !value->value.ptr)
        return 0x20000012;
    const auto *size = static_cast<const LtNat32 *>(value->value.ptr);
    buffer->width = size[0];
    buffer->height = size[1];
    return 0;
}

LtStatus LiScreenBufferAllocateData(RlScreenBuffer *buffer, LtNat32 planes)
{
    if (!IsBuffer(buffer))
        return NotABuffer();
    buffer->planes = planes;
    return 0;
}
