/*
 * Holds one comment and moves it through a binary stream and an XML stream. The binary form has
 * separate write and read methods that must agree on field order and version tests. The XML form
 * has one path for both directions: SerialiseXML hands the stream member addresses, or callbacks
 * with the comment as their data, and only statusCallback asks which direction is in use.
 * Initialise and Terminate start and stop the components this code uses.
 */
#include "comment/LcOpComment.h"

#include <climits>
#include <ctime>

#include "comment/LcOpCommentDate.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcNvXMLEnum.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Format versions from which a comment carries its identifier and status,
// and below which its time is a plain Nat32.
constexpr int kTimeTypeVersion = 5;
constexpr int kIdVersion = 47;
constexpr int kStatusVersion = 52;
// Exchange version from which the XML form carries the status.
constexpr int kXMLStatusVersion = 52;

// Marks the warnings posted here and decides in Initialise and Terminate whether the components
// used are started or stopped.
LcUComponent s_component;

constexpr LcUWideLiteral kComment(u"comment");
constexpr LcUWideLiteral kId(u"id");
constexpr LcUWideLiteral kStatus(u"status");
constexpr LcUWideLiteral kUser(u"user");
constexpr LcUWideLiteral kBody(u"body");
constexpr LcUWideLiteral kDate(u"date");
constexpr LcUWideLiteral kYear(u"year");
constexpr LcUWideLiteral kMonth(u"month");
constexpr LcUWideLiteral kDay(u"day");
constexpr LcUWideLiteral kHour(u"hour");
constexpr LcUWideLiteral kMinute(u"minute");
constexpr LcUWideLiteral kSecond(u"second");

// Used in both directions, status to name and name to status. A new status needs an entry here, or
// writing it posts a warning.
constexpr LcNvXMLEnum::Entry kStatusNames[] = {
    {LcOpComment::eSTATUS_NEW, "new"},
    {LcOpComment::eSTATUS_ACTIVE, "active"},
    {LcOpComment::eSTATUS_APPROVED, "approved"},
    {LcOpComment::eSTATUS_RESOLVED, "resolved"},
};
constexpr int kNumStatusNames = (int)(sizeof kStatusNames / sizeof kStatusNames[0]);

// The oldest form stores the time in 32 bits: a later or earlier time is
// clamped to what they hold rather than wrapped into another date.
unsigned ClampTo32(long time)
{
    if (time > INT32_MAX)
        return (unsigned)INT32_MAX;
    if (time < INT32_MIN)
        return (unsigned)INT32_MIN;
    // A time of -1, one second before 1970, becomes 4294967295 here; ReadContents casts it through
    // a signed 32-bit integer and gets -1 back.
    return (unsigned)(std::int32_t)time;
}

} // namespace

LcOpComment::LcOpComment(std::uint64_t id) : m_time((long)std::time(nullptr)), m_id(id)
{
    // Author and time start as the current user and moment; ReadContents overwrites both.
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
    // Time and identifier count as well, so two comments with equal text made in different seconds
    // are not equal.
    return LcUWideString::Equal(m_body, other.m_body) && LcUWideString::Equal(m_user, other.m_user) &&
           m_time == other.m_time && m_id == other.m_id && m_status == other.m_status;
}

void LcOpComment::WriteContents(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    stream->WriteWideString(m_user);
    stream->WriteWideString(m_body);
    if (version < kTimeTypeVersion)
        stream->WriteNat32(ClampTo32(m_time));
    else
        stream->WriteTime(m_time);
    // Later fields go at the end, so an older form is the same record cut short: version 50 gets
    // the identifier but no status.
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
        m_time = stream->ReadTime();
    m_id = 0;
    if (version >= kIdVersion) {
        m_id = stream->ReadNat64();
        // Versions 47 to 51 carry an identifier but no status; such a comment reads as
        // eSTATUS_NEW.
        m_status = eSTATUS_NEW;
        if (version >= kStatusVersion)
            m_status = (EStatus)stream->ReadInt32();
    }
}

void LcOpComment::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kComment);
    // Attributes come first because XML keeps them in the start tag, ahead of any child element.
    SerialiseAttributesXML(stream);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOpComment::SerialiseAttributesXML(LcUXMLStream *stream)
{
    stream->ValueNat64(kId, &m_id);
    if (stream->GetVersion() >= kXMLStatusVersion)
        stream->ValueCallback(kStatus, statusCallback, this);
}

void LcOpComment::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ChildElement(kUser, userCallback, this);
    stream->ChildElement(kBody, bodyCallback, this);
    stream->ChildElement(kDate, dateCallback, this);
}

void LcOpComment::userCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    // The data pointer is the comment that SerialiseContentsXML passed along; the stream gets the
    // member's address, so the same call reads or writes it.
    stream->BeginElement(kUser);
    stream->ContentWideString(&static_cast<LcOpComment *>(data)->m_user);
    stream->EndElement();
}

void LcOpComment::bodyCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    stream->BeginElement(kBody);
    stream->ContentWideString(&static_cast<LcOpComment *>(data)->m_body);
    stream->EndElement();
}

void LcOpComment::dateCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    // The stream owns the adapter; a reader applies it once the element is
    // read, so a comment without a date keeps its time.
    LcOpCommentDate *date = new LcOpCommentDate(static_cast<LcOpComment *>(data));
    // The value calls below work on the adapter's six fields; none of them is given m_time.
    stream->AddValueAdapter(date);
    stream->BeginValueElement(kDate);
    stream->ValueInt32(kYear, &date->m_year);
    stream->ValueInt32(kMonth, &date->m_month);
    stream->ValueInt32(kDay, &date->m_day);
    stream->ValueInt32(kHour, &date->m_hour);
    stream->ValueInt32(kMinute, &date->m_minute);
    stream->ValueInt32(kSecond, &date->m_second);
    stream->EndElement();
}

void LcOpComment::statusCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpComment *comment = static_cast<LcOpComment *>(data);
    if (stream->IsWriting()) {
        // An unknown status is reported but does not stop the writing, so the rest of the comment
        // still goes out.
        if (!LcNvXMLEnum::Write(stream, name, kStatusNames, kNumStatusNames, (unsigned)comment->m_status))
            LcUError::Post(LcUError::eWARNING, &s_component, "Unrecognised tag status value: %d",
                           (int)comment->m_status);
        return;
    }
    unsigned value = 0;
    int found = LcNvXMLEnum::Read(stream, name, kStatusNames, kNumStatusNames, &value, nullptr);
    // A positive result is a known name and a negative one an unknown name, which falls back to
    // eSTATUS_NEW; on 0 the comment keeps the status it had.
    if (found > 0) {
        comment->m_status = (EStatus)value;
    } else if (found < 0) {
        LcUError::Post(LcUError::eWARNING, &s_component, "Unrecognised tag status value");
        comment->m_status = eSTATUS_NEW;
    }
}

int LcOpComment::Initialise()
{
    if (s_component.Initialise("LcOpComment", "zukernel comment/LcOpComment.cpp")) {
        LcUError::Initialise();
        LcUString::Initialise();
    }
    return 1;
}

int LcOpComment::Terminate()
{
    // The two components are stopped in the reverse order of Initialise, and only on a nonzero
    // result, just as they are started.
    if (s_component.Terminate()) {
        LcUString::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcOpComment::IsInitialised()
{
    return s_component.IsInitialised();
}

const LcUComponent *LcOpComment::GetComponent()
{
    return &s_component;
}
