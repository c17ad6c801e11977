// The switch of the desktop layer's resource module to the module's
// resource library or to its own texts.
#include "scope/ZurenderResourceScope.h"

#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "library/LcUSysDynamicLib.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"

#include <memory>
#include <mutex>
#include <string>

namespace
{

// Loads the module's two resource modules on first use and makes one of them the desktop layer's
// current one while a scope lives. The constructor and the static queries all go through Load, so
// whichever runs first does the search and posts any warning. Nested scopes must end in reverse
// order, since each puts back the handle it found.
constexpr LcUWideLiteral kResourceLibrary(u"zurenderres");

struct Resources
{
    std::unique_ptr<LcOmResourceModule> library;
    // Made whether or not the library is found, so GetModuleInstance has a module to give even
    // without it.
    std::unique_ptr<LcOmResourceModule> instance;
    LcUSysDynamicLibHandle handle = nullptr;
};

std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

// Looks for the library once per process; the modules live until the
// process ends, as the loaded library does.
const Resources &Load()
{
    static Resources resources;
    static std::once_flag once;
    std::call_once(once, [] {
        const LcUWideString dir = LcOpDB::GetPluginDir();
        const std::string folder = Utf8(dir.GetString());
        resources.instance = std::make_unique<LcOmResourceModule>("zurender", folder.c_str());
        resources.handle = LcUResource::LoadResDLL(kResourceLibrary.Get(), dir.GetString());
        if (resources.handle)
            resources.library = std::make_unique<LcOmResourceModule>("zurenderres", folder.c_str());
        else
            LcUError::Post(
                LcUError::eWARNING, LcOwVistrelElement::GetComponent(),
                "libzurenderres.so is missing from \"%s\": the materials and lighting module cannot "
                "start",
                folder.c_str());
    });
    return resources;
}

} // namespace

ZurenderResourceScope::ZurenderResourceScope(int flag) : m_saved(LcOmWin32GetGResourceHandle()), m_valid(0)
{
    const Resources &r = Load();
    // Tested for either flag: without the library, even a scope that asks for the module's own
    // texts switches nothing.
    if (!r.library)
        return;
    // Any flag other than eMODULE_INSTANCE selects the library.
    LcOmWin32SetGResourceHandle(flag == eMODULE_INSTANCE ? r.instance.get() : r.library.get());
    m_valid = 1;
}

ZurenderResourceScope::~ZurenderResourceScope()
{
    if (m_valid)
        LcOmWin32SetGResourceHandle(m_saved);
}

int ZurenderResourceScope::IsResourceLibraryLoaded()
{
    return Load().library ? 1 : 0;
}

const LcOmResourceModule *ZurenderResourceScope::GetResourceLibrary()
{
    // Null when the library was not found; the pointer stays owned by Load's static.
    return Load().library.get();
}

const LcOmResourceModule *ZurenderResourceScope::GetModuleInstance()
{
    return Load().instance.get();
}
