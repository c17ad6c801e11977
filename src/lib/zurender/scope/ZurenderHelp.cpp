// The module's help file and its two ways of opening.
#include "scope/ZurenderHelp.h"

#include "file/LcUSysFile.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "resource/LcOwResource.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

#include <mutex>

namespace
{

// Finds the help file and hands its path to callers or to the desktop layer's help. The three
// public functions share HelpFile, whose call_once makes simultaneous first calls wait for one
// search.
constexpr LcUWideLiteral kHelpSuffix(u".html");

const LcUWideStringBuffer &HelpFile()
{
    static LcUWideStringBuffer file;
    static std::once_flag once;
    std::call_once(once, [] {
        LcUWideStringBuffer base, found;
        LcUSysFile::PushPathW(LcOpDB::GetPluginDir().GetString(), LcOwResource::GetVistrelSubDir(), &base);
        // Without a match the path stays empty for good: help installed later is seen only after a
        // restart.
        if (LcUResource::FindResourceFile(base.GetString(), kHelpSuffix.Get(), &found))
            file = found;
    });
    return file;
}

} // namespace

void ZurenderGetHelpFile(LcUWideStringBuffer *file)
{
    file->SetString(HelpFile().GetString());
}

void ZurenderInvokeHelp(int topic)
{
    LcOmGUIPlugin::InvokeHelp(HelpFile().GetString(), topic);
}

void ZurenderInvokeWinHelp(unsigned long id, unsigned command)
{
    LcOmGUIPlugin::InvokeWinHelp(HelpFile().GetString(), id, command);
}
