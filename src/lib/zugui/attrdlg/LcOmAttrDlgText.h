#pragma once
// Texts of the attribute dialogs: a numbered string of the process's
// resource module, or the dialog's own English text when the module has
// none.

#include <QString>

#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace lcomattrdlg
{

inline QString ResourceText(unsigned id, const char *fallback)
{
    LcUWideStringBuffer text;
    if (LcOmWin32BasicString::LoadResString(id, &text) > 0 && text.GetString())
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
    return QString::fromUtf8(fallback);
}

inline QString ToQString(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The text's UTF-16 units as they are (an unpaired surrogate stays one).
inline void ToWide(const QString &text, LcUWideStringBuffer *out)
{
    out->SetString(reinterpret_cast<const unsigned short *>(text.utf16()), int(text.size()));
}

} // namespace lcomattrdlg
