// The hyperlink attribute family, registered by one component.
#include "hyperlink/LcOaURLAttribute.h"

#include "attribute/LcOaNameAttribute.h"
#include "error/LcUComponent.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "name/LcOaName.h"
#include "object/LcOaExplicitDict.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

// Both ids are 0 until Initialise registers the classes, and Terminate sets them back to 0.
int LcOaURLAttribute::m_class_type = 0;
int LcOaExURLAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Before this version a stored hyperlink attribute holds its first link as
// two plain texts.
constexpr int kVersionLinkList = 5;

// Used where there is no link or its text is null, so that a null pointer is never assigned to the
// caller's buffer.
const unsigned short kEmpty[] = {0};

} // namespace

LcOaURLAttribute::~LcOaURLAttribute() = default;

int LcOaURLAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaURLAttribute::InternalSizeOf() const
{
    return sizeof(LcOaURLAttribute);
}

// Only the first link is reported, however many the list holds; the size is tested before Get(0)
// is reached.
void LcOaURLAttribute::GetURL(LcUWideStringBuffer *out) const
{
    *out = m_urls.Size() && m_urls.Get(0)->GetURL() ? m_urls.Get(0)->GetURL() : kEmpty;
}

void LcOaURLAttribute::GetURLName(LcUWideStringBuffer *out) const
{
    *out = m_urls.Size() && m_urls.Get(0)->GetName() ? m_urls.Get(0)->GetName() : kEmpty;
}

void LcOaURLAttribute::AddURL(const unsigned short *name, const unsigned short *url, LcOaName *category)
{
    LcOaURLDef *link = new LcOaURLDef;
    link->SetName(name);
    link->SetURL(url);
    if (category) {
        link->SetCategory(category);
    } else {
        // Without a category from the caller, the url decides: a null or empty url makes the link
        // a tag, any other text a hyperlink. The null test must come before url[0].
        LcOaName::StandardNameEnum which =
            url && url[0] ? LcOaName::eURL_CATEGORY_HYPERLINK : LcOaName::eURL_CATEGORY_TAG;
        LcUWideStringBuffer user;
        LcOaName::StandardUserName(which, &user);
        link->SetCategory(new LcOaName(LcOaName::StandardInternalName(which), user.GetString()));
    }
    m_urls.Append(link);
}

// Drops every link held so far and leaves the new one, whose category AddURL picks from url.
void LcOaURLAttribute::SetURL(const unsigned short *name, const unsigned short *url)
{
    m_urls.Clear();
    AddURL(name, url, nullptr);
}

void LcOaURLAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaNameAttribute::WriteContentsForOldSubClass(stream, this);
    m_urls.WriteContents(stream);
}

void LcOaURLAttribute::ReadContents(LcUReadStream *stream)
{
    // The name part comes first, in the order WriteContents uses. If it fails, the link list is
    // not read at all.
    LcOaNameAttribute::ReadContentsForOldSubClass(stream, this);
    if (!stream->IsError())
        m_urls.ReadContents(stream);
}

LcOaSceneBase *LcOaURLAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // An attribute reached a second time gets the copy entered at the first visit. This matters
    // because the swap below takes the links out of this object, so a second conversion would find
    // them gone.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExURLAttribute *copy = new LcOaExURLAttribute;
    MakeContentsExplicit(dict, copy);
    copy->m_urls.Swap(m_urls);
    dict->Enter(this, copy);
    return copy;
}

void LcOaURLAttribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const
{
    m_urls.GetProperties(out, names, which);
}

int LcOaURLAttribute::Initialise()
{
    if (s_component.Initialise("LcOaURLAttribute", "LcOaURLAttribute.cpp")) {
        LcOaNameAttribute::Initialise();
        LcOaName::Initialise();
        // The parent must be registered first: the next call passes m_class_type by value as the
        // parent's id. The null creator means that only the derived class supplies a Create
        // function.
        RegisterSubClass(&m_class_type, "LcOaURLAttribute", LcOaPassiveAttribute::GetClassType(), nullptr);
        RegisterSubClass(&LcOaExURLAttribute::m_class_type, "LcOaExURLAttribute", m_class_type,
                         &LcOaExURLAttribute::Create);
    }
    return 1;
}

int LcOaURLAttribute::Terminate()
{
    if (s_component.Terminate()) {
        // Undoes Initialise in reverse, the derived class before its parent and both before the
        // components they build on.
        UnregisterSubClass(&LcOaExURLAttribute::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExURLAttribute::m_class_type = m_class_type = 0;
        LcOaName::Terminate();
        LcOaNameAttribute::Terminate();
    }
    return 1;
}

int LcOaURLAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExURLAttribute::~LcOaExURLAttribute() = default;

int LcOaExURLAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExURLAttribute::InternalSizeOf() const
{
    return sizeof(LcOaExURLAttribute);
}

void *LcOaExURLAttribute::Create(LcUReadStream *, int)
{
    // The result travels as a void pointer, so it is cast to LcOaBase first to fix which base
    // address the pointer holds.
    return static_cast<LcOaBase *>(new LcOaExURLAttribute);
}

LcOaSceneBase *LcOaExURLAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // Only an object of exactly this class is already explicit. A subclass with its own type id
    // goes on to the base method, which moves its links into a new LcOaExURLAttribute.
    if (GetType() == m_class_type)
        return this;
    return LcOaURLAttribute::MakeExplicit(dict);
}

void LcOaExURLAttribute::WriteContents(LcUWriteStream *stream) const
{
    if (stream->GetFormatVersion() >= kVersionLinkList) {
        LcOaURLAttribute::WriteContents(stream);
        return;
    }
    // Version 4 and below take this path: the first link's name, the old explicit names, then its
    // url. Further links and the link's category are not written.
    LcOaAttribute::WriteContents(stream);
    LcUWideStringBuffer text;
    GetURLName(&text);
    stream->WriteWideString(text.GetString());
    WriteAnonExplicitNamesIfOldVersion(stream);
    GetURL(&text);
    stream->WriteWideString(text.GetString());
}

void LcOaExURLAttribute::ReadContents(LcUReadStream *stream)
{
    if (stream->GetCurrentReadVersion() >= kVersionLinkList) {
        LcOaURLAttribute::ReadContents(stream);
        return;
    }
    LcOaAttribute::ReadContents(stream);
    LcUWideStringBuffer name;
    LcUWideStringBuffer url;
    stream->ReadWideString(&name);
    if (stream->IsError())
        return;
    // Must stand between the two texts, as in WriteContents, or the url would be read from the
    // wrong place.
    ReadAnonExplicitNamesIfOldVersion(stream);
    stream->ReadWideString(&url);
    if (stream->IsError())
        return;
    // Two empty texts mean no link, so the list is left alone instead of gaining a blank entry. A
    // name with an empty url still becomes a link, with the tag category.
    if (!name.IsEmpty() || !url.IsEmpty())
        SetURL(name.GetString(), url.GetString());
}
