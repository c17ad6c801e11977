// The name and text attribute family, registered by one component.
#include "attribute/LcOaNameAttribute.h"

#include <cstring>

#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "error/LcUComponent.h"
#include "name/LcOaName.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

// Implements two pairs of label classes, names and texts, each with a base and a concrete form
// that streams can create. Both pairs stream their common start through the ForOldSubClass
// helpers, which add the user name in old layouts; the concrete forms then read or write
// old-version names too. MakeExplicit turns an object into its concrete form, using the dictionary
// so that one source gives one copy. A single component registers the four types, so
// LcOaNameAttribute::Initialise has to run before texts have type numbers as well.
int LcOaNameAttribute::m_class_type = 0;
int LcOaExNameAttribute::m_class_type = 0;
int LcOaTextAttribute::m_class_type = 0;
int LcOaExTextAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Documents of this version and older name some categories by user name
// only.
constexpr int kVersionUserNamedCategories = 2;

// Gives a category named only by its user name its internal name. Names of
// these documents store no internal name: any they have was made from the
// user name when read.
void NameCategory(LcOaSceneBase *object, const char *userName, const char *internalName)
{
    LcOaName *name = object->GetClassNameEx();
    // Without a category, or with one that has no user name, there is nothing to match, so the
    // object stays as it was read.
    if (!name || !name->GetUserNameA())
        return;
    // GetUserNameA yields wide characters in spite of its suffix, so the narrow literal is widened
    // before the comparison.
    LcUWideStringBuffer wanted;
    wanted.SetFromMultiString(userName);
    if (LcUWideString::Equal(name->GetUserNameA(), wanted.GetString()))
        name->Init(internalName);
}

} // namespace

LcOaNameAttribute::LcOaNameAttribute(const unsigned short *name)
{
    static const unsigned short kEmpty[] = {0};
    SetUserName(name ? name : kEmpty);
}

LcOaNameAttribute::~LcOaNameAttribute() = default;

int LcOaNameAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaNameAttribute::InternalSizeOf() const
{
    return sizeof(LcOaNameAttribute);
}

void LcOaNameAttribute::WriteContentsForOldSubClass(LcUWriteStream *stream,
                                                    const LcOaPassiveAttribute *attribute)
{
    // The qualified call bypasses virtual dispatch. A plain attribute->WriteContents would reach
    // the subclass override, which calls this helper again and would never end.
    attribute->LcOaAttribute::WriteContents(stream);
    // The bound is exclusive: a version 21 stream gets the user name here, a version 22 stream
    // does not. ReadContentsForOldSubClass tests the same bound, and the two must stay in step or
    // later fields shift.
    if (stream->GetFormatVersion() < eVERSION_SCENE_NAMES)
        stream->WriteWideString(attribute->GetUserNameEx());
}

void LcOaNameAttribute::ReadContentsForOldSubClass(LcUReadStream *stream, LcOaPassiveAttribute *attribute)
{
    attribute->LcOaAttribute::ReadContents(stream);
    // The error test comes first, so nothing more is taken from a stream whose attribute part
    // failed.
    if (stream->IsError() || stream->GetCurrentReadVersion() >= eVERSION_SCENE_NAMES)
        return;
    LcUWideStringBuffer name;
    // A failed string read leaves the user name the object already had.
    if (stream->ReadWideString(&name))
        attribute->SetUserName(name.GetString());
}

void LcOaNameAttribute::WriteContents(LcUWriteStream *stream) const
{
    WriteContentsForOldSubClass(stream, this);
}

void LcOaNameAttribute::ReadContents(LcUReadStream *stream)
{
    ReadContentsForOldSubClass(stream, this);
}

LcOaSceneBase *LcOaNameAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // Looking in dict first means that converting the same attribute twice with one dictionary
    // returns the same copy, so sharing survives the conversion.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExNameAttribute *copy = new LcOaExNameAttribute;
    MakeContentsExplicit(dict, copy);
    dict->Enter(this, copy);
    return copy;
}

