// Reads arbitrary bytes as a JPEG image: the reader must refuse what it
// cannot read with a reason, without crashing, hanging or asking for more
// memory than the size limits allow, and what it does read must be a whole
// image of the size its header says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imageformat/LcOpImage.h"
#include "jpeg/LcOmJpegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LcOpImage image;
    std::string error;
    if (LcOmJpegFile::ReadMemory(data, size, &image, &error)) {
        const LcOpImageHeader &header = image.GetHeader();
        if (!image.GetPixels() || header.GetWidth() == 0 || header.GetHeight() == 0 ||
            header.GetWidth() > LcOmJpegFile::kMaxSide || header.GetHeight() > LcOmJpegFile::kMaxSide ||
            image.GetImageSize() != header.GetImageSize64())
            std::abort();
        // Every byte was written (padding too): touch them all.
        unsigned sum = 0;
        for (unsigned i = 0; i < image.GetImageSize(); ++i)
            sum += image[i];
        if (sum == 0xFFFFFFFFu)
            std::abort();
    } else if (error.empty() || image.GetPixels())
        std::abort();
    return 0;
}
