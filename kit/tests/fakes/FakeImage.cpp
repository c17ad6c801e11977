#include "FakeImage.h"

LtImage FakeImageCreate(LtNat32 width, LtNat32 height, LtNat32 bitsPerPixel)
{
    auto *image = new _LtImage;
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    image->pixels.assign(static_cast<size_t>(width) * height * ((bitsPerPixel + 7) / 8), 0);
    return image;
}

void FakeImageDestroy(LtImage image)
{
    delete image;
}

void *RlImageGetPixelBuffer(LtImage image)
{
    return image->pixels.data();
}
