// Texture files of random bytes: the first byte chooses the channels (bit
// 0), the storage kind (bit 1) and a bordered build of the read image
// (bit 2), the second the bordered build's minimum size (times 8); the
// rest is the file, read through the driver module's image reader and the
// kit's JPEG driver. Every read must answer (a texture or null with its
// diagnostic); a texture is
// turned back into an image, its block detached, a copy damaged in one
// offset word offered for linking, the block linked again, and the texture
// destroyed; nothing leaks.
#include "ShadingFuzzKit.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "lishader.h"
#include "si_tex.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Images the target lets the JPEG driver decode: the driver sizes the
// image by the frame header's claim before it reads a row.
constexpr uint64_t kMostPixels = uint64_t(1) << 22;

// Whether a frame header anywhere in the bytes (FF C0 to FF CF but for the
// Huffman, arithmetic and JPEG-extension markers) claims more pixels than
// the target lets the driver decode.
bool ClaimsTooMany(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0xFF || (data[i + 1] & 0xF0) != 0xC0 || data[i + 1] == 0xC4 || data[i + 1] == 0xC8 ||
            data[i + 1] == 0xCC)
            continue;
        const uint64_t height = uint64_t(data[i + 5]) << 8 | data[i + 6];
        const uint64_t width = uint64_t(data[i + 7]) << 8 | data[i + 8];
        if (width * height > kMostPixels)
            return true;
    }
    return false;
}

std::string &Path()
{
    static std::string path;
    return path;
}

bool Start()
{
    if (!ShadingFuzzKitStart({LiEntryDriver, LiEntryDriverJPG}))
        return false;
    char name[] = "/tmp/fuzztextureXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return false;
    close(fd);
    Path() = name;
    std::atexit([] { std::remove(Path().c_str()); });
    return true;
}

void Convert(RlTexture *t)
{
    if (LtImage back = LiTextureToImage(t))
        LiImageDestroy(back);
    if (LtImage back = RlTextureMakeImage(t, 3, 2))
        LiImageDestroy(back);
}

// Converts the texture, reads its properties, then detaches its block and
// links a copy with one offset word moved (word and place from the
// input): a copy that is accepted is read through; the block itself is
// linked again at the end.
void Exercise(RlTexture *t, uint8_t options, uint8_t minimum)
{
    Convert(t);
    LtData value{};
    for (LtNat32 key = 0; key < 10; ++key)
        LiTexturePropertyGet(t, key, &value);
    LtInt32 count = 0;
    LtNat32 *size = nullptr;
    void **slot = nullptr;
    if (LiTextureDataGet(t, &count, &size, &slot) != 0)
        return;
    void *block = *slot;
    const LtNat32 bytes = *size;
    if (LiTextureDataUnlink(t) != 0)
        return;
    void *copy = LiAllocate(bytes);
    if (copy) {
        std::memcpy(copy, block, bytes);
        auto *words = static_cast<LtNat32 *>(copy);
        const LtNat32 word = 1 + (options >> 3) % 13;
        if (bytes >= 4 * (word + 1))
            words[word] = bytes > minimum ? bytes - 1 - minimum : 0;
        if (LiTextureDataLink(t, &copy) == 0) {
            Convert(t);
            LiTextureDataUnlink(t);
        }
        LiDeallocate(copy);
    }
    LiTextureDataLink(t, &block);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started || size < 2)
        return 0;
    const uint8_t options = data[0], minimum = data[1];
    data += 2, size -= 2;
    // Claims of a frame header beyond what the driver may decode are left
    // out.
    if (ClaimsTooMany(data, size))
        return 0;
    if (FILE *file = std::fopen(Path().c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const LtData flags = RlDataNat32((options & 2) ? 0xF7F : 0xF7E, LtTypeBitfield);
    LiControlSet(0x5001C, &flags);
    const LtInt32 channels = (options & 1) ? 3 : 1;
    RlTexture *t = LiTextureRead(Path().c_str(), channels);
    if (!t)
        return 0;
    Exercise(t, options, minimum);
    LiTextureDestroy(t);
    // The source image again, as a bordered build with a minimum size.
    if (options & 4) {
        if (LtImage image = LiImageRead(Path().c_str())) {
            if (RlTexture *b = RlTextureBuild(1, 0, image->data, 0, 3, LtInt32(image->width),
                                              LtInt32(image->height), LtInt32(minimum) * 8, nullptr)) {
                Exercise(b, options, minimum);
                RlTextureRelease(b, 0);
            }
            LiImageDestroy(image);
        }
    }
    return 0;
}
