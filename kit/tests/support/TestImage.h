// A kit image of the driver module for tests that need one of a given size
// and depth: RGB, its pixels allocated and cleared to zero (an image of no
// area has none). None when the module cannot make it.
#pragma once

#include "lidriver.h"

#include <cstring>
#include <vector>

inline LtImage TestImageCreate(LtNat32 width, LtNat32 height, LtNat32 depth)
{
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    // The depth is set in the record, as the image readers set it: a depth
    // of 32 needs no permission then.
    image->depth = depth;
    if (width && height && LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    if (image->data)
        std::memset(image->data, 0, size_t{image->stride} * height);
    return image;
}

// The bytes of the image's pixels, row after row.
inline size_t TestImageBytes(LtImage image)
{
    return image && image->data ? size_t{image->stride} * image->height : 0;
}

// A copy of the image's pixels, row after row; empty without pixels.
inline std::vector<unsigned char> TestImagePixels(LtImage image)
{
    return image && image->data ? std::vector<unsigned char>(image->data, image->data + TestImageBytes(image))
                                : std::vector<unsigned char>{};
}
