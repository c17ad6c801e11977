// Feeds arbitrary input to the readers of texture spaces: the dictionary's
// record, its older path-map form and one texture space's record, at any
// document version and element action, with the kit started as the module
// starts it over the data beside its library. Each must read or refuse the
// input without a crash, a hang or a leak. The input's layout is
// TextureSpaceFuzz.h's.
#include "TextureSpaceFuzz.h"

#include "element/LcOwVistrelElement.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
};

namespace
{

TextureSpaceFuzzModel *s_model = nullptr;
std::string s_folder;

// At exit, before the libraries' own clean-up: the model goes as a model
// does (its nodes' memory is the scene model's), then the target's folder.
// The kit stays: its thread-local state is gone by then.
void Stop()
{
    delete s_model;
    s_model = nullptr;
    std::system(("rm -rf '" + s_folder + "'").c_str());
}

int Start()
{
    // The kit's writable folders go to a folder of the target's own.
    std::string folder = "/tmp/zurender-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    s_folder = folder;
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    LcUResource::Initialise();
    LcOwUtil::Initialise();
    LcOwTextureSpaceDict::Initialise();
    LcUWideStringBuffer dir;
    dir.SetFromUTF8String(ZURTKIT_LIBRARY_DIR);
    if (LcOwVistrelElementKitAccess::Initialise(dir.GetString()) != 0)
        std::abort();
    s_model = new TextureSpaceFuzzModel;
    if (!s_model->updated)
        std::abort();
    std::atexit(Stop);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TextureSpaceFuzzRead(data, size, s_model);
    return 0;
}
