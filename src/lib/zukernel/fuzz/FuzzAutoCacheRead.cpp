// Feeds arbitrary files to the readers of model caches: each input is
// opened as a cache file whose record is read and checked against a model
// that is not there, then read whole as a cache opened directly, whose
// geometry is paged in. It must be read or refused without a crash, a hang
// or a leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TkKernelFuzzStart.h"
#include "cache/LcOpAutoCache.h"
#include "cache/LcOpCacheData.h"
#include "fragment/LcOaFragment.h"
#include "paged/ZuglGeomRef.h"
#include "scene/LcOpTarnwickScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = TkKernelFuzzStart();
    (void)started;
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-cache-XXXXXX.tkc";
    int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += (size_t)n;
    }
    close(fd);
    std::u16string name(path.begin(), path.end());
    LcOpCacheRecordReadChunk::Context context;
    context.m_model_path = reinterpret_cast<const unsigned short *>(u"/nonexistent/model.dgn");
    LcOpCacheData record;
    LcOpAutoCache::ReadRecord(reinterpret_cast<const unsigned short *>(name.c_str()), context, &record);
    context.m_model_path = LcUWideString();
    LcOpAutoCache::ReadRecord(reinterpret_cast<const unsigned short *>(name.c_str()), context, &record);

    LcOpTarnwickScene *scene = nullptr;
    LcOpCacheData whole;
    LcOpAutoCache::ReadAutoCacheEx(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr, nullptr,
                                   nullptr, &scene, 0, 0, &whole);
    if (scene && scene->GetPartition()) {
        std::vector<LcOaFragment *> fragments;
        scene->GetPartition()->GetFragments(&fragments);
        for (LcOaFragment *fragment : fragments)
            if (ZuglGeomRef *ref = fragment->GetGeomRef())
                ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    }
    delete scene;
    unlink(path.c_str());
    return 0;
}
