#include "selection/LcOpSelectionSet.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Below this format version the old layout stores the time as an Int32.
constexpr int kTimeTypeVersion = 5;

} // namespace

bool LcOpSelectionSet::operator==(const LcOpSelectionSet &other) const
{
    if (!LcUWideString::Equal(m_name, other.m_name) || !LcUWideString::Equal(m_author, other.m_author) ||
        m_time != other.m_time || m_comments.Size() != other.m_comments.Size())
        return false;
    for (int i = 0; i < m_comments.Size(); ++i)
        if (*m_comments[i] != *other.m_comments[i])
            return false;
    return m_content == other.m_content;
}

void LcOpSelectionSet::WriteContents(LcUWriteStream *stream) const
{
    m_content.WriteContents(stream);
    stream->WriteWideString(m_author);
    m_comments.WriteContents(stream);
    stream->WriteTime(m_time);
    stream->WriteWideString(m_name);
}

void LcOpSelectionSet::ReadContents(LcUReadStream *stream, unsigned version)
{
    m_content.ReadContents(stream, version);
    LcUWideStringBuffer author;
    stream->ReadWideString(&author);
    m_author = author.GetString();
    m_comments.ReadContents(stream);
    m_time = (long)(std::int32_t)stream->ReadTime();
    stream->ReadWideString(&m_name);
}

void LcOpSelectionSet::WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits,
                                        const LcOaPathMap *map) const
{
    stream->WriteWideString(m_author);
    m_comments.WriteContents(stream);
    if (stream->GetFormatVersion() < kTimeTypeVersion)
        stream->WriteInt32((int)m_time);
    else
        stream->WriteTime(m_time);
    stream->WriteWideString(m_name);
    m_content.WriteContentsTK3(stream, useRedundantBits, map, nullptr);
}

void LcOpSelectionSet::ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                                       const LcOaPathMap *map)
{
    LcUWideStringBuffer author;
    stream->ReadWideString(&author);
    m_author = author.GetString();
    m_comments.ReadContents(stream);
    if (stream->GetCurrentReadVersion() < kTimeTypeVersion)
        m_time = stream->ReadInt32();
    else
        m_time = (long)(std::int32_t)stream->ReadTime();
    stream->ReadWideString(&m_name);
    m_content.ReadContentsTK3(stream, partition, version, map);
}
