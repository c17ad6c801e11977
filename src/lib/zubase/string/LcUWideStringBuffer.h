#pragma once
// LcUWideStringBuffer: a growable UTF-16 text with a length and a capacity,
// both counted in 16-bit units. The same storage rules as LcUStringBuffer:
// best block sizes of LcUMemory (2 × capacity bytes), reused, never shrunk.

#include <cstdarg>

#include "string/LcUWideString.h"

class LcUWideStringBuffer
{
public:
    LcUWideStringBuffer();
    LcUWideStringBuffer(const unsigned short *text);
    LcUWideStringBuffer(const LcUWideStringBuffer &other);
    LcUWideStringBuffer(LcUWideStringBuffer &&other) noexcept;
    ~LcUWideStringBuffer();

    LcUWideStringBuffer &operator=(const unsigned short *text);
    LcUWideStringBuffer &operator=(const LcUWideStringBuffer &other);
    LcUWideStringBuffer &operator=(LcUWideStringBuffer &&other) noexcept;

    const unsigned short *GetString() const { return m_string; }
    operator const unsigned short *() const { return m_string; }
    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    int IsNull() const { return m_string == nullptr; }
    int IsEmpty() const { return m_length == 0; }
    // No bounds check.
    unsigned short operator[](int i) const { return m_string[i]; }

    void SetString(const unsigned short *text);
    // Exactly n units, terminated.
    void SetString(const unsigned short *text, int n);
    void Swap(LcUWideStringBuffer &other);
    void SetAt(int i, unsigned short c);
    void Reserve(int n);
    unsigned short *BeginEditBuffer(int n = -1);
    void EndEditBuffer(int n = -1);

    // ANSI code page text, converted; result and failure texts as
    // LcUString::ExtractWideString. Null makes the buffer null (result 1).
    int SetFromMultiString(const char *text);
    int SetFromLtCharString(const char *text) { return SetFromMultiString(text); }
    // UTF-8 text, converted; result as LcUString::UTF8ToWideString.
    int SetFromUTF8String(const char *text);

    void Append(const unsigned short *text);
    void Append(unsigned short c);
    int Replace(const unsigned short *pattern, const unsigned short *replacement, int all);

    // White space by iswspace of the unit.
    void TrimLeft();
    void TrimRight();
    void Trim();

    // Formatting with a UTF-16 format. Conversions follow printf, with the
    // wide-format reading of strings and characters: %s and %ls take a UTF-16
    // text (const unsigned short *), %hs and %S an 8-bit UTF-8 text, %c and %lc
    // one UTF-16 unit, %hc and %C an 8-bit character; numbers as printf in the
    // current C locale. Always the whole output; a null format makes the buffer
    // null. Gives the length, or -1 for a format it cannot read (buffer empty).
    int Format(const unsigned short *format, ...);
    int FormatV(const unsigned short *format, va_list args);
    void FormatLocalizedFloat(double value, int decimals, int extend);
    void FormatCFloat(double value, int decimals, int width);

    static int ReadLocalizedFloat(const unsigned short *text, double *value);
    static int ReadLocalizedInt(const unsigned short *text, int *value);
    static int ReadCFloat(const unsigned short *text, double *value);

    int Equal(const unsigned short *text) const { return LcUWideString::Equal(m_string, text); }
    int Strcmp(const unsigned short *text) const { return LcUWideString::Strcmp(m_string, text); }
    int Stricmp(const unsigned short *text) const { return LcUWideString::Stricmp(m_string, text); }
    const unsigned short *Find(const unsigned short *pattern, int start = 0) const;
    const unsigned short *FindLastChar(unsigned short c) const
    {
        return LcUWideString::FindLastChar(m_string, c);
    }
    int HasPrefix(const unsigned short *prefix) const { return LcUWideString::HasPrefix(m_string, prefix); }
    int HasSuffix(const unsigned short *suffix) const { return LcUWideString::HasSuffix(m_string, suffix); }
    void LowerCase() { LcUWideString::LowerCase(m_string); }
    void UpperCase() { LcUWideString::UpperCase(m_string); }
    void ExtractSubString(int start, int end, LcUWideStringBuffer *out) const;
    unsigned int Hash() const { return LcUWideString::Hash(m_string); }

private:
    void Release();

    unsigned short *m_string;
    int m_length;
    int m_capacity;
};

inline bool operator==(const LcUWideStringBuffer &a, const LcUWideStringBuffer &b)
{
    return LcUWideString::Equal(a.GetString(), b.GetString()) != 0;
}
inline bool operator==(const LcUWideStringBuffer &a, const unsigned short *b)
{
    return LcUWideString::Equal(a.GetString(), b) != 0;
}
inline bool operator!=(const LcUWideStringBuffer &a, const LcUWideStringBuffer &b)
{
    return !(a == b);
}
inline bool operator!=(const LcUWideStringBuffer &a, const unsigned short *b)
{
    return !(a == b);
}
