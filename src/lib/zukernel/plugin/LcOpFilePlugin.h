// LcOpFilePlugin: a plug-in kind that describes a file format - its name,
// suffix, filter and description, from the plug-in's configuration file -
// and decides by a file's extension whether it understands the file. The
// plug-in database asks the file plug-ins in registration order for the one
// that opens or saves a file.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOpFilePlugin : public LcOpPlugin
{
public:
    LcOpFilePlugin(const LcOpFilePlugin &other) = default;
    LcOpFilePlugin &operator=(const LcOpFilePlugin &other) = default;

    int IsFilePlugin() const override;
    // The base's configuration, then "Format", "Suffix", "Filter" and
    // "Description" (empty when the file gives none).
    void SetDefaultConfig(const LcOpConfigParser *parser) override;

    void GetFormatName(LcUWideStringBuffer *out) { IGetFormatName(out); }
    void GetFormatSuffix(LcUWideStringBuffer *out) { IGetFormatSuffix(out); }
    void GetFormatFilter(LcUWideStringBuffer *out) { IGetFormatFilter(out); }
    void GetFormatDescription(LcUWideStringBuffer *out) { IGetFormatDescription(out); }
    int UnderstandsFile(const LcUWideString &fileName) { return IUnderstandsFile(fileName); }
    // 1 when the file's extension is the suffix or one of the filter's
    // patterns' last extensions (case ignored).
    int MatchesFilter(const unsigned short *fileName);

    // Component "LcOpFilePlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpFilePlugin(PluginType type, unsigned bits, const char *name, int version);

    virtual void IGetFormatName(LcUWideStringBuffer *out);
    virtual void IGetFormatSuffix(LcUWideStringBuffer *out);
    // The filter, or "*" and the suffix when there is none.
    virtual void IGetFormatFilter(LcUWideStringBuffer *out);
    // The description, or the format name, " (", the filter and ")".
    virtual void IGetFormatDescription(LcUWideStringBuffer *out);
    virtual int IUnderstandsFile(const LcUWideString &fileName);

    void SetFormat(const unsigned short *name, const unsigned short *suffix, const unsigned short *filter,
                   const unsigned short *description);

private:
    LcUWideString m_format_name;
    LcUWideString m_format_suffix;
    LcUWideString m_format_filter;
    LcUWideString m_format_description;
};
