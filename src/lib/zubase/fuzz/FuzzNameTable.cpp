// Fuzz target of the ".name" text-table reader: any input reads without a
// fault, with or without a terminator, and a failure names a line within the
// input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "error/LcUError.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        return 1;
    }();
    (void)started;
    // A fresh table for every input, so the table does not grow over the run.
    LcUResource::Initialise();
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    for (const char *terminator : {static_cast<const char *>(nullptr), "END"}) {
        FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "r");
        if (!file)
            break; // an empty input cannot be opened as a memory file
        LcUResourceParser parser;
        LcUResource::AddStrings(file, terminator, &parser);
        std::fclose(file);
        if (parser.GetLineNumber() < 1 || static_cast<size_t>(parser.GetLineNumber()) > lines)
            abort();
    }
    LcUResource::Terminate();
    return 0;
}
