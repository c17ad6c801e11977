// ZuglColorSet3f: its array, equality, size and stream form.
#include "vertex/ZuglColorSet3f.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

int ZuglColorSet3f::m_class_type = 0;

ZuglColorSet3f::ZuglColorSet3f() = default;

ZuglColorSet3f::~ZuglColorSet3f() = default;

int ZuglColorSet3f::GetType() const { return m_class_type; }

void *ZuglColorSet3f::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglColorSet3f::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglColorSet3f::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglColorSet3f *set = new ZuglColorSet3f;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

int ZuglColorSet3f::EqualsImpl(const ZuglNode *other) const
{
    return m_array.Equals(static_cast<const ZuglColorSet3f *>(other)->m_array);
}

unsigned ZuglColorSet3f::InternalSizeOf() const { return 20; }

std::uint64_t ZuglColorSet3f::ExternalSizeOf(LcUVoidPtrDict *, int type, Location) const
{
    return IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
}

void ZuglColorSet3f::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    m_array.WriteContents(stream);
}

void ZuglColorSet3f::ReadContents(LcUReadStream *stream)
{
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    m_array.ReadContents(stream);
}
