// Shader index sources of any bytes: the first byte splits the rest into
// a main source and an include file "inc.dat" beside it. Compiling never
// reads outside its buffers, never leaves a source open, and a compiled
// index is consistent: every entry sits in the slot of its number.
#include "../tools/ShaderIndexKit.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = shidxkit::Folder();
    if (size < 1 || size > 1 << 16)
        return 0;
    const size_t length = size - 1;
    const size_t split = length * data[0] / 255;
    const std::string main = folder + "/main.dat", include = folder + "/inc.dat",
                      output = folder + "/main.lob";
    shidxkit::WriteFile(main, data + 1, split);
    shidxkit::WriteFile(include, data + 1 + split, length - split);
    std::remove(output.c_str());
    RlShaderIndexCompile(main.c_str());
    RlShaderIndexState *ix = RlShaderIndex();
    LtNat32 present = 0;
    for (LtNat32 n = 0; n < ix->size; ++n)
        if (RlShaderIndexEntry *e = ix->table[n]) {
            if (e->number != n)
                std::abort();
            ++present;
            RlShaderIndexEntryLabel(e);
        }
    if (present != ix->count || ix->size > kRlShidxMaxTable)
        std::abort();
    // The walks of the operations end on whatever the source linked.
    LtNat32 count = 0;
    const uint16_t *list = nullptr;
    for (LtNat32 c = 1; c <= 8; ++c)
        RlShaderClassGetIndices(0x50000 + c, 0, nullptr, &count, &list);
    RlShaderStringGetIndex("colour", "plain", "colour");
    RlShaderIndexSetFileName(nullptr);
    std::remove(output.c_str());
    return 0;
}
