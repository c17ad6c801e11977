// LcOmAnimExportSettings: the animation export's choices in the options
// store.
#include "export/LcOmAnimExportSettings.h"

#include <QString>

#include <cstring>

#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Shared by the reads and the writes in this file, so that both address the store in the same way.
constexpr LcUSysRegistry::Mode kMode = 11;

// The name the first versions stored, which no plug-in bears.
constexpr const char *kRetiredFormat = "zuavi";

std::string ReadString(const char *section, const char *name, const char *fallback)
{
    // The text is copied into a std::string before the buffer goes out of scope. The fallback must
    // not be null, because it is also what a buffer without text turns into.
    LcUStringBuffer text;
    LcUSysRegistry::GetString(section, name, fallback, &text, kMode);
    return text.GetString() ? text.GetString() : fallback;
}

// A wide-string value in UTF-8; empty for any other value.
std::string Narrow(const LcOaData &value)
{
    LcUStringBuffer text;
    if (const unsigned short *wide = value.GetSafeWideString())
        LcUWideString::ExtractUTF8String(wide, &text);
    return text.GetString() ? text.GetString() : "";
}

} // namespace

LcOmAnimExportSettings::LcOmAnimExportSettings(const char *section, int persistent)
    : LcOmImageExportSettings(section, persistent, kDefaultAnimFormat)
{
    // Done ahead of the store check, so the name is replaced whether or not there is a section.
    if (std::strcmp(GetFormatPlugin(), kRetiredFormat) == 0)
        SetFormatPlugin(kDefaultAnimFormat);
    // Without a store the members keep their initial values from the class: 6 frames a second,
    // "zupcuranim" and "zupopengl".
    if (!IsStored())
        return;
    const char *s = GetRegistrySection();
    // The rate is taken as stored, with no range test here; the export plug-in tests it against 1
    // to 10000 before it makes a movie.
    m_fps = LcUSysRegistry::GetInt32(s, "FPS", kDefaultFps, kMode);
    m_source = ReadString(s, "Source", kDefaultSource);
    m_renderer = ReadString(s, "Renderer", kDefaultRenderer);
}

void LcOmAnimExportSettings::SetFramesPerSecond(int fps)
{
    // The member changes in every case; the store follows only for persistent settings that have a
    // section.
    m_fps = fps;
    if (IsPersistent() && IsStored())
        LcUSysRegistry::SetInt32(GetRegistrySection(), "FPS", fps, kMode);
}

void LcOmAnimExportSettings::SetSourcePlugin(const char *name)
{
    // A std::string cannot be built from a null pointer, so null becomes the empty name first.
    m_source = name ? name : "";
    if (IsPersistent() && IsStored())
        LcUSysRegistry::SetString(GetRegistrySection(), "Source", m_source.c_str(), kMode);
}

void LcOmAnimExportSettings::SetRendererPlugin(const char *name)
{
    m_renderer = name ? name : "";
    if (IsPersistent() && IsStored())
        LcUSysRegistry::SetString(GetRegistrySection(), "Renderer", m_renderer.c_str(), kMode);
}

int LcOmAnimExportSettings::GetIntoPropertyVector(LcOaPropertyVector *out) const
{
    // The base class adds its options first and answers their number, so the three added here keep
    // their place at the end and the sum stays right.
    const int count = LcOmImageExportSettings::GetIntoPropertyVector(out);
    out->AddInt32(MakeName(kFpsOption), m_fps);
    LcUWideStringBuffer text;
    text.SetFromUTF8String(m_source.c_str());
    out->AddWideString(MakeName(kSourceOption), text.GetString());
    text.SetFromUTF8String(m_renderer.c_str());
    out->AddWideString(MakeName(kRendererOption), text.GetString());
    return count + 3;
}

int LcOmAnimExportSettings::SetFromProperty(const LcOaProperty *property)
{
    // The base class gets the first try, so only names it does not take are compared below.
    if (LcOmImageExportSettings::SetFromProperty(property))
        return 1;
    const char *name = property ? property->GetInternalName() : nullptr;
    if (!name)
        return 0;
    const LcOaData &value = property->GetValue();
    // Names must match exactly, including case. The values go through the setters, so an option
    // taken from a script is also written to the store when the settings are persistent.
    if (std::strcmp(name, kFpsOption) == 0)
        SetFramesPerSecond(value.GetSafeInt32());
    else if (std::strcmp(name, kSourceOption) == 0)
        SetSourcePlugin(Narrow(value).c_str());
    else if (std::strcmp(name, kRendererOption) == 0)
        SetRendererPlugin(Narrow(value).c_str());
    else
        return 0;
    return 1;
}
