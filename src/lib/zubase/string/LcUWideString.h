#pragma once
// LcUWideString: an owned, fixed-length copy of a UTF-16 text.
//
// Units are 16-bit (`unsigned short`), never wchar_t. Storage is exactly
// 2 × (length + 1) bytes from LcUMemory, released with the size computed from
// the current length. A null text (no storage) differs from the empty text.
// The static forms take raw pointers and accept null wherever a text is taken.

class LcUStringBuffer;
class LcUWideStringBuffer;

class LcUWideString
{
public:
    LcUWideString();
    LcUWideString(const unsigned short *text);
    // Copies exactly n units and terminates them, without looking for a
    // terminator inside them (n < 0 or a null text give a null object).
    LcUWideString(const unsigned short *text, int n);
    LcUWideString(const LcUWideString &other);
    LcUWideString(LcUWideString &&other) noexcept;
    ~LcUWideString();

    LcUWideString &operator=(const unsigned short *text);
    LcUWideString &operator=(const LcUWideString &other);
    LcUWideString &operator=(LcUWideString &&other) noexcept;

    const unsigned short *GetString() const { return m_string; }
    operator const unsigned short *() const { return m_string; }
    int GetLength() const { return GetLength(m_string); }
    int IsNull() const { return m_string == nullptr; }
    int IsEmpty() const { return IsEmpty(m_string); }
    // No bounds check.
    unsigned short operator[](int i) const { return m_string[i]; }

    void SetString(const unsigned short *text);
    void SetString(const unsigned short *text, int n);
    void Swap(LcUWideString &other);

    // ANSI code page text to wide: 1 on success; on failure 0 and the object
    // holds the failure text of LcUString::ExtractWideString. Null makes the
    // object null (result 1).
    int SetFromMultiString(const char *text);
    // The same conversion under the stream layer's name for 8-bit texts.
    int SetFromLtCharString(const char *text) { return SetFromMultiString(text); }
    // UTF-8 text to wide; result as LcUString::UTF8ToWideString, the object
    // holds whatever was decoded.
    int SetFromUTF8String(const char *text);

    int Equal(const unsigned short *text) const { return Equal(m_string, text); }
    int Strcmp(const unsigned short *text) const { return Strcmp(m_string, text); }
    int Stricmp(const unsigned short *text) const { return Stricmp(m_string, text); }
    const unsigned short *Find(const unsigned short *pattern) const { return Find(m_string, pattern); }
    const unsigned short *FindLastChar(unsigned short c) const { return FindLastChar(m_string, c); }
    int HasPrefix(const unsigned short *prefix) const { return HasPrefix(m_string, prefix); }
    int HasSuffix(const unsigned short *suffix) const { return HasSuffix(m_string, suffix); }
    void LowerCase() { LowerCase(m_string); }
    void UpperCase() { UpperCase(m_string); }
    void ExtractSubString(int start, int end, LcUWideStringBuffer *out) const
    {
        ExtractSubString(m_string, start, end, out);
    }
    unsigned int Hash() const { return Hash(m_string); }
    int ExtractMultiString(LcUStringBuffer *out) const { return ExtractMultiString(m_string, out); }
    void ExtractUTF8String(LcUStringBuffer *out) const { ExtractUTF8String(m_string, out); }

    // Raw-pointer forms; the same rules as LcUString's on 16-bit units.
    static int GetLength(const unsigned short *text);
    static int IsEmpty(const unsigned short *text);
    static int Equal(const unsigned short *a, const unsigned short *b);
    // Ordinal ordering of units; -1, 0 or 1.
    static int Strcmp(const unsigned short *a, const unsigned short *b);
    // Case-insensitive collation in the current C locale; -1, 0 or 1.
    static int Stricmp(const unsigned short *a, const unsigned short *b);
    static const unsigned short *Find(const unsigned short *text, const unsigned short *pattern);
    static const unsigned short *FindLastChar(const unsigned short *text, unsigned short c);
    static int HasPrefix(const unsigned short *text, const unsigned short *prefix);
    static int HasSuffix(const unsigned short *text, const unsigned short *suffix);
    // In place, unit by unit (towlower/towupper of the current C locale).
    static void LowerCase(unsigned short *text);
    static void UpperCase(unsigned short *text);
    static void ExtractSubString(const unsigned short *text, int start, int end, LcUWideStringBuffer *out);
    // h = 5h + unit, 32-bit unsigned; 0 for null.
    static unsigned int Hash(const unsigned short *text);
    static unsigned short *AllocAndCopy(const unsigned short *text);
    // A copy of exactly n units plus a terminator.
    static unsigned short *AllocAndCopy(const unsigned short *text, int n);
    static void Dealloc(unsigned short *text);

    // Wide to ANSI code page. 1 on success; on failure 0 and out holds
    // "WCSTOMBS CONVERSION FAILED!" or "WCSTOMBS INTERNAL FAILURE!".
    static int ExtractMultiString(const unsigned short *text, LcUStringBuffer *out);
    // Wide to UTF-8; cannot fail. A surrogate pair becomes one four-byte
    // sequence; a lone surrogate is written by itself as three bytes.
    static void ExtractUTF8String(const unsigned short *text, LcUStringBuffer *out);

private:
    unsigned short *m_string;
};

inline bool operator==(const LcUWideString &a, const LcUWideString &b)
{
    return LcUWideString::Equal(a.GetString(), b.GetString()) != 0;
}
inline bool operator==(const LcUWideString &a, const unsigned short *b)
{
    return LcUWideString::Equal(a.GetString(), b) != 0;
}
inline bool operator!=(const LcUWideString &a, const LcUWideString &b)
{
    return !(a == b);
}
inline bool operator!=(const LcUWideString &a, const unsigned short *b)
{
    return !(a == b);
}
