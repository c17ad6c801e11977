// LcUXMLStream: the component, the user-data slots, and the versions of the
// XML exchange format with their schema locations.

#include "xml/LcUXMLStream.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "string/LcUString.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
LcUComponent s_component;
const char s_info[] = "$Id: LcUXMLStream.cpp $";

constexpr LcUWideLiteral kDefaultBase(u"http://schemas.tarnwick.example/xml/");
constexpr LcUWideLiteral kSchema40(u"tk-exchange-4.0");
constexpr LcUWideLiteral kSchema401(u"tk-exchange-4.0.1");
constexpr LcUWideLiteral kSchemaExtension(u".xsd");
constexpr LcUWideLiteral kEmpty(u"");

// The configured base; a fixed array so that it needs no allocation and is
// valid before any component has started. Empty means the default.
unsigned short s_base[LcUXMLStream::kMaxSchemaBase] = {};

// The base is looked up here on each use, so an empty s_base means the default everywhere. The
// result may point into s_base itself, whose text changes with the next SetSchemaBase.
const unsigned short *SchemaBase()
{
    return s_base[0] != 0 ? s_base : kDefaultBase.Get();
}

// 1 when the n units at a equal the terminated text b exactly (b has n units).
int EqualUnits(const unsigned short *a, int n, const unsigned short *b)
{
    // Comparing lengths first bounds the loop and keeps "tk-exchange-4.0" from matching the start
    // of "tk-exchange-4.0.1".
    if (LcUWideString::GetLength(b) != n)
        return 0;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return 0;
    return 1;
}
} // namespace

int LcUXMLStream::Initialise()
{
    if (s_component.Initialise("LcUXMLStream", s_info)) {
        LcUError::Initialise();
        LcUString::Initialise();
    }
    return 1;
}

int LcUXMLStream::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Stopped in the reverse order of Initialise, and only once the component's own Terminate has
    // returned non-zero.
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUXMLStream::IsInitialised()
{
    return s_component.IsInitialised();
}

// A stream starts at the current version with empty slots; a derived class that handles another
// version calls SetVersion.
LcUXMLStream::LcUXMLStream() : m_version(GetCurrentVersion())
{
    for (int i = 0; i < eNUM_SLOTS; ++i)
        m_user_data[i] = nullptr;
}

LcUXMLStream::LcUXMLStream(const LcUXMLStream &other) : m_version(other.m_version)
{
    // Only the pointers are copied, so both streams refer to the same contexts. The destructor
    // frees none of them; they belong to the code that set them.
    for (int i = 0; i < eNUM_SLOTS; ++i)
        m_user_data[i] = other.m_user_data[i];
}

LcUXMLStream &LcUXMLStream::operator=(const LcUXMLStream &other)
{
    m_version = other.m_version;
    for (int i = 0; i < eNUM_SLOTS; ++i)
        m_user_data[i] = other.m_user_data[i];
    return *this;
}

LcUXMLStream::~LcUXMLStream() {}

void LcUXMLStream::SetUserData(SlotData slot, void *data)
{
    int index = static_cast<int>(slot);
    // eNUM_SLOTS is itself a value of the enumeration, so the upper bound must exclude it: 0 to 4
    // are stored, 5 is ignored.
    if (index >= 0 && index < eNUM_SLOTS)
        m_user_data[index] = data;
}

void *LcUXMLStream::GetUserData(SlotData slot) const
{
    int index = static_cast<int>(slot);
    return index >= 0 && index < eNUM_SLOTS ? m_user_data[index] : nullptr;
}

int LcUXMLStream::SetSchemaBase(const unsigned short *base)
{
    if (base == nullptr) {
        s_base[0] = 0;
        return 1;
    }
    int length = LcUWideString::GetLength(base);
    // Equality is refused too, because the terminator needs a unit: the longest base has 1023
    // units. The check comes before the copy, so a refused text leaves the old base whole.
    if (length >= kMaxSchemaBase)
        return 0;
    // Runs to length inclusive to copy the terminator. An empty text therefore clears s_base[0]
    // and restores the default, just as null does.
    for (int i = 0; i <= length; ++i)
        s_base[i] = base[i];
    return 1;
}

void LcUXMLStream::GetSchemaBase(LcUWideStringBuffer *out)
{
    if (out != nullptr)
        out->SetString(SchemaBase());
}

int LcUXMLStream::GetVersionSchema(LcUTKFileVersion::FileVersion version, LcUWideStringBuffer *out)
{
    if (out == nullptr)
        return 0;
    // eUNKNOWN is -1 and so falls in here as well.
    if (version < GetEarliestVersion()) {
        out->SetString(kEmpty.Get());
        return 0;
    }
    out->SetString(SchemaBase());
    out->Append(version >= LcUTKFileVersion::eVERSION_52 ? kSchema401.Get() : kSchema40.Get());
    out->Append(kSchemaExtension.Get());
    return 1;
}

LcUTKFileVersion::FileVersion LcUXMLStream::GetSchemaVersion(const unsigned short *schema)
{
    const unsigned short *base = SchemaBase();
    int baseLength = LcUWideString::GetLength(base);
    int length = LcUWideString::GetLength(schema);
    if (schema == nullptr || length < baseLength + 5)
        return LcUTKFileVersion::eUNKNOWN;
    // Compares with the base in force now: a location built under an earlier base gives eUNKNOWN
    // after SetSchemaBase has changed it.
    for (int i = 0; i < baseLength; ++i)
        if (schema[i] != base[i])
            return LcUTKFileVersion::eUNKNOWN;
    // The name lies between the base and the extension, whose four
    // characters are not checked.
    const unsigned short *name = schema + baseLength;
    // At least 1, by the length check above. With a base of 10 units, a location ending in
    // "tk-exchange-4.0.1.xsd" has 31 units, and 31 - 10 - 4 leaves the 17 of the name.
    int nameLength = length - baseLength - 4;
    if (EqualUnits(name, nameLength, kSchema401.Get()))
        return LcUTKFileVersion::eVERSION_52;
    // Versions 50 and 51 share this schema, so the mapping does not round-trip: a location that
    // GetVersionSchema gave for 51 comes back as 50.
    if (EqualUnits(name, nameLength, kSchema40.Get()))
        return LcUTKFileVersion::eVERSION_50;
    return LcUTKFileVersion::eUNKNOWN;
}