int LcOaNameAttribute::Initialise()
{
    if (s_component.Initialise("LcOaNameAttribute", "LcOaNameAttribute.cpp")) {
        LcOaPassiveAttribute::Initialise();
        // Read only after the passive base is initialised, because its type number starts at 0 and
        // would otherwise be passed on as the parent.
        int passive = LcOaPassiveAttribute::GetClassType();
        RegisterSubClass(&m_class_type, "LcOaNameAttribute", passive, nullptr);
        // Uses m_class_type as parent, so the registration above has to come first. The
        // abstract-side types pass nullptr as creator; the two concrete ones pass their Create.
        RegisterSubClass(&LcOaExNameAttribute::m_class_type, "LcOaExNameAttribute", m_class_type,
                         &LcOaExNameAttribute::Create);
        RegisterSubClass(&LcOaTextAttribute::m_class_type, "LcOaTextAttribute", passive, nullptr);
        RegisterSubClass(&LcOaExTextAttribute::m_class_type, "LcOaExTextAttribute",
                         LcOaTextAttribute::m_class_type, &LcOaExTextAttribute::Create);
    }
    return 1;
}

int LcOaNameAttribute::Terminate()
{
    if (s_component.Terminate()) {
        // Derived types go before their parents, the reverse of Initialise, and the numbers are
        // zeroed once nothing uses them.
        UnregisterSubClass(&LcOaExTextAttribute::m_class_type);
        UnregisterSubClass(&LcOaTextAttribute::m_class_type);
        UnregisterSubClass(&LcOaExNameAttribute::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExTextAttribute::m_class_type = LcOaTextAttribute::m_class_type = 0;
        LcOaExNameAttribute::m_class_type = m_class_type = 0;
        LcOaPassiveAttribute::Terminate();
    }
    return 1;
}

int LcOaNameAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExNameAttribute::LcOaExNameAttribute(const unsigned short *name) : LcOaNameAttribute(name) {}

LcOaExNameAttribute::~LcOaExNameAttribute() = default;

int LcOaExNameAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExNameAttribute::InternalSizeOf() const
{
    return sizeof(LcOaExNameAttribute);
}

void *LcOaExNameAttribute::Create(LcUReadStream *, int)
{
    // A void pointer has to be cast back to the type it was made from, so the conversion to
    // LcOaBase is done here, before the type is lost.
    return static_cast<LcOaBase *>(new LcOaExNameAttribute);
}

LcOaSceneBase *LcOaExNameAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // Here m_class_type is the number of LcOaExNameAttribute itself. An object of exactly this
    // type is already explicit and returns itself; a subclass with its own type number falls
    // through and is copied into a plain LcOaExNameAttribute.
    if (GetType() == m_class_type)
        return this;
    return LcOaNameAttribute::MakeExplicit(dict);
}

void LcOaExNameAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaNameAttribute::WriteContents(stream);
    WriteAnonExplicitNamesIfOldVersion(stream);
}

void LcOaExNameAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaNameAttribute::ReadContents(stream);
    if (stream->IsError())
        return;
    ReadAnonExplicitNamesIfOldVersion(stream);
    // Versions 1 and 2 go on to the category fix, version 3 and later stop here. It has to follow
    // the name reading above, which supplies the category in old documents.
    if (stream->IsError() || stream->GetCurrentReadVersion() > kVersionUserNamedCategories)
        return;
    NameCategory(this, "AutoPlant Component", "LcOpDwgComponentAttrib");
    // User name and internal name are the same text here; the call still matters, since it sets
    // the internal name through Init.
    NameCategory(this, "LcOpDwgXrefAttrib", "LcOpDwgXrefAttrib");
}

// ---------------------------------------------------------------------------

LcOaTextAttribute::LcOaTextAttribute(const unsigned short *name, const unsigned short *text)
{
    static const unsigned short kEmpty[] = {0};
    SetUserName(name ? name : kEmpty);
    // A null text is stored as an empty one, as in SetText.
    m_text = text ? text : kEmpty;
}

