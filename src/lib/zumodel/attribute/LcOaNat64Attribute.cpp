// The 64-bit number attribute family and the read proxy that turns the
// anonymous numbers of old documents into stored ones.
#include "attribute/LcOaNat64Attribute.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "attribute/LcOaExAnonNat64Attribute.h"
#include "attribute/LcOaExNat64Attribute.h"
#include "error/LcUComponent.h"
#include "name/LcOaName.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

// Implements a 64-bit number attribute with a base form, a concrete stored form and an anonymous
// form that exists for reading. When an anonymous number is read, the proxy ReadAnonymous puts a
// stored one with the same value, category and stable mark in its place. The category also steers
// display, choosing between decimal and hexadecimal. Initialise registers the three types and then
// the proxy, which needs the anonymous type's number.
int LcOaNat64Attribute::m_class_type = 0;
int LcOaExNat64Attribute::m_class_type = 0;
int LcOaExAnonNat64Attribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

constexpr int kVersionUserNamedCategories = 2;

LcOaBase::ProxyStatus ReadAnonymous(LcUReadStream *stream, const LcOaBase *object, LcOaBase **replacement)
{
    // Without a stream context the object is kept as read and replacement is not touched.
    if (!LcOaBase::GetBaseStreamContext(stream))
        return LcOaBase::ePROXY_NONE;
    // The unchecked cast relies on Initialise registering this proxy for the
    // LcOaExAnonNat64Attribute type number.
    const LcOaExAnonNat64Attribute *anonymous = static_cast<const LcOaExAnonNat64Attribute *>(object);
    LcOaExNat64Attribute *named = new LcOaExNat64Attribute(anonymous->GetValue());
    named->SetClassNameEx(anonymous->GetClassNameEx());
    named->SetStableId(anonymous->IsStableId());
    *replacement = named;
    return LcOaBase::ePROXY_REPLACED;
}

} // namespace

LcOaNat64Attribute::~LcOaNat64Attribute() = default;

int LcOaNat64Attribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaNat64Attribute::InternalSizeOf() const
{
    return sizeof(LcOaNat64Attribute);
}

void LcOaNat64Attribute::GetFormatedValue(LcUWideStringBuffer *out) const
{
    // A missing category is allowed and leads to hexadecimal. The null test has to precede strcmp.
    const char *category = GetClassNameA();
    int decimal = category && (std::strcmp(category, "LcDgnElementId") == 0 ||
                               std::strcmp(category, "LcAcRevitElementId") == 0);
    // The longest result is the most negative decimal, a sign and 19 digits, so 20 characters and
    // the terminator fit; hexadecimal needs at most 16.
    char text[32];
    // The value 255 shows as 255 in decimal and as FF in hexadecimal. With all 64 bits set,
    // decimal gives -1 because of the signed cast, and hexadecimal gives sixteen F characters.
    if (decimal)
        std::snprintf(text, sizeof(text), "%" PRId64, (std::int64_t)m_value);
    else
        std::snprintf(text, sizeof(text), "%" PRIX64, m_value);
    out->SetFromMultiString(text);
}

void LcOaNat64Attribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps) const
{
    LcUWideStringBuffer shown;
    GetFormatedValue(&shown);
    out->Clear();
    out->AddWideString(PropertyName(names, "LcOaNat64AttributeValue"), shown.GetString());
}

void LcOaNat64Attribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaPassiveAttribute::WriteContents(stream);
    stream->WriteNat64(m_value);
}

void LcOaNat64Attribute::ReadContents(LcUReadStream *stream)
{
    LcOaPassiveAttribute::ReadContents(stream);
    // After an error in the attribute part the value keeps what it had, which is 0 for an object
    // fresh from Create.
    if (!stream->IsError())
        m_value = stream->ReadNat64();
}

LcOaSceneBase *LcOaNat64Attribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // A second request with the same dictionary returns the first copy, so holders that shared the
    // number go on sharing it.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExNat64Attribute *copy = new LcOaExNat64Attribute(m_value);
    MakeContentsExplicit(dict, copy);
    dict->Enter(this, copy);
    return copy;
}

