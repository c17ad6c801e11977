// ZuglColorSet4f: its array, equality, size and stream form.
#include "vertex/ZuglColorSet4f.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

int ZuglColorSet4f::m_class_type = 0;

ZuglColorSet4f::ZuglColorSet4f() = default;

ZuglColorSet4f::~ZuglColorSet4f() = default;

int ZuglColorSet4f::GetType() const { return m_class_type; }

void *ZuglColorSet4f::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglColorSet4f::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglColorSet4f::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglColorSet4f *set = new ZuglColorSet4f;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

int ZuglColorSet4f::EqualsImpl(const ZuglNode *other) const
{
    return m_array.Equals(static_cast<const ZuglColorSet4f *>(other)->m_array);
}

unsigned ZuglColorSet4f::InternalSizeOf() const { return 20; }

std::uint64_t ZuglColorSet4f::ExternalSizeOf(LcUVoidPtrDict *, int type, Location) const
{
    return IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
}

void ZuglColorSet4f::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    ZuglStreamCompress(stream).WriteColours(stream, m_array);
}

void ZuglColorSet4f::ReadContents(LcUReadStream *stream)
{
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    ZuglStreamCompress(stream).ReadColours(stream, &m_array);
}
