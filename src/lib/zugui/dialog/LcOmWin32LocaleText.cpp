// Localised dialog texts, and formats checked against their shipped form.
#include "dialog/LcOmWin32LocaleText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "error/LcUError.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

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
    for (const unsigned short *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // Positional arguments would let a translation pick any argument.
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'')
            ++p;
        if (*p == '*') {
            add("i");
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                ++p;
            if (*p == '$')
                return 0;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                add("i");
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    ++p;
            }
        }
        int h = 0, l = 0, big = 0, other = 0;
        for (;; ++p) {
            if (*p == 'h')
                ++h;
            else if (*p == 'l')
                ++l;
            else if (*p == 'L')
                ++big;
            else if (*p == 'j' || *p == 'z' || *p == 't' || *p == 'q')
                ++other;
            else
                break;
        }
        switch (*p) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            if (other || big)
                add("lli");
            else if (l >= 2)
                add("lli");
            else if (l == 1)
                add("li");
            else
                add("i");
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            add(big ? "Ld" : "d");
            break;
        case 's':
            add(h ? "ns" : "ws");
            break;
        case 'S':
            add("ns");
            break;
        case 'c':
            add(h ? "nc" : "wc");
            break;
        case 'C':
            add("nc");
            break;
        case 'p':
            add("p");
            break;
        default:
            // %n writes through an argument; anything else is unknown.
            return 0;
        }
    }
    return 1;
}

int LcOmWin32LocaleText::IsCompatible(const unsigned short *translation, const unsigned short *shipped)
{
    std::string wanted, given;
    if (!Signature(shipped, &wanted) || !Signature(translation, &given))
        return 0;
    if (given.empty())
        return 1;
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
    return out->FormatV(FindFormat(key, shipped), args);
}
