// LcOmImageExportSettings: the image export's choices in the options store.
#include "export/LcOmImageExportSettings.h"

#include <QString>

#include "filedialog/LcOmFileDialog.h"
#include "filedialog/LcOmFileDialogFilter.h"
#include "imageformat/LcOpFormatPlugin.h"
#include "name/LcOaNameDict.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// The user's copy, falling back to older versions' values, the default
// written when missing.
constexpr LcUSysRegistry::Mode kMode = 11;

// Holds the image export's choices in memory and mirrors them in a section of the options store.
// The constructor reads the section once; after that each setter changes its member first and
// writes the store only when the settings are persistent and have a section. Script properties go
// through the same setters as the dialog's values, so both are corrected and stored alike.
// BrowseForOutput uses the stored folder as its starting point and replaces it after a choice.
QString ToQString(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// utf16() points into text's own buffer, so the pointer is good only while text lives unchanged.
LcUWideString FromQString(const QString &text)
{
    return LcUWideString(reinterpret_cast<const unsigned short *>(text.utf16()));
}

} // namespace

// defaultFormat must not be null, as a std::string is made from it. Without a section the defaults
// stay and IsPersistent answers 0, whatever was asked for.
LcOmImageExportSettings::LcOmImageExportSettings(const char *section, int persistent,
                                                 const char *defaultFormat)
    : m_section(section ? section : ""), m_format(defaultFormat)
{
    if (!IsStored())
        return;
    const char *s = m_section.c_str();
    m_width = LcUSysRegistry::GetInt32(s, "Width", kDefaultSize, kMode);
    m_height = LcUSysRegistry::GetInt32(s, "Height", kDefaultSize, kMode);
    const int index = LcUSysRegistry::GetInt32(s, "AA", 0, kMode);
    // GetAntiAliasPasses indexes kPasses unchecked, so m_anti_alias must stay within 0 to 6. A
    // stored 7 becomes 0, which is one pass.
    m_anti_alias = index >= 0 && index < kNumAntiAlias ? index : 0;
    LcUStringBuffer text;
    LcUSysRegistry::GetString(s, "Format", defaultFormat, &text, kMode);
    m_format = text.GetString() ? text.GetString() : defaultFormat;
    LcUStringBuffer directory;
    LcUSysRegistry::GetString(s, "Directory", "", &directory, kMode);
    // The folder is UTF-8 in the store and wide in memory; SetLastDirectory converts the other
    // way.
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(directory.GetString() ? directory.GetString() : "");
    m_directory = LcUWideString(wide.GetString());
    // Read here so that a fresh section holds every value.
    LcUSysRegistry::GetInt32(s, "Size", 0, kMode);
    m_persistent = persistent;
}

// Takes the value as it is; whether the size can be drawn is checked when an export starts.
void LcOmImageExportSettings::SetWidth(int width)
{
    m_width = width;
    if (m_persistent && IsStored())
        LcUSysRegistry::SetInt32(m_section.c_str(), "Width", width, kMode);
}

void LcOmImageExportSettings::SetHeight(int height)
{
    m_height = height;
    if (m_persistent && IsStored())
        LcUSysRegistry::SetInt32(m_section.c_str(), "Height", height, kMode);
}

void LcOmImageExportSettings::SetAntiAliasIndex(int index)
{
    m_anti_alias = index >= 0 && index < kNumAntiAlias ? index : 0;
    // Writes the corrected index, not the one passed in.
    if (m_persistent && IsStored())
        LcUSysRegistry::SetInt32(m_section.c_str(), "AA", m_anti_alias, kMode);
}

void LcOmImageExportSettings::SetAntiAliasPasses(int passes)
{
    int index = 0;
    // Index 0 needs no test, being the answer for 1 pass and for unknown numbers alike. 8 passes
    // are found at index 3; 5 match nothing and give 0.
    for (int i = kNumAntiAlias - 1; i >= 1; --i)
        if (kPasses[i] == passes) {
            index = i;
            break;
        }
    SetAntiAliasIndex(index);
}

void LcOmImageExportSettings::SetFormatPlugin(const char *name)
{
    m_format = name ? name : "";
    if (m_persistent && IsStored())
        LcUSysRegistry::SetString(m_section.c_str(), "Format", m_format.c_str(), kMode);
}

