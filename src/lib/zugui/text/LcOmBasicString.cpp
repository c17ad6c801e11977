/*
 * Turns UTF-8 and UTF-16 C texts into QString and counts the users of the component. The wide
 * overload narrows its text first and then decodes the bytes as UTF-8, so both routes end in the
 * same conversion. The two returning forms wrap the out-parameter overloads. A null text gives an
 * empty string, and a null out is ignored.
 */
#include "text/LcOmBasicString.h"

#include "error/LcUComponent.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "text/LcOmWin32BasicString.h"

namespace
{
LcUComponent g_component;
}

void LcOmBasicString::SetCString(QString *out, const char *text)
{
    if (out)
        *out = QString::fromUtf8(text ? text : "");
}

void LcOmBasicString::SetCString(QString *out, const unsigned short *text)
{
    if (!out)
        return;
    // Stays unfilled when text is null; the check after the narrowing then supplies an empty text.
    LcUStringBuffer narrow;
    if (text)
        LcUWideString::ExtractMultiString(text, &narrow);
    *out = QString::fromUtf8(narrow.GetString() ? narrow.GetString() : "");
}

QString LcOmBasicString::CStringFromString(const char *text)
{
    QString out;
    SetCString(&out, text);
    return out;
}

QString LcOmBasicString::CStringFromWideString(const unsigned short *text)
{
    QString out;
    SetCString(&out, text);
    return out;
}

int LcOmBasicString::Initialise()
{
    if (!g_component.Initialise("LcOmBasicString", "src/lib/zugui/LcOmBasicString"))
        return 0;
    LcOmWin32BasicString::Initialise();
    return 1;
}

int LcOmBasicString::Terminate()
{
    if (!g_component.Terminate())
        return 0;
    LcOmWin32BasicString::Terminate();
    return 1;
}

int LcOmBasicString::IsInitialised()
{
    return g_component.IsInitialised();
}

LcUComponent *LcOmBasicString::GetComponent()
{
    return &g_component;
}
