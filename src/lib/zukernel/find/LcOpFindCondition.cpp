#include "find/LcOpFindCondition.h"

#include "name/LcOaName.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

void SetName(LcOaName **slot, LcOaName *name)
{
    if (*slot == name)
        return;
    if (name)
        name->Ref();
    if (*slot)
        (*slot)->Unref();
    *slot = name;
}

// The internal name of the item category, which a condition without a
// category looks in.
constexpr const char *kItemCategory = "LcOaNode";

// Whether a name agrees with a change's internal and user names; a side
// the flag excludes, or the change does not give, is not compared.
int Agrees(const char *internal, const unsigned short *user, const char *changeInternal,
           const unsigned short *changeUser, int compareInternal, int compareUser)
{
    if (compareInternal && changeInternal && !LcUString::Equal(internal, changeInternal))
        return 0;
    if (compareUser && changeUser && user && !LcUWideString::Equal(user, changeUser))
        return 0;
    return 1;
}

bool SameName(const LcOaName *a, const LcOaName *b)
{
    if (!a || !b)
        return a == b;
    return a == b || *a == *b;
}

} // namespace

LcOpFindCondition::LcOpFindCondition(LcOaName *category, LcOaName *property, unsigned flags, unsigned test,
                                     const LcOaData &value)
    : m_flags(flags), m_test(test), m_value(value)
{
    SetAttrib(category);
    SetPropA(property);
}

LcOpFindCondition::LcOpFindCondition(const LcOpFindCondition &other)
    : m_flags(other.m_flags), m_test(other.m_test), m_value(other.m_value)
{
    SetAttrib(other.m_category);
    SetPropA(other.m_property);
}

LcOpFindCondition &LcOpFindCondition::operator=(const LcOpFindCondition &other)
{
    if (this != &other) {
        SetAttrib(other.m_category);
        SetPropA(other.m_property);
        m_flags = other.m_flags;
        m_test = other.m_test;
        m_value = other.m_value;
    }
    return *this;
}

LcOpFindCondition::~LcOpFindCondition()
{
    Clear();
}

bool LcOpFindCondition::operator==(const LcOpFindCondition &other) const
{
    return SameName(m_category, other.m_category) && SameName(m_property, other.m_property) &&
           m_flags == other.m_flags && m_test == other.m_test && m_value == other.m_value;
}

void LcOpFindCondition::Clear()
{
    SetAttrib(nullptr);
    SetPropA(nullptr);
    m_flags = 0;
    m_test = eNEVER;
    m_value = LcOaData();
}

void LcOpFindCondition::SetAttrib(LcOaName *category)
{
    SetName(&m_category, category);
}

void LcOpFindCondition::SetPropA(LcOaName *property)
{
    SetName(&m_property, property);
}

int LcOpFindCondition::DependsOn(const LcOpUserPropertyData &data) const
{
    const char *internal = m_category ? m_category->GetInternalName() : kItemCategory;
    const unsigned short *user = m_category ? m_category->GetUserNameA() : nullptr;
    if (!Agrees(internal, user, data.GetAttributeClassName(), data.GetAttributeUserName(),
                !(m_flags & eATTRIB_USER), !(m_flags & eATTRIB_INTERNAL)))
        return 0;
    if (!m_property)
        return 1;
    return Agrees(m_property->GetInternalName(), m_property->GetUserNameA(), data.GetPropertyClassName(),
                  data.GetPropertyUserName(), !(m_flags & ePROP_USER), !(m_flags & ePROP_INTERNAL));
}

void LcOpFindCondition::WriteContents(LcUWriteStream *stream) const
{
    LcOaName::Write(stream, m_category);
    LcOaName::Write(stream, m_property);
    stream->WriteEnum(m_flags);
    stream->WriteEnum(m_test);
    m_value.Write(stream);
}

void LcOpFindCondition::ReadContents(LcUReadStream *stream)
{
    Clear();
    LcOaName *category = LcOaName::Read(stream);
    if (stream->IsError())
        return;
    SetAttrib(category);
    LcOaName *property = LcOaName::Read(stream);
    if (stream->IsError())
        return;
    SetPropA(property);
    m_flags = stream->ReadEnum();
    m_test = stream->ReadEnum();
    m_value.Read(stream);
}
