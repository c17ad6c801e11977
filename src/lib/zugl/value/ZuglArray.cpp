// Untyped vertex array storage and the stream form shared by the typed arrays.
#include "value/ZuglArray.h"

#include <cstring>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "value/ZuglTypedArray.h"

namespace
{

LcUComponent s_component;

// Values read per step: a count from a damaged stream never allocates more
// than the data that actually arrives plus one step.
constexpr long kReadStep = 65536;

} // namespace

int ZuglArray::Initialise()
{
    if (s_component.Initialise("ZuglArray", "ZuglArray.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int ZuglArray::Terminate()
{
    if (s_component.Terminate()) {
        LcUMemory::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int ZuglArray::IsInitialised()
{
    return s_component.IsInitialised();
}

ZuglArray::~ZuglArray()
{
    SetSize(0);
}

int ZuglArray::SetSize(int bytes)
{
    if (bytes == m_size)
        return 1;
    if (bytes < 0)
        return 0;
    if (bytes == 0) {
        LcUMemory::Dealloc(m_data, (unsigned)m_size, 4);
        m_data = nullptr;
        m_size = 0;
        return 1;
    }
    void *data = m_data ? LcUMemory::Resize(m_data, (unsigned)m_size, (unsigned)bytes, 4)
                        : LcUMemory::Alloc((unsigned)bytes, 4);
    if (!data)
        return 0;
    m_data = data;
    m_size = bytes;
    return 1;
}

int ZuglArray::Equals(const ZuglArray &other) const
{
    if (m_size != other.m_size)
        return 0;
    if (m_data == other.m_data)
        return 1;
    return std::memcmp(m_data, other.m_data, (size_t)m_size) == 0;
}

void ZuglArray::Swap(ZuglArray &other)
{
    std::swap(m_size, other.m_size);
    std::swap(m_data, other.m_data);
}

// ---------------------------------------------------------------------------
// Stream form

void ZuglArrayStream::WriteValues(LcUWriteStream *s, const float *v, long n)
{
    s->WriteSingleArray(v, n);
}
void ZuglArrayStream::WriteValues(LcUWriteStream *s, const int *v, long n)
{
    s->WriteInt32Array(v, n);
}
void ZuglArrayStream::WriteValues(LcUWriteStream *s, const unsigned *v, long n)
{
    s->WriteNat32Array(v, n);
}
void ZuglArrayStream::WriteValues(LcUWriteStream *s, const unsigned char *v, long n)
{
    s->WriteNat8Array(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, float *v, long n)
{
    return s->ReadSingleArray(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, int *v, long n)
{
    return s->ReadInt32Array(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, unsigned *v, long n)
{
    return s->ReadNat32Array(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, unsigned char *v, long n)
{
    return s->ReadNat8Array(v, n);
}

void ZuglArrayStream::WriteArray(LcUWriteStream *stream, const ZuglArray &array, int elementSize, int columns,
                                 void (*write)(LcUWriteStream *, const void *, long))
{
    int count = array.GetSize() / elementSize;
    stream->WriteInt32(count);
    int components = columns > 0 ? columns : 1;
    int oldColumns = stream->GetNumCols();
    if (columns > 0)
        stream->SetNumCols(columns);
    write(stream, array.GetData(), (long)count * components);
    if (columns > 0)
        stream->SetNumCols(oldColumns);
}

int ZuglArrayStream::ReadArray(LcUReadStream *stream, ZuglArray *array, int elementSize, int components,
                               int (*read)(LcUReadStream *, void *, long))
{
    int count = stream->ReadInt32();
    if (stream->IsError())
        return 0;
    if (count < 0 || count > 0x7fffffff / elementSize) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    // Read into a fresh block that grows with the data, so that a damaged
    // count neither allocates far beyond the stream nor spoils the array.
    ZuglArray fresh;
    int scalarSize = elementSize / components;
    long total = (long)count * components;
    long done = 0;
    while (done < total) {
        long step = total - done < kReadStep ? total - done : kReadStep;
        if (!fresh.SetSize((int)((done + step) * scalarSize))) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return 0;
        }
        if (!read(stream, static_cast<unsigned char *>(fresh.GetData()) + done * scalarSize, step) ||
            stream->IsError())
            return 0;
        done += step;
    }
    array->Swap(fresh);
    return 1;
}
