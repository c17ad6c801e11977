// The whole-file Adler-32 checksum of LcUSysFile.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "checksum/LcUChecksum.h"
#include "file/LcUSysFile.h"

int LcUSysFile::GetChecksum(const unsigned short *path, unsigned *sum)
{
    if (!sum)
        return 0;
    FILE *file = fopenW(path, "rb");
    if (!file)
        return 0;
    // The size of the file that was opened, not of whatever the name points
    // at a moment later. Sizes are 32-bit counts: an empty file or one of
    // 4 GiB or more has none. Only regular files: a device or pipe could be
    // read forever.
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        (uint64_t)st.st_size >= (uint64_t(1) << 32)) {
        fclose(file);
        return 0;
    }
    uint64_t size = (uint64_t)st.st_size;
    LcUChecksum checksum;
    uint64_t total = 0;
    unsigned char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, file)) > 0) {
        checksum.AddBytes(piece, (long)n);
        total += n;
    }
    int failed = ferror(file);
    fclose(file);
    if (failed || total != size)
        return 0;
    *sum = checksum.End();
    return 1;
}
