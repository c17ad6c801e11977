#pragma once
// LcUSysString: the thin layer over the platform's string services: lengths,
// copies, locale comparisons, code-page conversions (iconv) and the user's
// number settings. Static only.
//
// The "ANSI" code page of the 8-bit texts is UTF-8 unless set otherwise with
// SetAnsiCodePage; conversions to and from it always go through iconv.
// Conversion descriptors are cached per thread, so the conversions are
// re-entrant and cheap on repeated use.

class LcUSysString
{
public:
    LcUSysString() = delete;

    static int Strlen(const char *text);
    static int WideStrlen(const unsigned short *text);
    static char *Memcpy(char *dest, const char *src, int n);
    static unsigned short *WideMemcpy(unsigned short *dest, const unsigned short *src, int n);

    // Collation of 8-bit (UTF-8) texts in the user's locale (from the
    // environment), the second ignoring case: -1, 0 or 1.
    static int Strcmp(const char *a, const char *b);
    static int Stricmp(const char *a, const char *b);
    // The same for texts in the ANSI code page (converted first when that is not UTF-8).
    static int MultiStrcmp(const char *a, const char *b);
    static int MultiStricmp(const char *a, const char *b);
    // Collation of UTF-16 texts in the current C locale: -1, 0 or 1.
    static int WideStrcmp(const unsigned short *a, const unsigned short *b);
    static int WideStricmp(const unsigned short *a, const unsigned short *b);

    // ANSI code page to UTF-16, rejecting invalid input. With a null out it only
    // measures. Gives the units written or needed, the terminator included, or
    // -1 on invalid or truncated input or when outSize units do not suffice.
    static int MultiByteToWideChar(const char *text, unsigned short *out, int outSize);
    // UTF-16 to the ANSI code page; what the code page cannot hold (and a lone
    // surrogate) becomes '?'. Gives the bytes written or needed, the terminator
    // included, or -1.
    static int WideCharToMultiByte(const unsigned short *text, char *out, int outSize);

    // The same two conversions for a named code page (an iconv name).
    static int CodePageToWideChar(const char *codePage, const char *text, unsigned short *out, int outSize);
    static int WideCharToCodePage(const char *codePage, const unsigned short *text, char *out, int outSize);

    // The ANSI code page's iconv name; "UTF-8" by default. Set it only while no
    // other thread converts. A name iconv does not know is refused (0).
    static int SetAnsiCodePage(const char *codePage);
    static const char *GetAnsiCodePage();

    // The user's decimal point and thousands separator (at most 4 bytes, UTF-8)
    // copied into out of outSize bytes, terminated; 1 on success, 0 when out is
    // too small or the setting is unknown. Read once from the user's locale.
    static int GetLocalizedDecimalPoint(char *out, int outSize);
    static int GetLocalizedThousandSep(char *out, int outSize);
    // The user's number of fractional digits, -1 when unknown.
    static int GetLocalizedDecimalPlaces();
};
