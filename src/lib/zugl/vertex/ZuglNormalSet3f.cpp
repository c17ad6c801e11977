// ZuglNormalSet3f: its array, equality, size and stream form.
#include "vertex/ZuglNormalSet3f.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

int ZuglNormalSet3f::m_class_type = 0;

ZuglNormalSet3f::ZuglNormalSet3f() = default;

ZuglNormalSet3f::~ZuglNormalSet3f() = default;

int ZuglNormalSet3f::GetType() const { return m_class_type; }

void *ZuglNormalSet3f::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglNormalSet3f::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglNormalSet3f::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglNormalSet3f *set = new ZuglNormalSet3f;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

int ZuglNormalSet3f::EqualsImpl(const ZuglNode *other) const
{
    return m_array.Equals(static_cast<const ZuglNormalSet3f *>(other)->m_array);
}

unsigned ZuglNormalSet3f::InternalSizeOf() const { return 16; }

std::uint64_t ZuglNormalSet3f::ExternalSizeOf(LcUVoidPtrDict *, int type, Location) const
{
    return IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
}

void ZuglNormalSet3f::WriteContents(LcUWriteStream *stream) const
{
    ZuglStreamCompress(stream).WriteNormals(stream, m_array);
}

void ZuglNormalSet3f::ReadContents(LcUReadStream *stream)
{
    ZuglStreamCompress(stream).ReadNormals(stream, &m_array);
}
