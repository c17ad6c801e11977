/*
 * Stores one difference with null texts turned into empty ones, compares two by type and text, and
 * looks up a type's display text by its number.
 */
#include "compare/LcOpDiffInfo.h"

#include <cstdio>

#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

const unsigned short kEmpty[] = {0};

const unsigned short *NotNull(const unsigned short *text)
{
    return text ? text : kEmpty;
}

} // namespace

LcOpDiffInfo::LcOpDiffInfo(DiffType type, const unsigned short *name, const unsigned short *value)
    : m_type(type), m_name(NotNull(name)), m_value(NotNull(value))
{}

bool LcOpDiffInfo::operator==(const LcOpDiffInfo &other) const
{
    return m_type == other.m_type && LcUWideString::Equal(NotNull(m_name), NotNull(other.m_name)) &&
           LcUWideString::Equal(NotNull(m_value), NotNull(other.m_value));
}

void LcOpDiffInfo::TypeName(int type, LcUWideStringBuffer *out)
{
    // The prefix takes 12 characters and an int at most 11, so with the closing zero at most 24
    // bytes are used.
    char key[32];
    std::snprintf(key, sizeof key, "LcOpDiffType%d", type);
    LcUResource::FindString(key, out);
}