LcOaTextAttribute::LcOaTextAttribute(const unsigned short *name, const LcUWideString &text)
    : LcOaTextAttribute(name, text.GetString())
{}

LcOaTextAttribute::~LcOaTextAttribute() = default;

int LcOaTextAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaTextAttribute::InternalSizeOf() const
{
    return sizeof(LcOaTextAttribute);
}

void LcOaTextAttribute::GetText(LcUWideStringBuffer *out) const
{
    out->SetString(m_text.GetString());
}

void LcOaTextAttribute::SetText(const unsigned short *text)
{
    static const unsigned short kEmpty[] = {0};
    m_text = text ? text : kEmpty;
}

void LcOaTextAttribute::WriteContents(LcUWriteStream *stream) const
{
    // Texts are registered beside names, not below them, so the shared start is reached through
    // the static helper instead of a base-class call.
    LcOaNameAttribute::WriteContentsForOldSubClass(stream, this);
    stream->WriteWideString(m_text.GetString());
}

void LcOaTextAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaNameAttribute::ReadContentsForOldSubClass(stream, this);
    if (stream->IsError())
        return;
    LcUWideStringBuffer text;
    if (stream->ReadWideString(&text))
        SetText(text.GetString());
}

void LcOaTextAttribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps) const
{
    // Earlier contents of out are dropped, so the caller gets exactly one property.
    out->Clear();
    out->AddWideString(PropertyName(names, "LcOaTextAttributeText"), m_text.GetString());
}

// Conversion can change the source: with a count of at most 1 its text moves to the copy and the
// source is left empty. Read the text from the returned object afterwards.
LcOaSceneBase *LcOaTextAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExTextAttribute *copy = new LcOaExTextAttribute;
    MakeContentsExplicit(dict, copy);
    if (GetCount() <= 1) {
        // Only the holder being converted has it: the text moves.
        copy->m_text.Swap(m_text);
        SetText(nullptr);
    } else {
        // Other holders still use this object, so its text has to stay and the copy gets its own
        // assignment.
        copy->m_text = m_text;
    }
    dict->Enter(this, copy);
    return copy;
}

// ---------------------------------------------------------------------------

LcOaExTextAttribute::LcOaExTextAttribute(const unsigned short *name, const unsigned short *text)
    : LcOaTextAttribute(name, text)
{}

LcOaExTextAttribute::LcOaExTextAttribute(const unsigned short *name, const LcUWideString &text)
    : LcOaTextAttribute(name, text)
{}

LcOaExTextAttribute::~LcOaExTextAttribute() = default;

int LcOaExTextAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExTextAttribute::InternalSizeOf() const
{
    return sizeof(LcOaExTextAttribute);
}

void *LcOaExTextAttribute::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExTextAttribute);
}

LcOaSceneBase *LcOaExTextAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    if (GetType() == m_class_type)
        return this;
    return LcOaTextAttribute::MakeExplicit(dict);
}

void LcOaExTextAttribute::WriteContents(LcUWriteStream *stream) const
{
    // The old-version names stand between the common start and the text. That is why this does not
    // call LcOaTextAttribute::WriteContents, which would put the text straight after the start.
    LcOaNameAttribute::WriteContentsForOldSubClass(stream, this);
    WriteAnonExplicitNamesIfOldVersion(stream);
    stream->WriteWideString(m_text.GetString());
}

void LcOaExTextAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaNameAttribute::ReadContentsForOldSubClass(stream, this);
    if (stream->IsError())
        return;
    // Same order as WriteContents: start, names, text. Reading the text first would take name data
    // for it in old documents.
    ReadAnonExplicitNamesIfOldVersion(stream);
    if (stream->IsError())
        return;
    LcUWideStringBuffer text;
    if (stream->ReadWideString(&text))
        SetText(text.GetString());
}
