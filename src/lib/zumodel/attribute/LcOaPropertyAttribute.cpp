// Property sets on nodes, their packed text form and the proxies that carry
// them through documents older than version 4 as text attributes.
#include "attribute/LcOaPropertyAttribute.h"

#include <cstring>
#include <string>

#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaNameAttribute.h"
#include "error/LcUComponent.h"
#include "name/LcOaName.h"
#include "object/LcOaBaseStreamContext.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaProperty.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

// Stores a set of properties on a node, streams it, and converts it to and from text for documents
// that predate property sets. WriteAsText calls Pack, which yields two parallel lists: the values
// become the text of a text attribute, and the names go behind a prefix into its category's
// internal name. ReadFromText recognises that prefix and calls Unpack to rebuild the set. Pack and
// Unpack therefore have to agree on every separator. Initialise sets up the name family first,
// since both the parent type and the text proxy depend on it.
int LcOaPropertyAttribute::m_class_type = 0;
int LcOaExPropertyAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Before this version documents have no property attribute.
constexpr int kVersionProperties = 4;
constexpr char kProxyPrefix[] = "LcOaPropertyProxy__";
// Leaves out the terminator: the prefix has 19 characters while sizeof gives 20. Counting the
// terminator would make strncmp reject names that continue after the prefix.
constexpr size_t kProxyPrefixLength = sizeof(kProxyPrefix) - 1;
// Room reserved in advance however many properties a document announces.
constexpr int kMaxReserve = 100;
// Where the caller counts paged records only.
constexpr int kWhereRecordsOnly = 4;

// text up to its first CR LF.
std::string CutAtLineEnd(const char *text)
{
    // Null becomes an empty string, so callers may pass names that are not set.
    std::string s = text ? text : "";
    size_t at = s.find("\r\n");
    // Keeps a name to one line of the packed list: "ab\r\ncd" gives "ab". A lone CR or LF is kept.
    return at == std::string::npos ? s : s.substr(0, at);
}

LcOaBase::ProxyStatus WriteAsText(LcUWriteStream *stream, const LcOaBase *object, LcOaBase **replacement)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    // The context supplies the name lookup below; without it the set is left to be written as it
    // is.
    if (!context)
        return LcOaBase::ePROXY_NONE;
    const LcOaPropertyAttribute *set = static_cast<const LcOaPropertyAttribute *>(object);
    LcUWideStringBuffer values;
    LcUStringBuffer names;
    set->Pack(&values, &names);
    static const unsigned short kEmpty[] = {0};
    LcOaExTextAttribute *text =
        new LcOaExTextAttribute(set->GetUserNameEx(), values.GetString() ? values.GetString() : kEmpty);
    // The internal name carries the whole names list, line ends included, directly after the
    // prefix.
    std::string internal = std::string(kProxyPrefix) + (names.GetString() ? names.GetString() : "");
    const LcOaName *category = set->GetClassNameEx();
    // The set's own category survives in two places: its user name stays the user name here, and
    // its internal name is the first line of the packed names.
    text->SetClassNameEx(context->FindName(category ? category->GetUserNameA() : nullptr, internal.c_str()));
    *replacement = text;
    return LcOaBase::ePROXY_REPLACED;
}

LcOaBase::ProxyStatus ReadFromText(LcUReadStream *stream, const LcOaBase *object, LcOaBase **replacement)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context)
        return LcOaBase::ePROXY_NONE;
    const LcOaExTextAttribute *text = static_cast<const LcOaExTextAttribute *>(object);
    const LcOaName *name = text->GetClassNameEx();
    const char *internal = name ? name->GetInternalName() : nullptr;
    // This proxy sees ordinary texts too. One without a category, without an internal name or
    // without the prefix is declined and stays a text.
    if (!internal || std::strncmp(internal, kProxyPrefix, kProxyPrefixLength) != 0)
        return LcOaBase::ePROXY_NONE;
    LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute(text->GetUserNameEx());
    LcUStringBuffer category;
    // Unpack gets the part after the prefix and hands back the original internal name of the
    // category, which the next statement combines with the user name.
    set->Unpack(text->GetTextString(), internal + kProxyPrefixLength, context->EditNameDict(), &category);
    set->SetClassNameEx(
        context->FindName(name->GetUserNameA(), category.GetString() ? category.GetString() : ""));
    *replacement = set;
    return LcOaBase::ePROXY_REPLACED;
}

} // namespace

LcOaPropertyAttribute::LcOaPropertyAttribute(const unsigned short *userName)
{
    static const unsigned short kEmpty[] = {0};
    SetUserName(userName ? userName : kEmpty);
}

// The base part is default-constructed, not copied: the user name and the properties are taken
// over here, while the category is not.
LcOaPropertyAttribute::LcOaPropertyAttribute(const LcOaPropertyAttribute &other)
    : LcOaPassiveAttribute(), m_properties(other.m_properties)
{
    SetUserName(other.GetUserNameEx());
}

LcOaPropertyAttribute::~LcOaPropertyAttribute() = default;

int LcOaPropertyAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaPropertyAttribute::InternalSizeOf() const
{
    return sizeof(LcOaPropertyAttribute);
}

std::uint64_t LcOaPropertyAttribute::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const
{
    std::uint64_t size = LcOaPassiveAttribute::ExternalSizeOf(visited, type, where);
    // A non-zero type restricts the count to objects of that type; for others just the base result
    // is returned.
    if (type && !IsOfType(type))
        return size;
    for (int i = 0; i < m_properties.Size(); ++i) {
        size += sizeof(LcOaProperty);
        if (where & kWhereRecordsOnly)
            continue;
        const LcOaData &value = m_properties[i]->GetValue();
        // A wide string value adds two bytes per unit plus two for the terminator, so "abc" adds 2
        // * 3 + 2 = 8.
        if (value.IsWideString())
            size += 2 * (std::uint64_t)LcUWideString::GetLength(value.GetWideString()) + 2;
    }
    return size;
}

void LcOaPropertyAttribute::SetProperties(const LcOaPropertyVector &properties)
{
    // Clearing comes before copying, so the argument must not be this object's own vector.
    m_properties.Clear();
    for (int i = 0; i < properties.Size(); ++i)
        m_properties.PushBackCopy(*properties[i]);
}

// Compares user name and properties. The category takes no part, so sets of different categories
// can be equal.
bool LcOaPropertyAttribute::operator==(const LcOaPropertyAttribute &other) const
{
    return LcUWideString::Equal(GetUserNameEx(), other.GetUserNameEx()) &&
           LcOaPropertyVector::Equal(m_properties, other.m_properties);
}

void LcOaPropertyAttribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *, WhichProps) const
{
    out->Clear();
    for (int i = 0; i < m_properties.Size(); ++i)
        out->PushBackCopy(*m_properties[i]);
}

void LcOaPropertyAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaNameAttribute::WriteContentsForOldSubClass(stream, this);
    stream->WriteInt32(m_properties.Size());
    for (int i = 0; i < m_properties.Size(); ++i)
        m_properties[i]->WriteContents(stream);
}

void LcOaPropertyAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaNameAttribute::ReadContentsForOldSubClass(stream, this);
    if (stream->IsError())
        return;
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    m_properties.Clear();
    // The count comes from the document, so it is not trusted for the reservation: a count of 5000
    // reserves 100 and the vector grows as records arrive. A negative count reserves nothing and
    // skips the loop.
    if (count > 0)
        m_properties.Reserve(count < kMaxReserve ? count : kMaxReserve);
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaProperty property;
        property.ReadContents(stream);
        // A record that failed to read is dropped, while those read before it stay in the set.
        if (stream->IsError())
            break;
        m_properties.PushBackCopy(property);
    }
}

LcOaSceneBase *LcOaPropertyAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExPropertyAttribute *copy = new LcOaExPropertyAttribute;
    MakeContentsExplicit(dict, copy);
    // With at most one holder the properties move and this object is left with the copy's empty
    // vector. With more holders they are copied, since the others still need them.
    if (GetCount() <= 1)
        copy->m_properties.Swap(m_properties);
    else
        copy->SetProperties(m_properties);
    dict->Enter(this, copy);
    return copy;
}

void LcOaPropertyAttribute::Pack(LcUWideStringBuffer *values, LcUStringBuffer *names) const
{
    // The first names line is the category, and it is written even when empty, because Unpack
    // takes the first line as the category in any case.
    std::string nameText = CutAtLineEnd(GetClassNameA()) + "\r\n";
    std::u16string valueText;
    for (int i = 0; i < m_properties.Size(); ++i) {
        const LcOaProperty *property = m_properties[i];
        LcOaData value = property->GetValue();
        // A name value is replaced by its user name as a plain wide string, so it comes back from
        // Unpack as a string, not as a name.
        if (value.IsName()) {
            LcOaName *name = value.GetName();
            LcOaData text;
            text.SetWideString(name ? name->GetUserNameA() : nullptr);
            value = text;
        }
        // The value type is the first character of the name line. A property "Len" shown as
        // "Length" whose value is written "3xyz" under type 3 gives the name line "3Len" and the
        // value line "Length:xyz".
        nameText += (char)('0' + (int)value.GetType());
        nameText += CutAtLineEnd(property->GetInternalName());
        nameText += "\r\n";
        const unsigned short *user = property->GetName() ? property->GetUserNameA() : nullptr;
        // Stops at the first colon, which separates the user name from the value. "Size: mm" is
        // packed as "Size".
        for (const unsigned short *c = user; c && *c && *c != ':'; ++c)
            valueText += (char16_t)*c;
        valueText += u':';
        LcUWideStringBuffer written;
        value.Write(&written);
        const unsigned short *w = written.GetString();
        // The first written character is skipped because the name line already holds it. A CR in
        // the value turns into a blank, so no CR LF inside a value can end its line early.
        if (w && *w)
            for (++w; *w; ++w)
                valueText += (char16_t)(*w == '\r' ? ' ' : *w);
        valueText += u"\r\n";
    }
    names->SetString(nameText.c_str());
    values->SetString(reinterpret_cast<const unsigned short *>(valueText.c_str()));
}