void LcOmImageExportSettings::SetLastDirectory(const unsigned short *directory)
{
    m_directory = LcUWideString(directory);
    if (m_persistent && IsStored()) {
        LcUStringBuffer text;
        LcUWideString::ExtractUTF8String(m_directory.GetString(), &text);
        LcUSysRegistry::SetString(m_section.c_str(), "Directory", text.GetString() ? text.GetString() : "",
                                  kMode);
    }
}

LcOaName *LcOmImageExportSettings::MakeName(const char *name)
{
    return LcOaNameDict::Find(nullptr, name, nullptr);
}

int LcOmImageExportSettings::GetIntoPropertyVector(LcOaPropertyVector *out) const
{
    out->AddInt32(MakeName(kWidthOption), m_width);
    out->AddInt32(MakeName(kHeightOption), m_height);
    // Passes are given, not the index: index 3 goes out as 8, and SetFromProperty turns 8 back
    // into 3.
    out->AddInt32(MakeName(kAntiAliasOption), GetAntiAliasPasses());
    LcUWideStringBuffer format;
    format.SetFromUTF8String(m_format.c_str());
    out->AddWideString(MakeName(kFormatOption), format.GetString());
    return 4;
}

int LcOmImageExportSettings::SetFromProperty(const LcOaProperty *property)
{
    const char *name = property ? property->GetInternalName() : nullptr;
    // A null property and one without a name are both refused here, before the value is touched.
    if (!name)
        return 0;
    const LcOaData &value = property->GetValue();
    const QString which = QString::fromUtf8(name);
    if (which == QLatin1String(kWidthOption))
        SetWidth(value.GetSafeInt32());
    else if (which == QLatin1String(kHeightOption))
        SetHeight(value.GetSafeInt32());
    else if (which == QLatin1String(kAntiAliasOption))
        SetAntiAliasPasses(value.GetSafeInt32());
    else if (which == QLatin1String(kFormatOption)) {
        LcUStringBuffer format;
        if (const unsigned short *text = value.GetSafeWideString())
            LcUWideString::ExtractUTF8String(text, &format);
        // The buffer may hold no text when the value is no wide string; SetFormatPlugin accepts
        // null.
        SetFormatPlugin(format.GetString());
    } else
        return 0;
    return 1;
}

void LcOmImageExportSettings::SetFromPropertyVector(const LcOaPropertyVector *properties)
{
    if (!properties)
        return;
    // Applied in order, so the later of two properties with the same name wins. Names that are not
    // known are passed over.
    for (int i = 0; i < properties->Size(); ++i)
        SetFromProperty((*properties)[i]);
}

int LcOmImageExportSettings::BrowseForOutput(LcOpFormatPlugin *format, LcUWideStringBuffer *path)
{
    if (!format || !path)
        return 0;
    QString file = ToQString(path->GetString());
    if (!m_directory.IsEmpty()) {
        // Either kind of slash may end the folder part. With "C:/a/view.bmp" and the last
        // directory "D:/out", slash is 4, mid(5) gives "view.bmp" and the dialog starts at
        // "D:/out/view.bmp". A name without a slash gives -1, and mid(0) keeps it whole.
        const int slash =
            int(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))));
        QString folder = ToQString(m_directory.GetString());
        // The directory is stored without its final slash, so one is normally added here.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        file = folder + file.mid(slash + 1);
    }
    LcUWideStringBuffer name, suffix;
    format->GetFormatName(&name);
    format->GetFormatSuffix(&suffix);
    QString extension = ToQString(suffix.GetString());
    // The suffix may come with or without its dot: ".bmp" and "bmp" both give the extension "bmp"
    // and the pattern "*.bmp".
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    LcOmFileDialogFilter filter(LcOmWin32GetGResourceHandle());
    filter.AddFileType(ToQString(name.GetString()), QStringLiteral("*.") + extension);
    QString text;
    filter.GetFilter(&text, 1);
    LcOmFileDialog dialog(0, extension, file,
                          LcOmFileDialog::kHideReadOnly | LcOmFileDialog::kOverwritePrompt, text);
    // Cancelling leaves both path and the last directory unchanged.
    if (dialog.DoModal() != 1)
        return 0;
    const QString chosen = dialog.GetPathName();
    path->SetString(FromQString(chosen).GetString());
    const int slash = int(chosen.lastIndexOf(QLatin1Char('/')));
    // Keeps the part before the last slash: "D:/out/view.bmp" has it at 6, so "D:/out" is stored.
    SetLastDirectory(FromQString(slash >= 0 ? chosen.left(slash) : QString()).GetString());
    return 1;
}
