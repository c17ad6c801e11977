#pragma once
// LcOmWin32LocaleText: the localised texts of the desktop layer's dialogs.
//
// Dialog and control texts are looked up by symbolic keys in the
// process-wide string tables; an empty or missing text leaves the text the
// dialog was built with (the shipped English one). Texts that are formats
// are checked against the shipped format before they reach the formatter: a
// translation whose conversions are not the shipped format's (in order and
// kind; it may use fewer) is not used, and the shipped format is, so a
// stray or mistyped conversion in a string table can never read an argument
// that was not passed or read one as the wrong type.

#include <cstdarg>
#include <string>

class QWidget;
class LcUWideStringBuffer;

class LcOmWin32LocaleText
{
public:
    // Widest field and largest precision a format may give in digits.
    static constexpr long long kMaxFieldWidth = 1024;

    // The key's text; null when the key is missing or its text is empty.
    static const unsigned short *Find(const char *key);
    // Sets the widget's text (a window's title, a label's or a button's
    // text) to the key's text; nothing when there is none. 1 when set.
    static int Apply(QWidget *widget, const char *key);

    // The arguments a printf-style UTF-16 format reads, as the formatter
    // (LcUWideStringBuffer::FormatV) reads them: one code per argument in
    // order ("i" int, also for characters, "l" long, "ll" long long, "j"
    // intmax_t, "z" size_t, "d" double, "Ld" long double, "ws" UTF-16 text,
    // "ns" 8-bit text, "p" pointer), separated by spaces; 0 for a format
    // that writes through %n, names positional arguments, has a conversion
    // the formatter does not know or a field wider than kMaxFieldWidth.
    static int Signature(const unsigned short *format, std::string *out);
    // 1 when the translation reads a leading part of the arguments the
    // shipped format reads, each of the same kind.
    static int IsCompatible(const unsigned short *translation, const unsigned short *shipped);
    // The key's text when it is compatible with shipped, else shipped.
    static const unsigned short *FindFormat(const char *key, const unsigned short *shipped);
    // Formats the arguments with FindFormat's choice (LcUWideStringBuffer's
    // conversions); the length, or -1.
    static int Format(LcUWideStringBuffer *out, const char *key, const unsigned short *shipped, ...);
    static int FormatV(LcUWideStringBuffer *out, const char *key, const unsigned short *shipped,
                       va_list args);

private:
    LcOmWin32LocaleText() = delete;
};