// Walks both lists in step, one names line to one values line, and appends to the set without
// clearing it; ReadFromText passes a new one.
void LcOaPropertyAttribute::Unpack(const unsigned short *values, const char *names, LcOaNameDict *dict,
                                   LcUStringBuffer *category)
{
    std::string nameText = names ? names : "";
    size_t at = nameText.find("\r\n");
    // With no line end, find returns npos and the whole text is the category; the next test then
    // leaves the set without properties.
    category->SetString(nameText.substr(0, at).c_str());
    if (at == std::string::npos)
        return;
    at += 2;
    const unsigned short *v = values;
    while (at < nameText.size()) {
        size_t end = nameText.find("\r\n", at);
        std::string line = nameText.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An empty line ends the list. The test also guards line[0] below, which needs a type
        // character.
        if (line.empty())
            break;
        at = end == std::string::npos ? nameText.size() : end + 2;
        char kind = line[0];
        std::string internal = line.substr(1);
        // The values line: user name up to ':', value text up to CR LF.
        if (!v || !*v)
            break;
        std::u16string user, text;
        // The name also stops at a line end, so a line lacking a colon gives a name and an empty
        // value and does not run into the next line.
        while (*v && *v != ':' && !(v[0] == '\r' && v[1] == '\n'))
            user += (char16_t)*v++;
        if (*v == ':')
            ++v;
        while (*v && !(v[0] == '\r' && v[1] == '\n'))
            text += (char16_t)*v++;
        // Steps over the two units of CR LF. At the end of the text there is nothing to skip, and
        // moving on would pass the terminator.
        if (*v)
            v += 2;
        // Puts the type character back in front of the value text, which undoes the split made by
        // Pack: '3' and "xyz" become "3xyz". For type '0' the text is ignored and Read gets just
        // the character.
        std::u16string formed(1, (char16_t)kind);
        if (kind != '0')
            formed += text;
        LcOaData value;
        value.Read(reinterpret_cast<const unsigned short *>(formed.c_str()));
        LcOaName *name = dict->Find(reinterpret_cast<const unsigned short *>(user.c_str()), internal.c_str());
        m_properties.PushBackOwn(new LcOaProperty(name, value));
    }
}

int LcOaPropertyAttribute::Initialise()
{
    if (s_component.Initialise("LcOaPropertyAttribute", "LcOaPropertyAttribute.cpp")) {
        LcOaProperty::Initialise();
        // The proxies replace property sets by text attributes and back.
        LcOaNameAttribute::Initialise();
        // The passive type's number is valid here because LcOaNameAttribute::Initialise has
        // already initialised that base.
        RegisterSubClass(&m_class_type, "LcOaPropertyAttribute", LcOaPassiveAttribute::GetClassType(),
                         nullptr);
        RegisterSubClass(&LcOaExPropertyAttribute::m_class_type, "LcOaExPropertyAttribute", m_class_type,
                         &LcOaExPropertyAttribute::Create);
        RegisterWriteProxy(LcOaExPropertyAttribute::m_class_type, &WriteAsText, kVersionProperties);
        // Needs the text type's number, which the name family registers, and uses the same version
        // bound as the write proxy so that the two directions match.
        RegisterReadProxy(LcOaExTextAttribute::GetClassType(), &ReadFromText, kVersionProperties);
    }
    return 1;
}

int LcOaPropertyAttribute::Terminate()
{
    if (s_component.Terminate()) {
        // Takes things down in reverse: the derived type, its parent, then the name family and the
        // property component that they were built on.
        UnregisterSubClass(&LcOaExPropertyAttribute::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExPropertyAttribute::m_class_type = m_class_type = 0;
        LcOaNameAttribute::Terminate();
        LcOaProperty::Terminate();
    }
    return 1;
}

int LcOaPropertyAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExPropertyAttribute::~LcOaExPropertyAttribute() = default;

int LcOaExPropertyAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExPropertyAttribute::InternalSizeOf() const
{
    return sizeof(LcOaExPropertyAttribute);
}

void *LcOaExPropertyAttribute::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExPropertyAttribute);
}

LcOaSceneBase *LcOaExPropertyAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // Returns itself just for the exact type; an object of a subclass is converted by the base
    // method, which may move its properties out.
    if (GetType() == m_class_type)
        return this;
    return LcOaPropertyAttribute::MakeExplicit(dict);
}

void LcOaExPropertyAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaPropertyAttribute::WriteContents(stream);
    // Old-version names come after the properties, and ReadContents expects them there.
    WriteAnonExplicitNamesIfOldVersion(stream);
}

void LcOaExPropertyAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaPropertyAttribute::ReadContents(stream);
    if (!stream->IsError())
        ReadAnonExplicitNamesIfOldVersion(stream);
}
