// The module's texts, looked up among the plug-ins' name overrides and
// branded.
#include "resource/LcOwVistrelResourceFile.h"

#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideLiteral.h"

namespace
{

constexpr const char *kModule = "lcowvistrel";
constexpr const char *kBrandingKey = "branding_zurender_name_replace_Vistrel";
constexpr LcUWideLiteral kBrandWord(u"Vistrel");
// Every plug-in passes the same look-up flag.
constexpr int kLookupFlag = 1;

} // namespace

LcUWideStringBuffer LcOwVistrelResourceFile::GetString(StringId id)
{
    LcUWideStringBuffer text;
    const unsigned short *found = LcOpDB::LookupResourceString(kModule, static_cast<int>(id), kLookupFlag);
    text.SetString(found ? found : kBrandWord.Get() + kBrandWord.GetLength());
    if (const unsigned short *brand = LcUResource::FindString(kBrandingKey))
        text.Replace(kBrandWord.Get(), brand, 1);
    return text;
}
