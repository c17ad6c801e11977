#include "TkViewingStart.h"

#include "error/LcUError.h"
#include "library/LcUSysDynamicLib.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "kernel/LcOpReviewComponents.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

void TkStartViewing()
{
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcOpReviewComponents::Initialise();
    // The folder's name is let go here, not after the memory manager has
    // ended and found it still allocated.
    {
        LcUWideStringBuffer libraries;
        LcUSysDynamicLib::GetPluginDirW(&libraries);
        LcUResource::AddStrings(libraries.GetString(), nullptr, nullptr);
    }
    LcOpDB::LoadPlugins(nullptr, 0);
}

void TkEndViewing()
{
    LcOpDB::ReleasePlugins();
    LcOpReviewComponents::Terminate();
}
