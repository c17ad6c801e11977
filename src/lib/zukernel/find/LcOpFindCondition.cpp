#include "find/LcOpFindCondition.h"

#include "name/LcOaName.h"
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
