// Localised dialog texts, and formats checked against their shipped form.
#include "dialog/LcOmWin32LocaleText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "error/LcUError.h"
#include "resource/LcUResource.h"
#include "string/LcUFormatLength.h"
#include "string/LcUWideStringBuffer.h"

// Gives null for a null key, a missing text and an empty one alike, so Apply and FindFormat need a
// single test to keep the shipped text.
const unsigned short *LcOmWin32LocaleText::Find(const char *key)
{
    const unsigned short *text = key ? LcUResource::FindString(key) : nullptr;
    return text && *text ? text : nullptr;
}

int LcOmWin32LocaleText::Apply(QWidget *widget, const char *key)
{
    const unsigned short *text = Find(key);
    if (!widget || !text)
        return 0;
    QString value = QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
    // The type decides which property holds the visible text. A widget that is no label, button or
    // group box, such as the dialog itself, gets a window title.
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(value);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(value);
    else
        widget->setWindowTitle(value);
    return 1;
}

// Walks the format once and appends a code for each argument read: "%*d of %s" gives "i i ws", and
// "100%%" gives an empty signature. When it returns 0, out may hold the codes found so far and
// must not be used.
int LcOmWin32LocaleText::Signature(const unsigned short *format, std::string *out)
{
    if (!format || !out)
        return 0;
    out->clear();
    auto add = [out](const char *code) {
        if (!out->empty())
            out->push_back(' ');
        out->append(code);
    };
    // The parse follows LcUWideStringBuffer::FormatV step by step, so each
    // code is the type that formatter reads the argument as.
    for (const unsigned short *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        // A lone % at the end leaves p on the terminator, which reaches the default case below and
        // is refused, so the loop never steps past the end.
        ++p;
        if (*p == '%')
            continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'')
            ++p;
        // A field as wide as a text may ask for would make the formatter
        // allocate it.
        auto digits = [&p]() {
            long long value = 0;
            while (*p >= '0' && *p <= '9') {
                // The value stops growing once it exceeds 1024, while the remaining digits are
                // still skipped. "99999" stops at 9999, so a long run of digits cannot overflow.
                // No digits at all give 0, which is accepted.
                if (value <= kMaxFieldWidth)
                    value = value * 10 + (*p - '0');
                ++p;
            }
            return value <= kMaxFieldWidth;
        };
        if (*p == '*') {
            // A star takes its width from an int argument, which comes before the value it formats
            // and so needs its own code.
            add("i");
            ++p;
        } else if (!digits()) {
            return 0;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                add("i");
                ++p;
            } else if (!digits()) {
                return 0;
            }
        }
        using enum LcUFormatLength;
        LcUFormatLength length;
        p = LcUReadFormatLength(p, &length);
        switch (*p) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            // Lengths shorter than int fall through to "i", because C promotes such arguments to
            // int when they are passed.
            add(length == eL                     ? "l"
                : length == eLL                  ? "ll"
                : length == eJ                   ? "j"
                : (length == eZ || length == eT) ? "z"
                                                 : "i");
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            add(length == eBIGL ? "Ld" : "d");
            break;
        case 'c':
        case 'C':
            // A character is passed as an int whatever its width.
            add("i");
            break;
        case 's':
            add(length == eH ? "ns" : "ws");
            break;
        case 'S':
            add("ns");
            break;
        case 'p':
            add("p");
            break;
        default:
            // %n writes through an argument; positional arguments ("%1$s")
            // would let a text pick any argument; anything else is unknown.
            return 0;
        }
    }
    return 1;
}

int LcOmWin32LocaleText::IsCompatible(const unsigned short *translation, const unsigned short *shipped)
{
    std::string wanted, given;
    // Either format being refused makes the pair incompatible, and FindFormat then falls back to
    // the shipped one.
    if (!Signature(shipped, &wanted) || !Signature(translation, &given))
        return 0;
    if (given.empty())
        return 1;
    // The translation must match a leading run of whole codes. Against "i ws", the signature "i"
    // passes because a space follows it. Against "ll", the signature "l" is also a prefix, but the
    // next character is another l, so it is refused.
    return wanted.compare(0, given.size(), given) == 0 &&
           (wanted.size() == given.size() || wanted[given.size()] == ' ');
}

const unsigned short *LcOmWin32LocaleText::FindFormat(const char *key, const unsigned short *shipped)
{
    const unsigned short *text = Find(key);
    if (!text)
        return shipped;
    if (IsCompatible(text, shipped))
        return text;
    LcUError::Log(
        "LcOmWin32LocaleText: the text of %s does not match its arguments; the shipped text is used\n", key);
    return shipped;
}

int LcOmWin32LocaleText::Format(LcUWideStringBuffer *out, const char *key, const unsigned short *shipped, ...)
{
    va_list args;
    va_start(args, shipped);
    int n = FormatV(out, key, shipped, args);
    va_end(args);
    return n;
}

int LcOmWin32LocaleText::FormatV(LcUWideStringBuffer *out, const char *key, const unsigned short *shipped,
                                 va_list args)
{
    if (!out)
        return -1;
    // The format is chosen before args is touched, so the list is read only once, by the
    // formatter.
    return out->FormatV(FindFormat(key, shipped), args);
}
