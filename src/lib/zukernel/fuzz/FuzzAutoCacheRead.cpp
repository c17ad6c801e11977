// Feeds arbitrary files to the reader of model cache records: each input is
// opened as a cache file whose record is read and checked against a model
// that is not there. It must be read or refused without a crash, a hang or
// a leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "attribute/LcOaPublishAttribute.h"
#include "cache/LcOpAutoCache.h"
#include "cache/LcOpCacheData.h"
#include "chunk/LcUChunkStream.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOpKernel::Initialise();
    LcOaPublishAttribute::Initialise();
    LcUChunkStream::Initialise();
    LcOpDB::LoadPlugins(nullptr, 0);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-cache-XXXXXX";
    int fd = mkstemp(path.data());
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
    unlink(path.c_str());
    return 0;
}
