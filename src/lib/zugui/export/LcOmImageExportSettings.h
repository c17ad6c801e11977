#pragma once
// LcOmImageExportSettings: what an image export is made with - its size, its
// anti-aliasing, the image-format plug-in that writes it and the folder of
// the last file chosen - kept in a section of the options store.
//
// The section's values: "Width" and "Height" (256), "AA" (the anti-alias
// index, 0), "Format" (the format plug-in's name, "zupvbmp"), "Directory"
// (empty) and "Size" (the dialog's size selection, 0). They are read when
// the settings are made (the defaults written when missing); persistent
// settings write every change back. Settings without a section write
// nothing.
//
// The anti-alias index picks the number of passes from 1, 2, 4, 8, 16, 32,
// 64. Scripts give the options as properties: "export.image.width",
// "export.image.height" (integers), "export.image.anti-alias.level" (the
// passes) and "export.image.format" (a wide string).

#include <string>

#include "string/LcUWideString.h"

class LcOaName;
class LcOaProperty;
class LcOaPropertyVector;
class LcOpFormatPlugin;
class LcUWideStringBuffer;

class LcOmImageExportSettings
{
public:
    static constexpr const char *kDefaultFormat = "zupvbmp";
    static constexpr int kDefaultSize = 256;
    static constexpr int kNumAntiAlias = 7;
    static constexpr int kPasses[kNumAntiAlias] = {1, 2, 4, 8, 16, 32, 64};
    static constexpr const char *kWidthOption = "export.image.width";
    static constexpr const char *kHeightOption = "export.image.height";
    static constexpr const char *kAntiAliasOption = "export.image.anti-alias.level";
    static constexpr const char *kFormatOption = "export.image.format";

    // section may be null or empty: no store. defaultFormat: the format a
    // fresh section names.
    LcOmImageExportSettings(const char *section, int persistent, const char *defaultFormat = kDefaultFormat);
    LcOmImageExportSettings(const LcOmImageExportSettings &other) = default;
    LcOmImageExportSettings &operator=(const LcOmImageExportSettings &other) = default;
    virtual ~LcOmImageExportSettings() = default;

    // Empty when no format is named.
    const char *GetFormatPlugin() const { return m_format.c_str(); }
    const LcUWideString &GetLastDirectory() const { return m_directory; }
    const char *GetRegistrySection() const { return m_section.c_str(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetAntiAliasIndex() const { return m_anti_alias; }
    int GetAntiAliasPasses() const { return kPasses[m_anti_alias]; }
    int IsPersistent() const { return m_persistent; }

    void SetWidth(int width);
    void SetHeight(int height);
    // Indices outside 0 to 6 become 0.
    void SetAntiAliasIndex(int index);
    // The index of exactly that many passes; any other number gives 0.
    void SetAntiAliasPasses(int passes);
    // A null name empties it.
    void SetFormatPlugin(const char *name);
    void SetLastDirectory(const unsigned short *directory);

    // Appends width, height, passes and format; answers 4.
    virtual int GetIntoPropertyVector(LcOaPropertyVector *out) const;
    // 1 when the property's name is one of the four (then applied), else 0.
    virtual int SetFromProperty(const LcOaProperty *property);
    void SetFromPropertyVector(const LcOaPropertyVector *properties);

    // Lets the user choose the output file of format in a save dialog,
    // starting in the last directory with path's file name; on OK path is
    // the chosen file, the last directory its folder, and the answer 1.
    int BrowseForOutput(LcOpFormatPlugin *format, LcUWideStringBuffer *path);

protected:
    static LcOaName *MakeName(const char *name);
    int IsStored() const { return !m_section.empty(); }

private:
    std::string m_section;
    int m_persistent = 0;
    std::string m_format = kDefaultFormat;
    int m_width = kDefaultSize;
    int m_height = kDefaultSize;
    int m_anti_alias = 0;
    LcUWideString m_directory;
};
