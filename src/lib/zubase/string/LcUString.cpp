// LcUString: owned 8-bit texts, the raw-pointer operations on 8-bit texts, and
// the conversions from 8-bit texts to UTF-16. Also the "LcUString" component.

#include "string/LcUString.h"

#include <cctype>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "platform/LcUSysString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUStringCore.h"
#include "string/LcUUtf.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
LcUComponent s_component;
const char s_info[] = "$Id: LcUString.cpp $";
constexpr LcUWideLiteral kConversionFailed(u"MBSTOWCS CONVERSION FAILED!");
constexpr LcUWideLiteral kInternalFailure(u"MBSTOWCS INTERNAL FAILURE!");
} // namespace

int LcUString::Initialise()
{
    LcUComponent::Start start(&s_component, "LcUString", s_info);
    if (start.IsFirst()) {
        LcUError::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int LcUString::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcUMemory::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUString::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUString::LcUString() : m_string(nullptr) {}

LcUString::LcUString(const char *text) : m_string(AllocAndCopy(text)) {}

LcUString::LcUString(const LcUString &other) : m_string(AllocAndCopy(other.m_string)) {}

LcUString::LcUString(LcUString &&other) noexcept : m_string(other.m_string)
{
    other.m_string = nullptr;
}

LcUString::~LcUString()
{
    Dealloc(m_string);
}

LcUString &LcUString::operator=(const char *text)
{
    SetString(text);
    return *this;
}

LcUString &LcUString::operator=(const LcUString &other)
{
    SetString(other.m_string);
    return *this;
}

LcUString &LcUString::operator=(LcUString &&other) noexcept
{
    if (this != &other) {
        Dealloc(m_string);
        m_string = other.m_string;
        other.m_string = nullptr;
    }
    return *this;
}

void LcUString::SetString(const char *text)
{
    if (text == m_string)
        return;
    // Copy first: text may lie inside the old copy.
    char *copy = AllocAndCopy(text);
    Dealloc(m_string);
    m_string = copy;
}

void LcUString::Swap(LcUString &other)
{
    char *t = m_string;
    m_string = other.m_string;
    other.m_string = t;
}

int LcUString::GetLength(const char *text)
{
    return LcUStringCore::Length(text);
}

int LcUString::IsEmpty(const char *text)
{
    return !text || !*text;
}

int LcUString::Equal(const char *a, const char *b)
{
    return LcUStringCore::Equal(a, b);
}

int LcUString::Strcmp(const char *a, const char *b)
{
    int r;
    if (LcUStringCore::OrderNulls(a, b, &r))
        return r;
    return LcUStringCore::Ordinal(a, b);
}

int LcUString::Stricmp(const char *a, const char *b)
{
    int r;
    if (LcUStringCore::OrderNulls(a, b, &r))
        return r;
    return LcUSysString::Stricmp(a, b);
}

const char *LcUString::Find(const char *text, const char *pattern)
{
    return LcUStringCore::Find(text, pattern);
}

const char *LcUString::FindLastChar(const char *text, char c)
{
    return LcUStringCore::FindLastChar(text, c);
}

int LcUString::HasPrefix(const char *text, const char *prefix)
{
    return LcUStringCore::HasPrefix(text, prefix);
}

int LcUString::HasSuffix(const char *text, const char *suffix)
{
    return LcUStringCore::HasSuffix(text, suffix);
}

void LcUString::LowerCase(char *text)
{
    if (!text)
        return;
    for (; *text; ++text) {
        unsigned char c = (unsigned char)*text;
        if (c < 0x80)
            *text = char(std::tolower(c));
    }
}

void LcUString::UpperCase(char *text)
{
    if (!text)
        return;
    for (; *text; ++text) {
        unsigned char c = (unsigned char)*text;
        if (c < 0x80)
            *text = char(std::toupper(c));
    }
}

void LcUString::ExtractSubString(const char *text, int start, int end, LcUStringBuffer *out)
{
    if (!out)
        return;
    if (!text) {
        out->SetString(nullptr);
        return;
    }
    int n = GetLength(text);
    if (start < 0 || start >= end || end > n) {
        out->SetString("");
        return;
    }
    // Through the edit interface, so that text may lie in out's own storage
    // (end - start < capacity there, so the storage does not move).
    out->Reserve(end - start);
    char *dst = out->BeginEditBuffer();
    if (!dst)
        return;
    std::memmove(dst, text + start, size_t(end - start));
    out->EndEditBuffer(end - start);
}

unsigned int LcUString::Hash(const char *text)
{
    if (!text)
        return 0;
    unsigned int h = 0;
    for (; *text; ++text)
        h = 5u * h + (unsigned int)(int)(signed char)*text;
    return h;
}

char *LcUString::AllocAndCopy(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    if (n >= size_t(INT_MAX))
        return nullptr;
    return LcUStringCore::Copy(text, int(n));
}

void LcUString::Dealloc(char *text)
{
    if (text)
        LcUStringCore::DeallocUnits(text, (long long)std::strlen(text) + 1);
}

int LcUString::ExtractWideString(const char *text, LcUWideStringBuffer *out)
{
    if (!out)
        return 0;
    if (!text) {
        out->SetString(nullptr);
        return 1;
    }
    static const unsigned short empty[1] = {0};
    if (!*text) {
        out->SetString(empty);
        return 1;
    }
    // Every ASCII-compatible code page needs at most one unit per byte, so one
    // conversion into storage of that size normally suffices; only when it
    // does not is the text measured first.
    int bytes = GetLength(text);
    if (bytes < INT_MAX - 1) {
        out->Reserve(bytes);
        unsigned short *dst = out->BeginEditBuffer();
        if (dst) {
            int n = LcUSysString::MultiByteToWideChar(text, dst, out->GetCapacity());
            if (n > 0) {
                out->EndEditBuffer(n - 1);
                return 1;
            }
        }
    }
    int count = LcUSysString::MultiByteToWideChar(text, nullptr, 0);
    if (count <= 0) {
        out->SetString(kConversionFailed);
        return 0;
    }
    out->Reserve(count - 1);
    unsigned short *dst = out->BeginEditBuffer();
    int n = dst ? LcUSysString::MultiByteToWideChar(text, dst, out->GetCapacity()) : -1;
    if (n != count) {
        out->SetString(kInternalFailure);
        return 0;
    }
    out->EndEditBuffer(count - 1);
    return 1;
}

int LcUString::UTF8ToWideString(const char *text, LcUWideStringBuffer *out)
{
    if (!out)
        return 0;
    if (!text) {
        out->SetString(nullptr);
        return 1;
    }
    // A UTF-16 text never has more units than its UTF-8 form has bytes.
    int bytes = GetLength(text);
    out->Reserve(bytes);
    unsigned short *dst = out->BeginEditBuffer();
    if (!dst)
        return 0;
    bool ok;
    int units = LcUUtf::DecodeUTF8(reinterpret_cast<const unsigned char *>(text), bytes, dst, &ok);
    out->EndEditBuffer(units);
    return ok ? 1 : 0;
}
