// ZuglTexCoordSet2f: its array, equality, size and stream form.
#include "vertex/ZuglTexCoordSet2f.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

int ZuglTexCoordSet2f::m_class_type = 0;

ZuglTexCoordSet2f::ZuglTexCoordSet2f() = default;

ZuglTexCoordSet2f::~ZuglTexCoordSet2f() = default;

int ZuglTexCoordSet2f::GetType() const { return m_class_type; }

void *ZuglTexCoordSet2f::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglTexCoordSet2f::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglTexCoordSet2f::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglTexCoordSet2f *set = new ZuglTexCoordSet2f;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

int ZuglTexCoordSet2f::EqualsImpl(const ZuglNode *other) const
{
    return m_array.Equals(static_cast<const ZuglTexCoordSet2f *>(other)->m_array);
}

unsigned ZuglTexCoordSet2f::InternalSizeOf() const { return 16; }

std::uint64_t ZuglTexCoordSet2f::ExternalSizeOf(LcUVoidPtrDict *, int type, Location) const
{
    return IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
}

void ZuglTexCoordSet2f::WriteContents(LcUWriteStream *stream) const
{
    ZuglStreamCompress(stream).WriteTexCoords(stream, m_array);
}

void ZuglTexCoordSet2f::ReadContents(LcUReadStream *stream)
{
    ZuglStreamCompress(stream).ReadTexCoords(stream, &m_array);
}
