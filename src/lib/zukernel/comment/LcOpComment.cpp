#include "comment/LcOpComment.h"

#include <ctime>

#include "file/LcUSysFile.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Format versions from which a comment carries its identifier and status,
// and below which its time is a plain Nat32.
constexpr int kTimeTypeVersion = 5;
constexpr int kIdVersion = 47;
constexpr int kStatusVersion = 52;

} // namespace

LcOpComment::LcOpComment(std::uint64_t id) : m_time((long)(std::int32_t)std::time(nullptr)), m_id(id)
{
    LcUWideStringBuffer user;
    LcUSysFile::GetUserNameW(&user);
    m_user = user.GetString();
}

void LcOpComment::GetBody(LcUWideStringBuffer *out) const
{
    out->SetString(m_body.GetString());
}

void LcOpComment::GetUser(LcUWideStringBuffer *out) const
{
    out->SetString(m_user.GetString());
}

int LcOpComment::operator==(const LcOpComment &other) const
{
    return LcUWideString::Equal(m_body, other.m_body) && LcUWideString::Equal(m_user, other.m_user) &&
           m_time == other.m_time && m_id == other.m_id && m_status == other.m_status;
}

void LcOpComment::WriteContents(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    stream->WriteWideString(m_user);
    stream->WriteWideString(m_body);
    if (version < kTimeTypeVersion)
        stream->WriteNat32((unsigned)m_time);
    else
        stream->WriteTime(m_time);
    if (version >= kIdVersion)
        stream->WriteNat64(m_id);
    if (version >= kStatusVersion)
        stream->WriteInt32((int)m_status);
}

void LcOpComment::ReadContents(LcUReadStream *stream)
{
    int version = stream->GetCurrentReadVersion();
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    m_user = text.GetString();
    stream->ReadWideString(&text);
    m_body = text.GetString();
    if (version < kTimeTypeVersion)
        m_time = (long)(std::int32_t)stream->ReadNat32();
    else
        m_time = (long)(std::int32_t)stream->ReadTime();
    m_id = 0;
    if (version >= kIdVersion) {
        m_id = stream->ReadNat64();
        m_status = eSTATUS_NEW;
        if (version >= kStatusVersion)
            m_status = (EStatus)stream->ReadInt32();
    }
}
