// ZuglColorSet4ub: its array, equality, size and stream form.
#include "vertex/ZuglColorSet4ub.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

int ZuglColorSet4ub::m_class_type = 0;

ZuglColorSet4ub::ZuglColorSet4ub() = default;

ZuglColorSet4ub::~ZuglColorSet4ub() = default;

int ZuglColorSet4ub::GetType() const { return m_class_type; }

void *ZuglColorSet4ub::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglColorSet4ub::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglColorSet4ub::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglColorSet4ub *set = new ZuglColorSet4ub;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

int ZuglColorSet4ub::EqualsImpl(const ZuglNode *other) const
{
    return m_array.Equals(static_cast<const ZuglColorSet4ub *>(other)->m_array);
}

unsigned ZuglColorSet4ub::InternalSizeOf() const { return 20; }

std::uint64_t ZuglColorSet4ub::ExternalSizeOf(LcUVoidPtrDict *, int type, Location) const
{
    return IsSizeOfType(type) ? (std::uint64_t)m_array.GetArray().GetSize() : 0;
}

void ZuglColorSet4ub::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    m_array.WriteContents(stream);
}

void ZuglColorSet4ub::ReadContents(LcUReadStream *stream)
{
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    m_array.ReadContents(stream);
}
