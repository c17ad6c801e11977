#pragma once
// LcUStringBuffer: a growable 8-bit text with a length and a capacity.
//
// Storage comes from LcUMemory in its best block sizes and is reused: it only
// grows while the buffer holds storage, and is released only when the buffer
// is set to null. Invariants: a null pointer goes with length and capacity 0;
// otherwise the text is terminated at index length and length < capacity.
// A buffer whose allocation fails is left without storage.

#include <cstdarg>

#include "string/LcUString.h"

class LcUStringBuffer
{
public:
    LcUStringBuffer();
    LcUStringBuffer(const char *text);
    LcUStringBuffer(const LcUStringBuffer &other);
    LcUStringBuffer(LcUStringBuffer &&other) noexcept;
    ~LcUStringBuffer();

    LcUStringBuffer &operator=(const char *text);
    LcUStringBuffer &operator=(const LcUStringBuffer &other);
    LcUStringBuffer &operator=(LcUStringBuffer &&other) noexcept;

    const char *GetString() const { return m_string; }
    operator const char *() const { return m_string; }
    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    int IsNull() const { return m_string == nullptr; }
    int IsEmpty() const { return m_length == 0; }
    // No bounds check.
    char operator[](int i) const { return m_string[i]; }

    // Copies text, reusing the storage when it is large enough; null releases it.
    void SetString(const char *text);
    void Swap(LcUStringBuffer &other);
    // Stores c at index i (0 <= i < length; other indices are ignored); a
    // terminator shortens the text there.
    void SetAt(int i, char c);
    // Room for n characters and a terminator (see the .cpp for the details).
    void Reserve(int n);
    // The writable storage after Reserve(n) (n < 0: as it is); finish with EndEditBuffer.
    char *BeginEditBuffer(int n = -1);
    // Sets the length to n and terminates there; n = -1 takes it from the first
    // terminator in the storage; n beyond the storage is clamped.
    void EndEditBuffer(int n = -1);

    void Append(const char *text);
    void Append(char c);
    // Replaces the first (or, with all, every non-overlapping) occurrence of
    // pattern; 0 and no change when pattern is null, empty or absent.
    int Replace(const char *pattern, const char *replacement, int all);

    // White space by the C run time's isspace in the current locale.
    void TrimLeftMBCS();
    void TrimRightMBCS();
    void TrimMBCS();
    // White space is only bytes 9 to 13 and 32, never part of a UTF-8 sequence.
    void TrimLeftUTF8();
    void TrimRightUTF8();
    void TrimUTF8();
    static int IsSpaceMBCS(char c);
    static int IsSpaceUTF8(char c);

    // printf-style formatting; always the whole output. A null format makes the
    // buffer null. Gives the length, or -1 when the run time rejects the format
    // (the buffer is then empty).
    int Format(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int FormatV(const char *format, va_list args);
    // Fixed-point text in the current C run-time locale; with extend, small
    // values get more digits so that about `decimals` significant ones show.
    void FormatLocalizedFloat(double value, int decimals, int extend);
    // "%<width>.<decimals>f" in the C locale (a full stop whatever the user's
    // locale); a negative width left-justifies.
    void FormatCFloat(double value, int decimals, int width);

    // Parse a whole trimmed text in the current C locale; the value is stored
    // even when trailing characters make the result 0.
    static int ReadLocalizedFloat(const char *text, double *value);
    // Out-of-range integers store the nearest 32-bit value and give 0.
    static int ReadLocalizedInt(const char *text, int *value);
    // One floating-point value in the C locale; trailing characters accepted.
    static int ReadCFloat(const char *text, double *value);

    int Equal(const char *text) const { return LcUString::Equal(m_string, text); }
    int Strcmp(const char *text) const { return LcUString::Strcmp(m_string, text); }
    int Stricmp(const char *text) const { return LcUString::Stricmp(m_string, text); }
    // Searches from index start; null when start lies outside the text.
    const char *Find(const char *pattern, int start = 0) const;
    const char *FindLastChar(char c) const { return LcUString::FindLastChar(m_string, c); }
    int HasPrefix(const char *prefix) const { return LcUString::HasPrefix(m_string, prefix); }
    int HasSuffix(const char *suffix) const { return LcUString::HasSuffix(m_string, suffix); }
    void LowerCase() { LcUString::LowerCase(m_string); }
    void UpperCase() { LcUString::UpperCase(m_string); }
    // out may be this buffer: the characters are then moved down in place.
    void ExtractSubString(int start, int end, LcUStringBuffer *out) const;
    unsigned int Hash() const { return LcUString::Hash(m_string); }

private:
    // Makes the buffer null, releasing its storage.
    void Release();

    char *m_string;
    int m_length;
    int m_capacity;
};

inline bool operator==(const LcUStringBuffer &a, const LcUStringBuffer &b)
{
    return LcUString::Equal(a.GetString(), b.GetString()) != 0;
}
inline bool operator==(const LcUStringBuffer &a, const char *b)
{
    return LcUString::Equal(a.GetString(), b) != 0;
}
inline bool operator!=(const LcUStringBuffer &a, const LcUStringBuffer &b)
{
    return !(a == b);
}
inline bool operator!=(const LcUStringBuffer &a, const char *b)
{
    return !(a == b);
}
