// Properties: names, values, stream form and the settings store.
#include "property/LcOaProperty.h"

#include "error/LcUComponent.h"
#include "memory/LcUMemory.h"
#include "name/LcOaName.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

namespace
{

LcUComponent s_component;

constexpr LcUWideLiteral kEmpty(u"");

} // namespace

// LcOaData is started only when the component call reports that there is work to do, and Terminate
// mirrors this. The result is 1 in either case.
int LcOaProperty::Initialise()
{
    if (s_component.Initialise("LcOaProperty", "zumodel property/LcOaProperty.cpp"))
        LcOaData::Initialise();
    return 1;
}

int LcOaProperty::Terminate()
{
    if (s_component.Terminate())
        LcOaData::Terminate();
    return 1;
}

int LcOaProperty::IsInitialised()
{
    return s_component.IsInitialised();
}

// Being noexcept, a null result makes the new expression yield null without running a constructor.
void *LcOaProperty::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 8);
}

// Size and alignment must repeat those given to Alloc, so the 8 here and the 8 above change
// together.
void LcOaProperty::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, 8);
}

LcOaProperty::LcOaProperty() : m_name(nullptr) {}

// The name starts as null because SetName releases whatever m_name holds; an unset pointer would
// be dereferenced there.
LcOaProperty::LcOaProperty(LcOaName *name) : m_name(nullptr)
{
    SetName(name);
}

LcOaProperty::LcOaProperty(const LcOaData &value) : m_name(nullptr), m_value(value) {}

LcOaProperty::LcOaProperty(LcOaName *name, const LcOaData &value) : m_name(nullptr), m_value(value)
{
    SetName(name);
}

// The copy shares the name object and holds its own reference to it, while the value is copied.
LcOaProperty::LcOaProperty(const LcOaProperty &other) : m_name(nullptr), m_value(other.m_value)
{
    SetName(other.m_name);
}

LcOaProperty &LcOaProperty::operator=(const LcOaProperty &other)
{
    if (this != &other) {
        SetName(other.m_name);
        m_value = other.m_value;
    }
    return *this;
}

LcOaProperty::~LcOaProperty()
{
    SetName(nullptr);
}

void LcOaProperty::SetName(LcOaName *name)
{
    // The order matters when the same name is set again: with a count of 1 it goes to 2 and back
    // to 1, whereas releasing first would drop it to 0 while still in use.
    if (name != nullptr)
        name->Ref();
    if (m_name != nullptr)
        m_name->Unref();
    m_name = name;
}

void LcOaProperty::Clear()
{
    SetName(nullptr);
    m_value.SetNone();
}

const unsigned short *LcOaProperty::GetUserNameA() const
{
    return m_name ? m_name->GetUserNameA() : nullptr;
}

const char *LcOaProperty::GetInternalName() const
{
    return m_name ? m_name->GetInternalName() : nullptr;
}

const unsigned short *LcOaProperty::GetUserNameNotNull() const
{
    const unsigned short *name = GetUserNameA();
    return name ? name : kEmpty.Get();
}

const char *LcOaProperty::GetInternalNameNotNull() const
{
    const char *name = GetInternalName();
    return name ? name : "";
}

int LcOaProperty::Equal(const LcOaProperty &other) const
{
    // The pointer test covers the same object and two absent names. One absent name makes the
    // names unequal, and the null tests keep the comparison by content from dereferencing it.
    int names =
        m_name == other.m_name || (m_name != nullptr && other.m_name != nullptr && *m_name == *other.m_name);
    return names && m_value == other.m_value;
}

// ReadContents takes name and value in this same order, with no tag between them, so both must
// change together.
void LcOaProperty::WriteContents(LcUWriteStream *stream) const
{
    LcOaName::Write(stream, m_name);
    m_value.Write(stream);
}

void LcOaProperty::ReadContents(LcUReadStream *stream)
{
    SetName(LcOaName::Read(stream));
    m_value.Read(stream);
}

int LcOaProperty::WriteRegistry(const char *section, LcUSysRegistry::Mode mode) const
{
    const char *key = GetInternalName();
    // An empty internal name counts as no name, since it gives no key to store under.
    if (key == nullptr || *key == 0)
        return 0;
    return m_value.WriteRegistry(section, key, mode);
}

void LcOaProperty::ReadRegistry(const char *section, LcUSysRegistry::Mode mode)
{
    ReadRegistry(section, LcOaData(), mode);
}

void LcOaProperty::ReadRegistry(const char *section, const LcOaData &defaultValue, LcUSysRegistry::Mode mode)
{
    const char *key = GetInternalName();
    // Without a key the store is not consulted and the default becomes the value, replacing the
    // current one.
    if (key == nullptr || *key == 0) {
        m_value = defaultValue;
        return;
    }
    m_value.ReadRegistry(section, key, defaultValue, mode);
}
