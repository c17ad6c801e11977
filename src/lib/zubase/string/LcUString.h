#pragma once
// LcUString: an owned, fixed-length copy of an 8-bit text.
//
// The text is either in the process's ANSI code page (UTF-8 unless a document
// names another) or in UTF-8, as each operation says. The object holds nothing
// but the pointer: storage is exactly length + 1 bytes from LcUMemory, released
// with the size computed from the current length, so the text never changes
// length in place. A null text (no storage) differs from the empty text "".
//
// The static forms take raw pointers and accept null wherever a text is taken;
// the member forms forward to them with the object's own text. The component
// "LcUString" covers the four string classes and LcUSysString.

class LcUStringBuffer;
class LcUWideStringBuffer;

class LcUString
{
public:
    LcUString();
    LcUString(const char *text);
    LcUString(const LcUString &other);
    LcUString(LcUString &&other) noexcept;
    ~LcUString();

    LcUString &operator=(const char *text);
    LcUString &operator=(const LcUString &other);
    LcUString &operator=(LcUString &&other) noexcept;

    // Component "LcUString": starts LcUError and LcUMemory.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    const char *GetString() const { return m_string; }
    operator const char *() const { return m_string; }
    int GetLength() const { return GetLength(m_string); }
    int IsNull() const { return m_string == nullptr; }
    int IsEmpty() const { return IsEmpty(m_string); }
    // No bounds check.
    char operator[](int i) const { return m_string[i]; }

    // Replaces the text by a copy of `text` (null makes the object null).
    void SetString(const char *text);
    void Swap(LcUString &other);

    int Equal(const char *text) const { return Equal(m_string, text); }
    int Strcmp(const char *text) const { return Strcmp(m_string, text); }
    int Stricmp(const char *text) const { return Stricmp(m_string, text); }
    const char *Find(const char *pattern) const { return Find(m_string, pattern); }
    const char *FindLastChar(char c) const { return FindLastChar(m_string, c); }
    int HasPrefix(const char *prefix) const { return HasPrefix(m_string, prefix); }
    int HasSuffix(const char *suffix) const { return HasSuffix(m_string, suffix); }
    void LowerCase() { LowerCase(m_string); }
    void UpperCase() { UpperCase(m_string); }
    void ExtractSubString(int start, int end, LcUStringBuffer *out) const
    {
        ExtractSubString(m_string, start, end, out);
    }
    unsigned int Hash() const { return Hash(m_string); }
    int ExtractWideString(LcUWideStringBuffer *out) const { return ExtractWideString(m_string, out); }
    int UTF8ToWideString(LcUWideStringBuffer *out) const { return UTF8ToWideString(m_string, out); }

    // Raw-pointer forms.
    static int GetLength(const char *text);
    static int IsEmpty(const char *text);
    // 1 when both are the same pointer or hold the same characters; null differs from "".
    static int Equal(const char *a, const char *b);
    // Byte-wise ordering (unsigned bytes); -1, 0 or 1. A null text sorts first.
    static int Strcmp(const char *a, const char *b);
    // Case-insensitive ordering in the user's locale; -1, 0 or 1.
    static int Stricmp(const char *a, const char *b);
    // First occurrence of pattern in text; null when either is null or empty.
    static const char *Find(const char *text, const char *pattern);
    // Last occurrence of c (the terminator itself for c == 0); null for a null text.
    static const char *FindLastChar(const char *text, char c);
    static int HasPrefix(const char *text, const char *prefix);
    static int HasSuffix(const char *text, const char *suffix);
    // In place, ASCII letters only: bytes above 0x7F belong to multi-byte
    // sequences and are never changed.
    static void LowerCase(char *text);
    static void UpperCase(char *text);
    // out gets characters [start, end); null text gives null, a bad range "".
    static void ExtractSubString(const char *text, int start, int end, LcUStringBuffer *out);
    // h = 5h + c over signed bytes, 32-bit unsigned; 0 for null.
    static unsigned int Hash(const char *text);
    // A copy in storage of exactly length + 1 bytes from LcUMemory; null for null
    // or when the memory manager has no memory.
    static char *AllocAndCopy(const char *text);
    // Releases a text made by AllocAndCopy (size from its current length).
    static void Dealloc(char *text);

    // ANSI code page to UTF-16. 1 on success; on failure 0 and out holds
    // "MBSTOWCS CONVERSION FAILED!" or "MBSTOWCS INTERNAL FAILURE!".
    static int ExtractWideString(const char *text, LcUWideStringBuffer *out);
    // UTF-8 to UTF-16. 1 on success; 0 on malformed input (out keeps the units
    // decoded before the bad sequence) or a null out. Four-byte sequences become
    // surrogate pairs; a surrogate written as three bytes is taken as one unit,
    // so texts stored unit by unit read back unchanged.
    static int UTF8ToWideString(const char *text, LcUWideStringBuffer *out);

private:
    char *m_string;
};

inline bool operator==(const LcUString &a, const LcUString &b)
{
    return LcUString::Equal(a.GetString(), b.GetString()) != 0;
}
inline bool operator==(const LcUString &a, const char *b)
{
    return LcUString::Equal(a.GetString(), b) != 0;
}
inline bool operator!=(const LcUString &a, const LcUString &b)
{
    return !(a == b);
}
inline bool operator!=(const LcUString &a, const char *b)
{
    return !(a == b);
}
