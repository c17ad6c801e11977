// ZuglCoordSet3f: its array, equality, size and stream form.
#include "vertex/ZuglCoordSet3f.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

int ZuglCoordSet3f::m_class_type = 0;

ZuglCoordSet3f::ZuglCoordSet3f() = default;

ZuglCoordSet3f::~ZuglCoordSet3f() = default;

int ZuglCoordSet3f::GetType() const { return m_class_type; }

void *ZuglCoordSet3f::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglCoordSet3f::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglCoordSet3f::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglCoordSet3f *set = new ZuglCoordSet3f;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

int ZuglCoordSet3f::EqualsImpl(const ZuglNode *other) const
{
    return m_array.Equals(static_cast<const ZuglCoordSet3f *>(other)->m_array);
}

unsigned ZuglCoordSet3f::InternalSizeOf() const { return 16; }

std::uint64_t ZuglCoordSet3f::ExternalSizeOf(LcUVoidPtrDict *, int type, Location) const
{
    return IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
}

void ZuglCoordSet3f::WriteContents(LcUWriteStream *stream) const
{
    ZuglStreamCompress(stream).WriteCoords(stream, m_array);
}

void ZuglCoordSet3f::ReadContents(LcUReadStream *stream)
{
    ZuglStreamCompress(stream).ReadCoords(stream, &m_array);
}
