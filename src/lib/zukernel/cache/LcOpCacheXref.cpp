/*
 * Tracks one referenced file of a cached model and tells whether it is still the file that was
 * recorded. Resolve finds the file's place again, UpdateResolvedData records its present time and
 * size, and IsResolvedValid compares that record with the disk without changing it. A null
 * resolved name means unresolved, and the methods that clear it zero the time and size with it.
 * WriteContents and ReadContents must keep the same field order and the same version test.
 */
#include "cache/LcOpCacheXref.h"

#include "file/LcUSysFile.h"
#include "memory/LcUMemory.h"
#include "scene/LcOpXrefResolver.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The first document version whose references carry time and size.
constexpr int kVersionTimeAndSize = 62;

} // namespace

LcOpCacheXref::LcOpCacheXref(const unsigned short *name, const unsigned short *resolvedName)
    : m_name(name), m_resolved_name(resolvedName)
{}

void LcOpCacheXref::Resolve(const unsigned short *from, const unsigned short *to)
{
    if (m_resolved_name.IsEmpty()) {
        if (m_name.IsEmpty())
            return;
        m_resolved_name = m_name;
    }
    // Success keeps the recorded time and size, so IsResolvedValid can still compare the file at
    // its new place with the old record.
    if (LcOpXrefResolver::Resolve(from, to, &m_resolved_name, 0) != LcOpXrefResolver::eXREF_RESOLVED) {
        m_resolved_name.SetString(nullptr);
        m_time = 0;
        m_size = 0;
    }
}

void LcOpCacheXref::UpdateResolvedData()
{
    long time = 0;
    std::uint64_t size = 0;
    if (m_resolved_name.IsNull() || !LcUSysFile::Stat(m_resolved_name.GetString(), &time, &size)) {
        m_resolved_name.SetString(nullptr);
        m_time = 0;
        m_size = 0;
        return;
    }
    m_time = time;
    m_size = size;
}

int LcOpCacheXref::IsResolvedValid() const
{
    if (m_resolved_name.IsEmpty())
        return 0;
    long time = 0;
    std::uint64_t size = 0;
    if (!LcUSysFile::Stat(m_resolved_name.GetString(), &time, &size))
        return 0;
    // Any difference counts, an older time as well as a newer one.
    return time == m_time && size == m_size ? 1 : 0;
}

bool LcOpCacheXref::operator==(const LcOpCacheXref &other) const
{
    return LcUWideString::Equal(m_name.GetString(), other.m_name.GetString()) &&
           LcUWideString::Equal(m_resolved_name.GetString(), other.m_resolved_name.GetString()) &&
           m_time == other.m_time && m_size == other.m_size;
}

void LcOpCacheXref::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteWideString(m_name.GetString());
    stream->WriteWideString(m_resolved_name.GetString());
    if (stream->GetFormatVersion() >= kVersionTimeAndSize && !m_resolved_name.IsNull()) {
        stream->WriteTime(m_time);
        stream->WriteNat64(m_size);
    }
}

void LcOpCacheXref::ReadContents(LcUReadStream *stream)
{
    LcUWideStringBuffer name;
    stream->ReadWideString(&name);
    ReadContents(stream, name.GetString());
}

void LcOpCacheXref::ReadContents(LcUReadStream *stream, const unsigned short *name)
{
    m_name = name;
    LcUWideStringBuffer resolved;
    stream->ReadWideString(&resolved);
    m_resolved_name = resolved.GetString();
    m_time = 0;
    m_size = 0;
    // Below version 62 nothing follows the names: a resolved reference read at 61 keeps time 0 and
    // size 0 until UpdateResolvedData.
    if (stream->GetCurrentReadVersion() >= kVersionTimeAndSize && !m_resolved_name.IsNull()) {
        m_time = stream->ReadTime();
        m_size = stream->ReadNat64();
    }
}

void *LcOpCacheXref::operator new(std::size_t size) noexcept
{
    // The operator is noexcept, so a null from Alloc makes the new expression yield null without
    // running the constructor, and callers can test for it.
    return LcUMemory::Alloc((unsigned)size, 8);
}

void LcOpCacheXref::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, 8);
}
