// Compiled shader index files of any bytes, in either stored form (object
// stream "LiOb" or tagged archive "LiRLA"): reading never reads outside
// the input, a failed read leaves an empty index, and a read index is
// consistent (every entry in the slot of its number, the count right) and
// its walks end.
#include "../tools/ShaderIndexKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = shidxkit::Folder();
    if (size > 1 << 18)
        return 0;
    const std::string path = folder + "/in.lob";
    shidxkit::WriteFile(path, data, size);
    RlShaderIndexFree();
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    const LtStatus status = RlShaderIndexReadFile(file);
    std::fclose(file);
    RlShaderIndexState *ix = RlShaderIndex();
    if ((status & 2) && (ix->count != 0 || ix->table))
        std::abort();
    LtNat32 present = 0;
    for (LtNat32 n = 0; n < ix->size; ++n)
        if (RlShaderIndexEntry *e = ix->table[n]) {
            if (e->number != n)
                std::abort();
            ++present;
        }
    if (present != ix->count)
        std::abort();
    RlShaderIndexSortShaders(false);
    LtNat32 count = 0;
    const uint16_t *list = nullptr;
    for (LtNat32 c = 1; c <= 8; ++c)
        RlShaderClassGetIndices(0x50000 + c, 0, nullptr, &count, &list);
    RlShaderStringGetIndex("colour", "plain", "colour");
    for (LtNat32 n = 1; n < ix->size && n < 64; ++n)
        RlShaderEnumGetIndices(n, &count, &list);
    return 0;
}
