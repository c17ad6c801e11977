#include "element/LcOpElementBitmask.h"

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"

namespace
{

constexpr int kBitsPerWord = 32;

} // namespace

void LcOpElementBitmask::Init()
{
    int slots = LcOpElement::GetNumElements();
    if (slots == m_count)
        return;
    while (m_words.Size() < slots / kBitsPerWord + 1)
        m_words.PushBack(0);
    for (int i = m_count; i < slots; ++i)
        SetP(i, m_callback ? m_callback(i, m_user) : 0);
    // A registry that shrank (it never does; slots are reused) would leave
    // bits at or above the count: clear them.
    for (int i = slots; i < m_words.Size() * kBitsPerWord; ++i)
        SetP(i, 0);
    m_count = slots;
}

int LcOpElementBitmask::GetP(int index) const
{
    if (index < 0 || index / kBitsPerWord >= m_words.Size())
        return 0;
    return ((unsigned)m_words[index / kBitsPerWord] >> (index % kBitsPerWord)) & 1u;
}

void LcOpElementBitmask::SetP(int index, int value)
{
    if (index < 0 || index / kBitsPerWord >= m_words.Size())
        return;
    unsigned bit = 1u << (index % kBitsPerWord);
    unsigned &word = reinterpret_cast<unsigned &>(m_words[index / kBitsPerWord]);
    word = value ? (word | bit) : (word & ~bit);
}

int LcOpElementBitmask::Get(int index)
{
    Init();
    return index < m_count ? GetP(index) : 0;
}

void LcOpElementBitmask::Set(int index, int value)
{
    Init();
    if (index >= 0 && index < m_count)
        SetP(index, value);
}

void LcOpElementBitmask::SetInitCB(InitCallback callback, void *user)
{
    m_callback = callback;
    m_user = user;
}

void LcOpElementBitmask::Reset()
{
    m_words.Clear();
    m_count = 0;
}

void LcOpElementBitmask::SetFromFlags(unsigned flags)
{
    Init();
    for (int i = 0; i < m_count; ++i) {
        const LcOpElementClass *c = LcOpElement::GetClass(i);
        SetP(i, c && (c->GetFlags() & flags) != 0);
    }
}

int LcOpElementBitmask::IsNone()
{
    Init();
    for (int i = 0; i < m_words.Size(); ++i)
        if (m_words[i])
            return 0;
    return 1;
}

int LcOpElementBitmask::IsAny()
{
    return !IsNone();
}

bool LcOpElementBitmask::operator==(LcOpElementBitmask &other)
{
    Init();
    other.Init();
    return m_words == other.m_words;
}

void LcOpElementBitmask::Negate()
{
    Init();
    for (int i = 0; i < m_words.Size(); ++i)
        m_words[i] = (int)~(unsigned)m_words[i];
    for (int i = m_count; i < m_words.Size() * kBitsPerWord; ++i)
        SetP(i, 0);
}

LcOpElementBitmask LcOpElementBitmask::operator~()
{
    Init();
    LcOpElementBitmask copy(*this);
    copy.Negate();
    return copy;
}

LcOpElementBitmask &LcOpElementBitmask::operator&=(LcOpElementBitmask &other)
{
    Init();
    other.Init();
    for (int i = 0; i < m_words.Size() && i < other.m_words.Size(); ++i)
        m_words[i] &= other.m_words[i];
    return *this;
}

LcOpElementBitmask &LcOpElementBitmask::operator|=(LcOpElementBitmask &other)
{
    Init();
    other.Init();
    for (int i = 0; i < m_words.Size() && i < other.m_words.Size(); ++i)
        m_words[i] |= other.m_words[i];
    return *this;
}

LcOpElementBitmask operator&(LcOpElementBitmask &a, LcOpElementBitmask &b)
{
    LcOpElementBitmask result;
    result.Init();
    result |= a;
    result &= b;
    return result;
}

LcOpElementBitmask operator|(LcOpElementBitmask &a, LcOpElementBitmask &b)
{
    LcOpElementBitmask result;
    result.Init();
    result |= a;
    result |= b;
    return result;
}
