// Filter texts of the file dialogs.
#include "filedialog/LcOmFileDialogFilter.h"

#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"

namespace
{

// Null becomes an empty text; otherwise the text is read up to its zero terminator.
QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

} // namespace

void LcOmFileDialogFilter::AddFileType(const unsigned short *name, const unsigned short *pattern)
{
    AddFileType(FromWide(name), FromWide(pattern));
}

// Repeated calls append, so the pairs keep the order of the calls.
void LcOmFileDialogFilter::AddFileType(const QString &name, const QString &pattern)
{
    m_filter += name + QStringLiteral(" (") + pattern + QStringLiteral(")|") + pattern + QStringLiteral("|");
}

void LcOmFileDialogFilter::SetFilter(const unsigned short *text)
{
    m_filter = FromWide(text);
}

// With "JPEG (*.jpg)|*.jpg|" and a module text "All files", the result is "JPEG (*.jpg)|*.jpg|All
// files|*.*||". The last bar leaves an empty name after the pairs, at which LcOmFileDialog stops
// reading.
void LcOmFileDialogFilter::GetFilter(QString *out, int withAllFiles) const
{
    if (!out)
        return;
    *out = m_filter;
    const unsigned short *allFiles =
        withAllFiles && m_module ? m_module->FindString(kAllFilesString) : nullptr;
    if (allFiles)
        *out += FromWide(allFiles) + QStringLiteral("|*.*|");
    *out += u'|';
}

void LcOmFileDialogFilter::GetFilter(LcUWideStringBuffer *out, int withAllFiles) const
{
    if (!out)
        return;
    // The local text must outlive the call below, since utf16 gives a pointer into it.
    QString text;
    GetFilter(&text, withAllFiles);
    out->SetString(reinterpret_cast<const unsigned short *>(text.utf16()));
}
