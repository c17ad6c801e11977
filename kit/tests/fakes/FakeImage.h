// A stand-in for the kit's images (module 30): an image is its size, its
// depth and a pixel buffer, enough for the IO manager's codecs; the JPEG
// driver functions run over libjpeg-turbo.
#pragma once

#include "liiomgr.h"

#include <vector>

struct _LtImage
{
    LtNat32 width = 0, height = 0, bitsPerPixel = 24;
    std::vector<unsigned char> pixels;
};

LtImage FakeImageCreate(LtNat32 width, LtNat32 height, LtNat32 bitsPerPixel);
void FakeImageDestroy(LtImage image);
// The image module's duplicate and destroy, which the session manager's
// class icons use.
LI_EXPORT LtImage LiImageDuplicate(LtImage image);
LI_EXPORT LtStatus LiImageDestroy(LtImage image);
