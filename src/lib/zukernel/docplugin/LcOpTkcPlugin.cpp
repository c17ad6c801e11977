/*
 * Hands the format name and the .tkc suffix to the plug-in base at construction, answers both
 * again on request, and claims a file by the extension of its name alone.
 */
#include "docplugin/LcOpTkcPlugin.h"

#include <cstring>

#include "docplugin/LcOpQelPlugin.h"
#include "file/LcUSysFile.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kSuffix(u".tkc");

} // namespace

LcOpTkcPlugin::LcOpTkcPlugin()
    : LcOpScenePlugin(eCAP_LOAD | eCAP_LOAD_PROGRESS | eCAP_DONT_CACHE | eCAP_INITIAL_VIEW, kName, 0),
      m_format_name(LcOpDB::LookupResourceString(LcOpQelPlugin::kTextModule, kTextNumber, 1))
{
    SetFormat(m_format_name.GetString(), kSuffix, nullptr, nullptr);
}

LcOpTkcPlugin::~LcOpTkcPlugin() = default;

int LcOpTkcPlugin::IsTkcPlugin(const LcOpPlugin *plugin)
{
    // A null plugin or one without a name answers 0, since strcmp may not be given a null pointer.
    return plugin && plugin->GetName() && std::strcmp(plugin->GetName(), kName) == 0 ? 1 : 0;
}

void LcOpTkcPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    // A lookup that gave nothing at construction is tried again here.
    if (m_format_name.IsEmpty())
        m_format_name = LcOpDB::LookupResourceString(LcOpQelPlugin::kTextModule, kTextNumber, 1);
    out->SetString(m_format_name.GetString());
}

void LcOpTkcPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetString(kSuffix);
}

int LcOpTkcPlugin::IUnderstandsFile(const LcUWideString &fileName)
{
    return LcUSysFile::HasFileExtensionW(fileName.GetString(), kSuffix) ? 1 : 0;
}