int LcOaNat64Attribute::Initialise()
{
    if (s_component.Initialise("LcOaNat64Attribute", "LcOaNat64Attribute.cpp")) {
        LcOaPassiveAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaNat64Attribute", LcOaPassiveAttribute::GetClassType(), nullptr);
        RegisterSubClass(&LcOaExNat64Attribute::m_class_type, "LcOaExNat64Attribute", m_class_type,
                         &LcOaExNat64Attribute::Create);
        RegisterSubClass(&LcOaExAnonNat64Attribute::m_class_type, "LcOaExAnonNat64Attribute", m_class_type,
                         &LcOaExAnonNat64Attribute::Create);
        // Has to follow the registration of the anonymous type, whose number is 0 until then and
        // would tie the proxy to the wrong type.
        RegisterReadProxy(LcOaExAnonNat64Attribute::m_class_type, &ReadAnonymous, eVERSION_SCENE_NAMES);
    }
    return 1;
}

int LcOaNat64Attribute::Terminate()
{
    if (s_component.Terminate()) {
        // Both concrete types go before the base they were registered under.
        UnregisterSubClass(&LcOaExNat64Attribute::m_class_type);
        UnregisterSubClass(&LcOaExAnonNat64Attribute::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExNat64Attribute::m_class_type = LcOaExAnonNat64Attribute::m_class_type = m_class_type = 0;
        LcOaPassiveAttribute::Terminate();
    }
    return 1;
}

int LcOaNat64Attribute::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExNat64Attribute::~LcOaExNat64Attribute() = default;

int LcOaExNat64Attribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExNat64Attribute::InternalSizeOf() const
{
    return sizeof(LcOaExNat64Attribute);
}

void *LcOaExNat64Attribute::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExNat64Attribute);
}

LcOaSceneBase *LcOaExNat64Attribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // An exact LcOaExNat64Attribute is its own explicit form. An object of a further subclass is
    // copied by the base method, which carries over the value.
    if (GetType() == m_class_type)
        return this;
    return LcOaNat64Attribute::MakeExplicit(dict);
}

void LcOaExNat64Attribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaNat64Attribute::WriteContents(stream);
    // Old-version names follow the value here, whereas LcOaExTextAttribute puts them before its
    // text. ReadContents depends on this order.
    WriteExplicitNamesIfOldVersion(stream);
}

void LcOaExNat64Attribute::ReadContents(LcUReadStream *stream)
{
    LcOaNat64Attribute::ReadContents(stream);
    if (stream->IsError())
        return;
    ReadExplicitNamesIfOldVersion(stream);
    // Only documents up to version 2 need the category repaired, and the name must have been read
    // by now.
    if (stream->IsError() || stream->GetCurrentReadVersion() > kVersionUserNamedCategories)
        return;
    // Names of these documents store no internal name of their own.
    LcOaName *name = GetClassNameEx();
    // A number with no category, or one without a user name, is left alone.
    if (!name || !name->GetUserNameA())
        return;
    LcUWideStringBuffer wanted;
    wanted.SetFromMultiString("Entity Handle");
    // A category shown as "Entity Handle" gets the internal name LcOpDwgEntityAttrib; any other
    // keeps what it has.
    if (LcUWideString::Equal(name->GetUserNameA(), wanted.GetString()))
        name->Init("LcOpDwgEntityAttrib");
}

// ---------------------------------------------------------------------------

LcOaExAnonNat64Attribute::~LcOaExAnonNat64Attribute() = default;

int LcOaExAnonNat64Attribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExAnonNat64Attribute::InternalSizeOf() const
{
    return sizeof(LcOaExAnonNat64Attribute);
}

void *LcOaExAnonNat64Attribute::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExAnonNat64Attribute);
}

void LcOaExAnonNat64Attribute::WriteContents(LcUWriteStream *) const {}

void LcOaExAnonNat64Attribute::ReadContents(LcUReadStream *stream)
{
    LcOaNat64Attribute::ReadContents(stream);
    // Reads the names with the Anon variant, unlike LcOaExNat64Attribute. The category found here
    // is what ReadAnonymous later hands to the stored number.
    if (!stream->IsError())
        ReadAnonExplicitNamesIfOldVersion(stream);
}
