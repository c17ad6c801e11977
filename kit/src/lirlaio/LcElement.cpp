/*
 * Gives each element its own copy of the name in kit memory, so that its destructor can free it
 * without touching another element.
 */
#include "LcElement.h"

#include <cstring>

char *LcElement::CopyText(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

LcElement::LcElement(LtNat32 code, const char *name) : m_code(code), m_name(CopyText(name))
{
    // An element made with a null name stays valid; only a failed copy sets this.
    m_nameFailed = name && !m_name;
}

LcElement::LcElement(const LcElement &other)
    : LcRLObject(), m_code(other.m_code), m_name(CopyText(other.m_name))
{
    m_nameFailed = other.m_name && !m_name;
}

LcElement::~LcElement()
{
    LiDeallocate(m_name);
}

int LcElement::NameIs(const char *name) const
{
    return name && m_name && std::strcmp(name, m_name) == 0 ? 1 : 0;
}
