// The publish attribute family, registered by one component.
#include "attribute/LcOaPublishAttribute.h"

#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "error/LcUComponent.h"
#include "object/LcOaBaseStreamContext.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

// Holds a document's publishing data, with the protections as bits of one flags word, and writes,
// reads, lists and copies it. WriteContents and ReadContents share one field order and must change
// together. MakeExplicit builds an LcOaExPublishAttribute, the class here that has a Create
// function for the reader. For old target versions a write proxy replaces that object by a
// property set filled through GetProperties. Initialise sets both class types and must run before
// code that relies on them.
int LcOaPublishAttribute::m_class_type = 0;
int LcOaExPublishAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Before this version documents hold publishing data as a plain property
// set, which no reader turns back.
constexpr int kVersionPublish = 13;

LcOaBase::ProxyStatus WriteAsProperties(LcUWriteStream *stream, const LcOaBase *object,
                                        LcOaBase **replacement)
{
    // The dictionary for the property names comes from this context, so without one the object is
    // left unreplaced.
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context)
        return LcOaBase::ePROXY_NONE;
    // The cast is unchecked; it holds because the proxy is registered for LcOaExPublishAttribute,
    // which derives from this class.
    const LcOaPublishAttribute *publish = static_cast<const LcOaPublishAttribute *>(object);
    LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute(publish->GetUserNameEx());
    // The protection flag is carried over as a boolean, but the password text is not, since
    // GetProperties leaves it out.
    publish->GetProperties(&set->EditProperties(), context->EditNameDict(), LcOaAttribute::ePROPS_PUBLISH);
    set->SetClassNameEx(publish->GetClassNameEx());
    *replacement = set;
    return LcOaBase::ePROXY_REPLACED;
}

void ReadText(LcUReadStream *stream, LcUWideString *out)
{
    // The text goes through a buffer, so a failed read leaves the former value of out in place.
    LcUWideStringBuffer text;
    if (stream->ReadWideString(&text))
        *out = text.GetString();
}

} // namespace

LcOaPublishAttribute::LcOaPublishAttribute() = default;

LcOaPublishAttribute::~LcOaPublishAttribute() = default;

int LcOaPublishAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaPublishAttribute::InternalSizeOf() const
{
    return sizeof(LcOaPublishAttribute);
}

void LcOaPublishAttribute::SetExpiryDate(long date)
{
    // Date and flag change together. GetProperties goes by the flag, so even a date of 0 set here
    // is listed.
    m_expiry_date = date;
    m_publish_flags |= eHAS_EXPIRY_DATE;
}

void LcOaPublishAttribute::RemoveExpiryDate()
{
    m_expiry_date = 0;
    m_publish_flags &= ~unsigned(eHAS_EXPIRY_DATE);
}

void LcOaPublishAttribute::SetPassword(const LcUWideString &password)
{
    // An empty password sets the flag too; protection ends through RemovePassword, not by setting
    // an empty text.
    m_password = password;
    m_publish_flags |= ePASSWORD_PROTECTED;
}

void LcOaPublishAttribute::RemovePassword()
{
    m_password = LcUWideString();
    m_publish_flags &= ~unsigned(ePASSWORD_PROTECTED);
}

void LcOaPublishAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaPassiveAttribute::WriteContents(stream);
    unsigned stored;
    // Tested first so that a first write is not marked as edited. Flags 4 + 64 = 68 store 64; read
    // back and written again they store 64 + 32 = 96. Flags of 4 alone store 0, and the object
    // read back with 0 is refused below. The method is const and leaves eNOT_WRITTEN set in
    // memory, so one new object can be written several times.
    if (m_publish_flags & eNOT_WRITTEN)
        stored = m_publish_flags & ~unsigned(eNOT_WRITTEN);
    else if (m_publish_flags & eCAN_RESAVE)
        stored = m_publish_flags | eEDITED;
    else {
        // A published document that may not be saved again.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    stream->WriteBitfield(stored);
    stream->WriteWideString(m_title.GetString());
    stream->WriteWideString(m_subject.GetString());
    stream->WriteWideString(m_author.GetString());
    stream->WriteWideString(m_publisher.GetString());
    // Both dates are written whatever the flags say, because the reader takes both without looking
    // at eHAS_EXPIRY_DATE.
    stream->WriteTime(m_publish_date);
    stream->WriteTime(m_expiry_date);
    stream->WriteWideString(m_copyright.GetString());
    stream->WriteWideString(m_published_for.GetString());
    stream->WriteWideString(m_comments.GetString());
    stream->WriteWideString(m_keywords.GetString());
}

void LcOaPublishAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaPassiveAttribute::ReadContents(stream);
    if (stream->IsError())
        return;
    unsigned flags = stream->ReadBitfield();
    if (stream->IsError())
        return;
    // Assigned after the error check, so a failed read keeps the old flags. What WriteContents
    // stores lacks eNOT_WRITTEN, so an object read back falls under the resave rules at its next
    // write.
    m_publish_flags = flags;
    ReadText(stream, &m_title);
    ReadText(stream, &m_subject);
    ReadText(stream, &m_author);
    ReadText(stream, &m_publisher);
    m_publish_date = stream->ReadTime();
    m_expiry_date = stream->ReadTime();
    ReadText(stream, &m_copyright);
    ReadText(stream, &m_published_for);
    ReadText(stream, &m_comments);
    ReadText(stream, &m_keywords);
    // The stream carries no password, so one set before the read must not stay beside the new
    // data.
    m_password = LcUWideString();
}

void LcOaPublishAttribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps) const
{
    auto text = [&](const char *key, const LcUWideString &value) {
        if (!value.IsEmpty())
            out->AddWideString(PropertyName(names, key), value.GetString());
    };
    // Whatever the caller had in out is dropped; the set is built afresh and the which argument
    // plays no part.
    out->Clear();
    text("LcOaPublishAttributeTitle", m_title);
    text("LcOaPublishAttributeSubject", m_subject);
    text("LcOaPublishAttributeAuthor", m_author);
    text("LcOaPublishAttributePublisher", m_publisher);
    // Listed even when it is 0, unlike the expiry date, which depends on its flag.
    out->AddTime(PropertyName(names, "LcOaPublishAttributePublishDate"), m_publish_date);
    if (m_publish_flags & eHAS_EXPIRY_DATE)
        out->AddTime(PropertyName(names, "LcOaPublishAttributeExpiryDate"), m_expiry_date);
    text("LcOaPublishAttributeCopyright", m_copyright);
    text("LcOaPublishAttributePublishedFor", m_published_for);
    text("LcOaPublishAttributeComments", m_comments);
    text("LcOaPublishAttributeKeywords", m_keywords);
    out->AddBoolean(PropertyName(names, "LcOaPublishAttributePasswordProtected"),
                    (m_publish_flags & ePASSWORD_PROTECTED) ? 1 : 0);
    out->AddBoolean(PropertyName(names, "LcOaPublishAttributeCanResave"),
                    (m_publish_flags & eCAN_RESAVE) ? 1 : 0);
    if (m_publish_flags & eCAN_RESAVE)
        out->AddBoolean(PropertyName(names, "LcOaPublishAttributeEdited"),
                        (m_publish_flags & eEDITED) ? 1 : 0);
}

void LcOaPublishAttribute::CopyValuesTo(LcOaPublishAttribute *target) const
{
    target->m_publish_flags = m_publish_flags;
    target->m_title = m_title;
    target->m_subject = m_subject;
    target->m_author = m_author;
    target->m_publisher = m_publisher;
    target->m_publish_date = m_publish_date;
    target->m_expiry_date = m_expiry_date;
    target->m_copyright = m_copyright;
    target->m_published_for = m_published_for;
    target->m_comments = m_comments;
    target->m_keywords = m_keywords;
    target->m_password = m_password;
}

LcOaSceneBase *LcOaPublishAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // A shared attribute can arrive here repeatedly. The entry made at the end hands later calls
    // the same copy, so the sharing is kept.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExPublishAttribute *copy = new LcOaExPublishAttribute;
    MakeContentsExplicit(dict, copy);
    CopyValuesTo(copy);
    dict->Enter(this, copy);
    return copy;
}

int LcOaPublishAttribute::Initialise()
{
    if (s_component.Initialise("LcOaPublishAttribute", "LcOaPublishAttribute.cpp")) {
        LcOaPassiveAttribute::Initialise();
        // Older documents get the data as a property set.
        LcOaPropertyAttribute::Initialise();
        // The base class goes first because its m_class_type, filled here, is passed as the parent
        // of the next registration.
        RegisterSubClass(&m_class_type, "LcOaPublishAttribute", LcOaPassiveAttribute::GetClassType(),
                         nullptr);
        RegisterSubClass(&LcOaExPublishAttribute::m_class_type, "LcOaExPublishAttribute", m_class_type,
                         &LcOaExPublishAttribute::Create);
        // Needs the class type that the registration above has just set.
        RegisterWriteProxy(LcOaExPublishAttribute::m_class_type, &WriteAsProperties, kVersionPublish);
    }
    return 1;
}

int LcOaPublishAttribute::Terminate()
{
    if (s_component.Terminate()) {
        // Undoes Initialise in reverse: the derived class before its parent, then the two base
        // components that were initialised in the same guarded block.
        UnregisterSubClass(&LcOaExPublishAttribute::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExPublishAttribute::m_class_type = m_class_type = 0;
        LcOaPropertyAttribute::Terminate();
        LcOaPassiveAttribute::Terminate();
    }
    return 1;
}

int LcOaPublishAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExPublishAttribute::~LcOaExPublishAttribute() = default;

int LcOaExPublishAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExPublishAttribute::InternalSizeOf() const
{
    return sizeof(LcOaExPublishAttribute);
}

void *LcOaExPublishAttribute::Create(LcUReadStream *, int)
{
    // Cast to LcOaBase before the pointer becomes void, since a cast back from void makes no base
    // class adjustment.
    return static_cast<LcOaBase *>(new LcOaExPublishAttribute);
}

LcOaSceneBase *LcOaExPublishAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // An object of exactly this class is already explicit. A class derived from it has another
    // type and is converted to a plain LcOaExPublishAttribute.
    if (GetType() == m_class_type)
        return this;
    return LcOaPublishAttribute::MakeExplicit(dict);
}

void LcOaExPublishAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaPublishAttribute::WriteContents(stream);
    // Skipped when the base refused the write, so no names follow a record that was broken off.
    if (!stream->IsError())
        WriteExplicitNamesIfOldVersion(stream);
}

void LcOaExPublishAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaPublishAttribute::ReadContents(stream);
    if (!stream->IsError())
        ReadExplicitNamesIfOldVersion(stream);
}
