// Feeds arbitrary input to the reader of plug-in configuration files as a
// whole file: it must read it or stop at a syntax error, without a crash,
// a hang or a leak. Name tables in the input add texts to the process's
// table, as a real file's would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "config/LcOpConfigParser.h"
#include "name/LcOaName.h"
#include "resource/LcUResource.h"
#include "value/LcOaData.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOaData::Initialise();
    LcUResource::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    std::vector<char> copy(data, data + size);
    FILE *file = size ? fmemopen(copy.data(), size, "r") : std::tmpfile();
    if (!file)
        return 0;
    LcOpConfigParser parser;
    int line = 0;
    parser.ReadConfigStream(file, nullptr, &line);
    std::fclose(file);
    return 0;
}
