#include "plugin/LcOpFilePlugin.h"

#include "config/LcOpConfigParser.h"
#include "error/LcUComponent.h"
#include "file/LcUSysFile.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;

const unsigned short kEmpty[] = {0};

const unsigned short *OrEmpty(const unsigned short *text)
{
    return text ? text : kEmpty;
}

} // namespace

LcOpFilePlugin::LcOpFilePlugin(PluginType type, unsigned bits, const char *name, int version)
    : LcOpPlugin(type, bits, name, version)
{}

int LcOpFilePlugin::IsFilePlugin() const
{
    return 1;
}

void LcOpFilePlugin::SetDefaultConfig(const LcOpConfigParser *parser)
{
    LcOpPlugin::SetDefaultConfig(parser);
    if (!parser)
        return;
    m_format_name = parser->GetFormat();
    m_format_suffix = parser->GetSuffix();
    m_format_filter = parser->GetFilter();
    m_format_description = parser->GetDescription();
}

void LcOpFilePlugin::SetFormat(const unsigned short *name, const unsigned short *suffix,
                               const unsigned short *filter, const unsigned short *description)
{
    m_format_name = name;
    m_format_suffix = suffix;
    m_format_filter = filter;
    m_format_description = description;
}

void LcOpFilePlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    out->SetString(OrEmpty(m_format_name.GetString()));
}

void LcOpFilePlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetString(OrEmpty(m_format_suffix.GetString()));
}

void LcOpFilePlugin::IGetFormatFilter(LcUWideStringBuffer *out)
{
    if (!m_format_filter.IsEmpty()) {
        out->SetString(m_format_filter.GetString());
        return;
    }
    LcUWideStringBuffer suffix;
    GetFormatSuffix(&suffix);
    const unsigned short star[] = {'*', 0};
    out->SetString(star);
    out->Append(OrEmpty(suffix.GetString()));
}

void LcOpFilePlugin::IGetFormatDescription(LcUWideStringBuffer *out)
{
    if (!m_format_description.IsEmpty()) {
        out->SetString(m_format_description.GetString());
        return;
    }
    LcUWideStringBuffer name, filter;
    GetFormatName(&name);
    GetFormatFilter(&filter);
    const unsigned short open[] = {' ', '(', 0};
    const unsigned short close[] = {')', 0};
    out->SetString(OrEmpty(name.GetString()));
    out->Append(open);
    out->Append(OrEmpty(filter.GetString()));
    out->Append(close);
}

int LcOpFilePlugin::IUnderstandsFile(const LcUWideString &fileName)
{
    return MatchesFilter(fileName.GetString());
}

int LcOpFilePlugin::MatchesFilter(const unsigned short *fileName)
{
    if (!fileName)
        return 0;
    LcUWideStringBuffer suffix;
    GetFormatSuffix(&suffix);
    if (LcUSysFile::HasFileExtensionW(fileName, OrEmpty(suffix.GetString())))
        return 1;
    LcUWideStringBuffer filter;
    GetFormatFilter(&filter);
    const unsigned short *f = filter.GetString();
    int pos = filter.GetLength() - 1;
    // From the end: the text from the nearest "." to the current position is
    // one pattern's extension; then skip back past the ";" before it.
    while (pos >= 0) {
        int dot = pos;
        while (dot >= 0 && f[dot] != '.')
            --dot;
        if (dot < 0)
            return 0;
        LcUWideStringBuffer extension;
        extension.SetString(f + dot, pos - dot + 1);
        if (LcUSysFile::HasFileExtensionW(fileName, extension.GetString()))
            return 1;
        int semi = dot;
        while (semi >= 0 && f[semi] != ';')
            --semi;
        pos = semi - 1;
    }
    return 0;
}

int LcOpFilePlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpFilePlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpFilePlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpFilePlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
