// Image allocation, attributes and copies driven by arbitrary bytes: every
// block past 2^31 bytes is refused as out of memory and every smaller one
// holds all its rows; attributes set and read back keep their values; a
// copy has its own pixels equal to the source's. Nothing leaks.
#include "dr_image.h"
#include "limemman.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Blocks up to this size are allocated; larger ones below the limit are
// left alone so that the fuzzer's memory limit is not what it finds.
constexpr uint64_t kTriedBytes = uint64_t{16} << 20;
constexpr uint64_t kLimitBytes = uint64_t{1} << 31;
// Pixel bytes one input may fill, copy and compare in all: about a tenth of
// a second of work, so that an input that takes longer than libFuzzer's
// time-out is a hang in the code and not the target's own budget.
constexpr uint64_t kWorkBytes = uint64_t{48} << 20;

struct Input
{
    const uint8_t *at;
    size_t left;
    uint8_t Byte()
    {
        if (!left)
            return 0;
        --left;
        return *at++;
    }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v = v << 8 | Byte();
        return v;
    }
};

const char *const kNames[] = {"gamma", "author", "levels", "a", "img attr"};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
        return 1;
    }();
    (void)started;
    Input in{data, size};
    std::vector<LtImage> images;
    uint64_t worked = 0;
    // Takes the bytes an operation touches from the input's work budget;
    // false (the operation is passed over) once the budget is spent.
    const auto spend = [&worked](uint64_t bytes) {
        if (bytes > kWorkBytes - worked)
            return false;
        worked += bytes;
        return true;
    };
    LtImage (*const creators[])() = {LiImageCreate, LiLirtImageCreate, LiHDRIImageCreate};
    while (in.left && images.size() < 64) {
        uint8_t op = in.Byte();
        LtImage image = images.empty() ? nullptr : images[in.Byte() % images.size()];
        switch (op % 8) {
        case 0:
            if (LtImage made = creators[in.Byte() % 3]())
                images.push_back(made);
            break;
        case 1:
            // A new size or depth needs a new block: the old one is let go.
            if (image) {
                LiImageDeallocateData(image);
                image->width = in.Byte() & 1 ? in.Word() : in.Byte();
                image->height = in.Byte() & 1 ? in.Word() : in.Byte();
            }
            break;
        case 2: {
            static const LtNat32 depths[] = {8, 24, 32, 96};
            uint8_t pick = in.Byte();
            LtNat32 depth = pick < 200 ? depths[pick % 4] : in.Word();
            RlImageAllow32BitDepths(pick & 1);
            if (image)
                LiImageDeallocateData(image);
            LtStatus status = LiImageSetDepth(image, depth);
            Check(status == (image && !(depth == 32 && !(pick & 1)) ? 0u : 0x20000012u));
            break;
        }
        case 3:
            if (image) {
                uint64_t bytes = uint64_t{image->width} * RlImagePixelBytes(image->depth) * image->height;
                if (bytes > kTriedBytes && bytes <= kLimitBytes)
                    break;
                if (bytes <= kLimitBytes && !spend(bytes))
                    break;
                LtStatus status = LiImageAllocateData(image);
                if (bytes == 0)
                    Check(status == 18 && !image->data);
                else if (bytes > kLimitBytes)
                    Check(status == 0x20000006 && !image->data && image->stride == 0);
                else {
                    Check(status == 0 && uint64_t{image->stride} * image->height == bytes);
                    std::memset(image->data, 0x5A, bytes);
                }
            }
            break;
        case 4:
            if (image) {
                const char *name = kNames[in.Byte() % 5];
                LtData value{};
                uint8_t kind = in.Byte() % 3;
                char text[8] = {};
                if (kind == 0)
                    value = RlDataNat32(in.Word());
                else if (kind == 1) {
                    for (int k = 0; k < 7; ++k)
                        text[k] = static_cast<char>('a' + in.Byte() % 26);
                    value = RlDataText(text);
                } else {
                    value.type = 47; // LtNat8 []
                    value.value.arr.count = in.Byte();
                    value.value.arr.elements = LiAllocate(value.value.arr.count);
                }
                Check(LiImageSetAttribute(image, name, &value) == 0);
                LtData read{};
                Check(LiImageGetAttribute(image, name, &read) == 0 && read.type == value.type);
                if (kind == 1)
                    Check(std::strcmp(read.value.str, text) == 0 && read.value.str != text);
                else
                    Check(std::memcmp(&read.value, &value.value, sizeof value.value) == 0);
            }
            break;
        case 5:
            if (image) {
                uint64_t bytes = uint64_t{image->width} * RlImagePixelBytes(image->depth) * image->height;
                if (bytes > kTriedBytes && bytes <= kLimitBytes)
                    break;
                // The copy's pixels, then their comparison with the source's.
                if (bytes <= kLimitBytes && !spend(2 * bytes))
                    break;
                LtImage copy = nullptr;
                LtStatus status = LiImageDup(image, &copy);
                Check((status == 0) == (copy != nullptr));
                if (copy) {
                    LtBoolean equal = 0;
                    if (image->data && copy->kind <= 2 &&
                        (copy->depth == 8 || copy->depth == 24 || copy->depth == 32))
                        Check(LiImageCompare(image, copy, &equal) == 0 && equal);
                    LtData read{};
                    Check(LiImageGetAttribute(copy, "gamma", &read) == 2);
                    images.push_back(copy);
                }
            }
            break;
        case 6:
            if (image) {
                LtNat32 at = 0;
                while (images[at] != image)
                    ++at;
                Check(LiImageDestroy(image) == 0);
                Check(LiImageDestroy(image) == 16);
                images.erase(images.begin() + at);
            }
            break;
        case 7:
            if (image) {
                LtStatus expected = image->data ? 0 : 18;
                Check(LiImageDeallocateData(image) == expected);
            }
            break;
        }
    }
    for (LtImage image : images)
        Check(LiImageDestroy(image) == 0);
    RlImageAllow32BitDepths(0);
    return 0;
}
